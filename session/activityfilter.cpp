/*
 * Picks key presses, mouse presses and moves, wheel turns and touches out of the events it is
 * shown and notes them for AutoAway's next tick.
 */
#include "session/activityfilter.h"

#include <QEvent>

#include "session/autoaway.h"

ActivityFilter::ActivityFilter(AutoAway &autoAway, QObject *parent)
    : QObject(parent)
    , m_autoAway(autoAway)
{}

bool ActivityFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        m_autoAway.NoteActivity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
