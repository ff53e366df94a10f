#pragma once
// The toolbars of the history windows.
#include "ui/common/itemtoolbar.h"

// The chats list's toolbar: "Previous Day", "Next Day", "Missed Chats Only" (a toggle), "View Chat".
class toolChatsList : public ItemToolbar
{
    Q_OBJECT
public:
    explicit toolChatsList(QWidget *parent = nullptr);

    QAction *miPrev;
    QAction *miNext;
    QAction *ToolItem1;
    QAction *ToolItem3;
    QAction *miMissed;
    QAction *ToolItem2;
    QAction *ToolItem4;
    QAction *miView;
};
