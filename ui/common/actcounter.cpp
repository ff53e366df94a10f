#include "ui/common/actcounter.h"

#include <QCoreApplication>
#include <QEvent>

ActCounter::ActCounter(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ActCounter::~ActCounter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ActCounter::eventFilter(QObject *, QEvent *event)
{
    // Only the event's kind is read: the receiver may be any object of the application, also one
    // that is being destroyed. One key may pass here more than once (the window, then the widget
    // it goes to); the count only has to move.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        ++m_count;
        break;
    default:
        break;
    }
    return false;
}
