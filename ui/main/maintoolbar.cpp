/*
 * Turns rows of the command table into toolbar actions and swaps the view-dependent ones when the
 * main window changes view. The constructor and Rebuild both go through Add, which picks rows by
 * form and hands each to the helper for its kind. The helpers stamp the action with its name and
 * kind, which ItemClicked and KindOf later read back. Rebuilt buttons start unchecked and enabled,
 * so MainWindow::ChangeView runs SetupMenus and EnableMenus after Rebuild.
 */
#include "ui/main/maintoolbar.h"

#include <QIcon>

#include "ui/common/itemtoolbar.h"
#include "ui/common/widgethelpers.h"
#include "ui/main/maincommands.h"

namespace {

const char kKindProperty[] = "brelvoToolKind";

} // namespace

toolMain::toolMain(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolbarMain"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    modGlobals::FitToolbarCaptions(this);
    setIconSize(QSize(32, 32));

    Add(MainCommands::Designed, false);
    modGlobals::ButtonName(this, QStringLiteral("miOnline"))->setChecked(true);

    // Queued: a click may switch the view, which removes the very button that was clicked.
    connect(
        this, &QToolBar::actionTriggered, this,
        [this](QAction *item) {
            if (item)
                emit ItemClicked(item->objectName());
        },
        Qt::QueuedConnection);
}

void toolMain::Rebuild(bool focusOnChats)
{
    const QList<QAction *> items = actions();
    // Indexes 0 to 3 are the status toggles: with 12 actions, 11 down to 4 go. The list is a copy,
    // so removals don't shift its indexes.
    for (qsizetype p = items.size() - 1; p >= 4; --p) {
        removeAction(items[p]);
        // removeAction only takes the action off the bar, which still owns it; without the
        // deletion, each view switch would leave old actions behind.
        items[p]->deleteLater();
    }
    Add(focusOnChats ? MainCommands::ChatsView : MainCommands::VisitorsView, true);
}

void toolMain::Add(unsigned form, bool behindToggles)
{
    using Row = MainCommands::Kind;
    for (const MainCommands::Command &row : MainCommands::Table()) {
        // Forms are bit flags: a row carrying the bits of both views appears in both. Table order
        // becomes toolbar order.
        if (row.place != MainCommands::Place::Toolbar || !(row.forms & form))
            continue;
        // The toggles from the constructor are still on the bar; adding them again would duplicate
        // them.
        if (behindToggles && row.kind == Row::Toggle)
            continue;
        switch (row.kind) {
        case Row::Item:
        case Row::Toggle: {
            QAction *item = AddButton(row.name, row.caption, row.picture,
                                      row.kind == Row::Toggle ? Kind::Toggle : Kind::Push);
            // Only the form built with the toolbar waits for the window's enabling.
            if (row.waits && !behindToggles)
                item->setEnabled(false);
            break;
        }
        case Row::Separator:
            AddSeparator(row.name);
            break;
        case Row::Space:
            AddSpace(row.name, Kind::Space);
            break;
        case Row::FlexibleSpace:
            AddSpace(row.name, Kind::FlexibleSpace);
            break;
        }
    }
}

toolMain::Kind toolMain::KindOf(const QAction *item)
{
    // An action without the property reads as 0, which is Toggle.
    return static_cast<Kind>(item->property(kKindProperty).toInt());
}

const QStringList &toolMain::StatusToggles()
{
    // Built once, on the first call. MainWindow::SetupMenus indexes the list by status code, so
    // the order of the toggle rows in the table matters.
    static const QStringList names = [] {
        QStringList toggles;
        for (const MainCommands::Command &row : MainCommands::Table()) {
            if (row.place == MainCommands::Place::Toolbar && row.kind == MainCommands::Kind::Toggle)
                toggles << QString::fromUtf8(row.name);
        }
        return toggles;
    }();
    return names;
}

QAction *toolMain::AddButton(const char *name, const char *caption, const char *picture, Kind kind)
{
    QAction *item = addAction(ItemToolbar::Picture(QString::fromUtf8(picture)), QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    // "Visit Detail" is a push button that still shows whether the pane is open.
    item->setCheckable(kind == Kind::Toggle || item->objectName() == QLatin1String("miVisitDetail"));
    item->setProperty(kKindProperty, static_cast<int>(kind));
    return item;
}

QAction *toolMain::AddSeparator(const char *name)
{
    QAction *item = addSeparator();
    item->setObjectName(QString::fromUtf8(name));
    item->setProperty(kKindProperty, static_cast<int>(Kind::Separator));
    return item;
}

QAction *toolMain::AddSpace(const char *name, Kind kind)
{
    auto *gap = new QWidget(this);
    // The expanding gap takes the spare width and pushes later items towards the far end.
    if (kind == Kind::FlexibleSpace)
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        gap->setFixedWidth(16);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    item->setProperty(kKindProperty, static_cast<int>(kind));
    return item;
}
