/*
 * Adds the buttons in one fixed order under names such as "miPrev", which WindowChatsList compares
 * on a click and uses to enable some of them, so both sides must spell them alike.
 */
#include "ui/history/historytoolbar.h"

toolChatsList::toolChatsList(QWidget *parent)
    : ItemToolbar(QStringLiteral("ToolbarChatsList"), parent)
{
    m_miPrev = AddButton("miPrev", "Previous Day", "button_circle_blue_left.png");
    m_miNext = AddButton("miNext", "Next Day", "button_circle_blue_right.png");
    m_toolItem1 = AddSpace("ToolItem1");
    m_toolItem3 = AddSeparator("ToolItem3");
    m_miMissed = AddButton("miMissed", "Missed Chats Only", "chat-user_symbol_red.png", true);
    m_toolItem2 = AddSpace("ToolItem2");
    m_toolItem4 = AddSeparator("ToolItem4");
    m_miView = AddButton("miView", "View Chat", "chat-user_symbol_blue.png");
}
