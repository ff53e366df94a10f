#pragma once
// A place where parsers and the session record what they skipped or mended, so that the
// operator can read it in the debug window. Nothing here ever throws or blocks.
#include <QString>
#include <QStringList>
#include <functional>

namespace DebugNotes {

using Listener = std::function<void(const QString &note)>;

// Records one note; listeners (the debug window) are told at once.
void Record(const QString &note);

// The notes kept so far, oldest first (the last 1,000).
QStringList Recent();
void Clear();

// Returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);

} // namespace DebugNotes
