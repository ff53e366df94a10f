#include "ui/chat/chatlook.h"

#include <QPalette>

#include "ui/common/widgethelpers.h"

ChatLook ChatLook::For(const QPalette &desktop)
{
    ChatLook look;
    look.status = QColor(0x00, 0x40, 0x80);
    look.otherOperator = QColor(0x00, 0x00, 0xFF);
    look.monitored = QColor(0x33, 0x66, 0x99);
    if (!modGlobals::IsDark(desktop)) {
        look.background = QColor(0xE6, 0xE6, 0xE6);
        look.field = Qt::white;
        look.fieldText = Qt::black;
        look.placeholder = QColor(0x76, 0x76, 0x76);
        look.line = QColor(0xCC, 0xCC, 0xCC);
        look.selected = QColor(0xDC, 0xDC, 0xDC);
        look.waiting = QColor(0xD4, 0xE4, 0xF7);
        look.text = QColor(0x33, 0x33, 0x33);
        look.caption = QColor(0x66, 0x66, 0x66);
        return look;
    }
    const QColor window = desktop.color(QPalette::Active, QPalette::Window);
    const QColor windowText = desktop.color(QPalette::Active, QPalette::WindowText);
    look.background = window;
    look.field = desktop.color(QPalette::Active, QPalette::Base);
    look.fieldText = desktop.color(QPalette::Active, QPalette::Text);
    look.placeholder = desktop.color(QPalette::Active, QPalette::PlaceholderText);
    look.line = modGlobals::Mix(window, windowText, 0.3);
    look.selected = modGlobals::Mix(window, windowText, 0.12);
    // The light look's pale blue is the window's grey tinted with the selection's blue, as lightly
    // here: the row's blue picture stands out from it as well as from the light look's.
    look.waiting = modGlobals::Mix(window, desktop.color(QPalette::Active, QPalette::Highlight), 0.2);
    look.text = windowText;
    look.caption = modGlobals::Mix(windowText, window, 0.3);
    return look;
}
