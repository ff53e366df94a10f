#pragma once
#include <malloc.h>

#include <QEvent>
#include <QObject>
#include <QString>
#include <exception>

#include "program/app.h"

// Set before main(), so before any thread starts: by default every thread that allocates may get a
// heap arena of its own, each reserving 64 MB of address space. The web engine starts dozens of
// threads, and under an address-space limit those reservations leave no room for their stacks (the
// engine ends the program when it cannot start one) nor for a big list. Two arenas serve all threads.
inline const bool kHeapArenasShared = mallopt(M_ARENA_MAX, 2) == 1;

// The framework's application class with the unhandled-error boundary: whatever an event handler
// throws is reported and dropped, so no exception crosses the event loop or ends the program.
template<class Base> class GuardedApplication : public Base
{
public:
    using Base::Base;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return Base::notify(receiver, event);
        } catch (...) {
            QString where = QStringLiteral("event loop");
            try {
                if (receiver)
                    where = QString::fromLatin1(receiver->metaObject()->className()) +
                            QStringLiteral(".event ") + QString::number(int(event ? event->type() : 0));
            } catch (...) {
            }
            App::ReportException(where, std::current_exception());
            return false;
        }
    }
};
