#pragma once
// The toolbars of the history windows.
#include "ui/common/itemtoolbar.h"

// The chats list's toolbar: "Previous Day", "Next Day", "Missed Chats Only" (a toggle), "View Chat".
class toolChatsList : public ItemToolbar
{
    Q_OBJECT
public:
    explicit toolChatsList(QWidget *parent = nullptr);

    QAction *miMissed() const { return m_miMissed; }
    QAction *miView() const { return m_miView; }

private:
    QAction *m_miPrev;
    QAction *m_miNext;
    QAction *m_toolItem1;
    QAction *m_toolItem3;
    QAction *m_miMissed;
    QAction *m_toolItem2;
    QAction *m_toolItem4;
    QAction *m_miView;
};
