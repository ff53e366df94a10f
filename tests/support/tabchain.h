#pragma once
// The order in which Tab walks a window's controls, by object name, for tab-order tests.
#include <QStringList>
#include <QWidget>

namespace tabchain {

// The object names of the next count controls that Tab reaches after from (inner widgets such as a
// scroll area's viewport and controls that take no Tab focus are passed over).
inline QStringList After(QWidget *from, int count)
{
    QStringList names;
    QWidget *w = from;
    for (int guard = 0; names.size() < count && guard < 1000; ++guard) {
        w = w->nextInFocusChain();
        if (w == from)
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(QLatin1String("qt_")))
            names << w->objectName();
    }
    return names;
}

} // namespace tabchain
