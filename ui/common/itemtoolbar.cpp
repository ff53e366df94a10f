/*
 * Builds a toolbar whose items are known by object name: each Add method stores the name in the
 * action it returns, and a click leaves through ItemClicked as that name. Separators and gaps are
 * named too, so callers can find them. Pictures come from compiled-in resources through one cache
 * shared by all toolbars.
 */
#include "ui/common/itemtoolbar.h"

#include <QHash>
#include <QIcon>
#include <QSizePolicy>

#include "ui/common/widgethelpers.h"

// The pictures live in the static UI library, whose resource initialiser no linker keeps unless
// something calls it.
static void InitToolbarPictures()
{
    // The macro declares a global function, so it must stay outside any namespace.
    Q_INIT_RESOURCE(toolbar);
}

ItemToolbar::ItemToolbar(const QString &name, QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    modGlobals::FitToolbarCaptions(this);
    setIconSize(QSize(32, 32));
    connect(this, &QToolBar::actionTriggered, this, [this](QAction *item) {
        // A drop-down button reports its menu's entries here too; those are not the toolbar's.
        if (item && !item->isSeparator() && actions().contains(item))
            emit ItemClicked(item->objectName());
    });
}

QIcon ItemToolbar::Picture(const QString &fileName)
{
    static QHash<QString, QIcon> loaded;
    // Runs once, on the first call, so the resources are registered before any icon is looked up.
    static const bool initialised = (InitToolbarPictures(), true);
    Q_UNUSED(initialised);
    auto it = loaded.find(fileName);
    if (it == loaded.end())
        it = loaded.insert(fileName, QIcon(QStringLiteral(":/pictures/") + fileName));
    return it.value();
}

QAction *ItemToolbar::AddButton(const char *name, const char *caption, const char *picture, bool toggle)
{
    QAction *item = addAction(Picture(QString::fromUtf8(picture)), QString::fromUtf8(caption));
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
    // Show or hide the gap through the returned action, since the toolbar's layout goes by the
    // action's visibility.
    auto *gap = new QWidget(this);
    gap->setFixedWidth(16);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

QAction *ItemToolbar::AddFlexibleSpace(const char *name)
{
    auto *gap = new QWidget(this);
    // Takes the width left over, pushing later items to the far end.
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    return item;
}
