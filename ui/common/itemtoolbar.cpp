#include "ui/common/itemtoolbar.h"

#include <QSizePolicy>

#include "ui/main/maintoolbar.h"

ItemToolbar::ItemToolbar(const QString &name, QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    connect(this, &QToolBar::actionTriggered, this, [this](QAction *item) {
        // A drop-down button reports its menu's entries here too; those are not the toolbar's.
        if (item && !item->isSeparator() && actions().contains(item))
            emit ItemClicked(item->objectName());
    });
}

QAction *ItemToolbar::AddButton(const char *name, const char *caption, const char *picture, bool toggle)
{
    QAction *item = addAction(toolMain::Picture(QString::fromUtf8(picture)), QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    item->setCheckable(toggle);
    return item;
}

QAction *ItemToolbar::AddSeparator(const char *name)
{
    QAction *item = addSeparator();
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

QAction *ItemToolbar::AddSpace(const char *name)
{
    auto *gap = new QWidget(this);
    gap->setFixedWidth(16);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

QAction *ItemToolbar::AddFlexibleSpace(const char *name)
{
    auto *gap = new QWidget(this);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    return item;
}
