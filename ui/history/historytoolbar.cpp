#include "ui/history/historytoolbar.h"

#include "ui/main/maintoolbar.h"

HistoryToolbar::HistoryToolbar(const QString &name, QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    connect(this, &QToolBar::actionTriggered, this, [this](QAction *item) {
        if (item && !item->isSeparator())
            emit ItemClicked(item->objectName());
    });
}

QAction *HistoryToolbar::AddButton(const char *name, const char *caption, const char *picture, bool toggle)
{
    QAction *item = addAction(toolMain::Picture(QString::fromUtf8(picture)), QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    item->setCheckable(toggle);
    return item;
}

QAction *HistoryToolbar::AddSeparator(const char *name)
{
    QAction *item = addSeparator();
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

QAction *HistoryToolbar::AddSpace(const char *name)
{
    auto *gap = new QWidget(this);
    gap->setFixedWidth(16);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

toolChatsList::toolChatsList(QWidget *parent)
    : HistoryToolbar(QStringLiteral("ToolbarChatsList"), parent)
{
    miPrev = AddButton("miPrev", "Previous Day", "button_circle_blue_left.png");
    miNext = AddButton("miNext", "Next Day", "button_circle_blue_right.png");
    ToolItem1 = AddSpace("ToolItem1");
    ToolItem3 = AddSeparator("ToolItem3");
    miMissed = AddButton("miMissed", "Missed Chats Only", "chat-user_symbol_red.png", true);
    ToolItem2 = AddSpace("ToolItem2");
    ToolItem4 = AddSeparator("ToolItem4");
    miView = AddButton("miView", "View Chat", "chat-user_symbol_blue.png");
}
