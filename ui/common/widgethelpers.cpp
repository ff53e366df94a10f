#include "ui/common/widgethelpers.h"

#include <QAction>
#include <QToolBar>

namespace modGlobals {

QAction *ButtonName(const QToolBar *toolbar, const QString &name)
{
    if (!toolbar)
        return nullptr;
    const QList<QAction *> buttons = toolbar->actions();
    for (QAction *button : buttons) {
        if (button->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return button;
    }
    return nullptr;
}

} // namespace modGlobals
