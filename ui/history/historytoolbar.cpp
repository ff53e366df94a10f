#include "ui/history/historytoolbar.h"

toolChatsList::toolChatsList(QWidget *parent)
    : ItemToolbar(QStringLiteral("ToolbarChatsList"), parent)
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
