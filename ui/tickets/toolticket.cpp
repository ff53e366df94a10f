#include "ui/tickets/toolticket.h"

#include <QAction>
#include <QIcon>
#include <QSizePolicy>
#include <QWidget>

static void InitTicketPictures()
{
    Q_INIT_RESOURCE(toolbar);
}

namespace {

QIcon picture(const char *fileName)
{
    static const bool initialised = (InitTicketPictures(), true);
    Q_UNUSED(initialised);
    return QIcon(QStringLiteral(":/pictures/") + QLatin1String(fileName));
}

} // namespace

toolTicket::toolTicket(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBarTicket"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    miSend = addAction(picture("save.png"), QStringLiteral("Submit Ticket"));
    miSend->setObjectName(QStringLiteral("miSend"));

    auto *space = new QWidget(this);
    space->setFixedWidth(16);
    ToolItem2 = addWidget(space);
    ToolItem2->setObjectName(QStringLiteral("ToolItem2"));

    ToolItem1 = addSeparator();
    ToolItem1->setObjectName(QStringLiteral("ToolItem1"));

    miImportant = addAction(picture("exclamation-mark.png"), QStringLiteral("Important"));
    miImportant->setObjectName(QStringLiteral("miImportant"));
    miImportant->setCheckable(true);
    miImportant->setChecked(false);

    for (QAction *item : {miSend, miImportant})
        connect(item, &QAction::triggered, this, [this, item] { emit ItemClicked(item->objectName()); });
}
