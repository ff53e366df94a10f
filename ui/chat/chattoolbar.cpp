#include "ui/chat/chattoolbar.h"

#include <QToolButton>

toolChat::toolChat(QWidget *parent)
    : ItemToolbar(QStringLiteral("ToolbarChat"), parent)
{
    miExit = AddButton("miExit", "Leave Chat", "button_rounded_red_delete.png");
    miClose = AddButton("miClose", "Close Chat", "close.png");
    miTransfer = AddButton("miTransfer", "Transfer", "employee_man-arrow_right.png");
    if (QToolButton *button = TransferButton()) {
        // The window finds the button by this name to hang the transfer menu on it.
        button->setObjectName(QStringLiteral("miTransfer"));
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    miCanned = AddButton("miCanned", "Responses", "note_text-edit.png");
    miPushPage = AddButton("miPushPage", "Push Page", "hyperlink.png");
    miUpload = AddButton("miUpload", "Send File", "internet_upload.png");
    miRequestFile = AddButton("miRequestFile", "Request File", "internet_download.png");
    miCoBrowse = AddButton("miCoBrowse", "Co Browse", "user_symbol_blue-internet.png", true);
    ToolItem2 = AddSpace("ToolItem2");
    ToolItem3 = AddSeparator("ToolItem3");
    miTicket = AddButton("miTicket", "Raise Ticket", "mail-add.png");
    ToolItem4 = AddSeparator("ToolItem4");
    ToolItem1 = AddFlexibleSpace("ToolItem1");
    miEmail = AddButton("miEmail", "Email", "mail-user.png");
    miPrint = AddButton("miPrint", "Print", "print.png");
}

QToolButton *toolChat::TransferButton() const
{
    return qobject_cast<QToolButton *>(widgetForAction(miTransfer));
}
