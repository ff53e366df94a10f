#include "ui/main/maintoolbar.h"

#include <QIcon>

#include "ui/common/itemtoolbar.h"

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
    setIconSize(QSize(32, 32));

    AddButton("miOnline", "Online", "employee_man.png", Kind::Toggle)->setChecked(true);
    AddButton("miBusy", "Busy", "employee_man-item_hide.png", Kind::Toggle);
    AddButton("miBeRightBack", "BRB", "employee_man-delay.png", Kind::Toggle);
    AddButton("miAway", "Away", "employee_man-item_show.png", Kind::Toggle);
    AddSeparator("ToolItem5");
    AddSpace("ToolItem2", Kind::Space);
    AddButton("miFocusOnChats", "Just Chats", "organization-group.png", Kind::Push);
    AddSeparator("ToolItem6");
    AddSpace("ToolItem4", Kind::Space);
    AddButton("miVisitDetail", "Visit Detail", "man_1-info.png", Kind::Push)->setEnabled(false);
    AddButton("miSendInvite", "Invite", "quote.png", Kind::Push)->setEnabled(false);
    AddButton("miChat", "Take Chat", "chat-employee.png", Kind::Push);
    AddSeparator("ToolItem7");
    AddSpace("ToolItem1", Kind::Space);
    AddSpace("ToolItem3", Kind::FlexibleSpace);
    AddSeparator("ToolItem8");
    AddButton("miChatsList", "Chats List", "chat-group.png", Kind::Push);
    AddButton("miTodaySummary", "Summary", "business_report.png", Kind::Push);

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
    for (qsizetype p = items.size() - 1; p >= 4; --p) {
        removeAction(items[p]);
        items[p]->deleteLater();
    }
    AddSpace("sp1", Kind::Space);
    if (focusOnChats) {
        AddButton("miFocusOnVisitors", "Visitors", "man_1-info.png", Kind::Push);
    } else {
        AddButton("miFocusOnChats", "Just Chats", "organization-group.png", Kind::Push);
        AddSpace("sp2", Kind::Space);
        AddButton("miVisitDetail", "Visit Detail", "man_1-info.png", Kind::Push);
        AddButton("miSendInvite", "Invite", "quote.png", Kind::Push);
        AddButton("miChat", "Take Chat", "chat-employee.png", Kind::Push);
        AddSpace("sp3", Kind::Space);
        AddSpace("", Kind::FlexibleSpace);
    }
    AddButton("miChatsList", "Chats List", "chat-group.png", Kind::Push);
    if (!focusOnChats)
        AddButton("miTodaySummary", "Summary", "business_report.png", Kind::Push);
}

toolMain::Kind toolMain::KindOf(const QAction *item)
{
    return static_cast<Kind>(item->property(kKindProperty).toInt());
}

const QStringList &toolMain::StatusToggles()
{
    static const QStringList names{QStringLiteral("miOnline"), QStringLiteral("miBusy"),
                                   QStringLiteral("miBeRightBack"), QStringLiteral("miAway")};
    return names;
}

QIcon toolMain::Picture(const QString &fileName)
{
    return ItemToolbar::Picture(fileName);
}

QAction *toolMain::AddButton(const char *name, const char *caption, const char *picture, Kind kind)
{
    QAction *item = addAction(Picture(QString::fromUtf8(picture)), QString::fromUtf8(caption));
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
    if (kind == Kind::FlexibleSpace)
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        gap->setFixedWidth(16);
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromUtf8(name));
    item->setProperty(kKindProperty, static_cast<int>(kind));
    return item;
}
