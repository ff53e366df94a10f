#pragma once
#include <QEvent>
#include <QObject>
#include <QString>
#include <exception>

#include "program/app.h"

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
