#pragma once
// The chat window's toolbar: one button for each frequent action on the current chat. A click hands
// the button's name to the window's command table; the toolbar itself does nothing.
#include "ui/common/itemtoolbar.h"

class QToolButton;

class toolChat : public ItemToolbar
{
    Q_OBJECT
public:
    explicit toolChat(QWidget *parent = nullptr);

    // "Transfer" is a drop-down: its arrow opens the transfer menu, its own click names miTransfer,
    // which the command table ignores.
    QToolButton *TransferButton() const;

    QAction *miExit;
    QAction *miClose;
    QAction *miTransfer;
    QAction *miCanned;
    QAction *miPushPage;
    QAction *miUpload;
    QAction *miRequestFile;
    QAction *miCoBrowse;
    QAction *ToolItem2;
    QAction *ToolItem3;
    QAction *miTicket;
    QAction *ToolItem4;
    QAction *ToolItem1;
    QAction *miEmail;
    QAction *miPrint;
};
