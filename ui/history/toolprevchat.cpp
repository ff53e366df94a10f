/*
 * Adds the viewer's three buttons under the names that WindowPreviousChat::ToolbarPrevChat_Action
 * compares when one is clicked.
 */
#include "ui/history/toolprevchat.h"

toolPrevChat::toolPrevChat(QWidget *parent)
    : ItemToolbar(QStringLiteral("ToolbarPrevChat"), parent)
{
    m_miEmail = AddButton("miEmail", "Email", "mail-user.png");
    m_miPrint = AddButton("miPrint", "Print", "print.png");
    m_miTicket = AddButton("miTicket", "Raise Ticket", "mail-add.png");
    m_toolItem1 = AddSpace("ToolItem1");
}
