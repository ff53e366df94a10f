/*
 * Keeps notes in one store shared by the whole program, dropping the oldest beyond 1,000, and
 * passes each new note, once stored, to the listeners in order of id.
 */
#include "core/debugnotes.h"

#include <QMap>

namespace {
constexpr int kKept = 1000;

struct NoteStore
{
    QStringList notes;
    QMap<int, DebugNotes::Listener> listeners;
    int nextId = 1;
};

NoteStore &store()
{
    static NoteStore s;
    return s;
}
} // namespace

namespace DebugNotes {

void Record(const QString &note)
{
    NoteStore &s = store();
    s.notes.append(note);
    if (s.notes.size() > kKept)
        s.notes.removeFirst();
    const auto listeners = s.listeners; // a listener may remove itself
    for (const auto &l : listeners) {
        // What one listener throws is dropped here, so the others are still told and Record
        // returns normally.
        try {
            l(note);
        } catch (...) {
        }
    }
}

QStringList Recent()
{
    return store().notes;
}

void Clear()
{
    store().notes.clear();
}

int AddListener(Listener listener)
{
    NoteStore &s = store();
    const int id = s.nextId++;
    s.listeners.insert(id, std::move(listener));
    return id;
}

void RemoveListener(int id)
{
    store().listeners.remove(id);
}

} // namespace DebugNotes
