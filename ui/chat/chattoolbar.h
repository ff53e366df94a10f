#pragma once
// The chat window's toolbar: one button for each frequent action on the current chat, built from
// the toolbar rows of the window's command table. A click hands the button's name to that table;
// the toolbar itself does nothing.
#include "ui/common/itemtoolbar.h"

class QToolButton;

class toolChat : public ItemToolbar
{
    Q_OBJECT
public:
    explicit toolChat(QWidget *parent = nullptr);

    // "Transfer" carries the transfer menu: a click anywhere on it opens the menu; the button has no
    // action of its own.
    QToolButton *TransferButton() const;
    // The item of that name; nullptr when none.
    QAction *Item(const QString &name) const;
};
