#include "ui/chat/chattoolbar.h"

#include <QToolButton>

#include "ui/chat/chatcommands.h"

toolChat::toolChat(QWidget *parent)
    : ItemToolbar(QStringLiteral("ToolbarChat"), parent)
{
    using Kind = ChatCommands::Kind;
    for (const ChatCommands::Command &row : ChatCommands::Table()) {
        if (row.place != ChatCommands::Place::Toolbar)
            continue;
        switch (row.kind) {
        case Kind::Item:
        case Kind::Toggle:
            AddButton(row.name, row.caption, row.picture, row.kind == Kind::Toggle);
            break;
        case Kind::Separator:
            AddSeparator(row.name);
            break;
        case Kind::Space:
            AddSpace(row.name);
            break;
        case Kind::FlexibleSpace:
            AddFlexibleSpace(row.name);
            break;
        }
    }
    if (QToolButton *button = TransferButton()) {
        // The window finds the button by this name to hang the transfer menu on it.
        button->setObjectName(QStringLiteral("miTransfer"));
        // A click anywhere on it opens the menu, as every other button acts at a click.
        button->setPopupMode(QToolButton::InstantPopup);
    }
}

QAction *toolChat::Item(const QString &name) const
{
    for (QAction *item : actions()) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

QToolButton *toolChat::TransferButton() const
{
    QAction *transfer = Item(QStringLiteral("miTransfer"));
    return transfer ? qobject_cast<QToolButton *>(widgetForAction(transfer)) : nullptr;
}
