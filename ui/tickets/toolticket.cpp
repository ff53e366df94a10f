/*
 * Builds the ticket form's toolbar and turns clicks on its two buttons into one signal that
 * carries the button's object name. The constructor does all the work; the first icon it asks for
 * also registers the picture resources.
 */
#include "ui/tickets/toolticket.h"

#include <QAction>
#include <QIcon>
#include <QSizePolicy>
#include <QWidget>

#include "ui/common/widgethelpers.h"

// Stands outside the unnamed namespace because Q_INIT_RESOURCE does not work inside one.
static void InitTicketPictures()
{
    Q_INIT_RESOURCE(toolbar);
}

namespace {

QIcon picture(const char *fileName)
{
    // The comma expression yields true after the call, so the static registers the resources once,
    // before the first path is looked up.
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
    modGlobals::FitToolbarCaptions(this);

    m_miSend = addAction(picture("save.png"), QStringLiteral("Submit Ticket"));
    m_miSend->setObjectName(QStringLiteral("miSend"));

    auto *space = new QWidget(this);
    space->setFixedWidth(16);
    m_toolItem2 = addWidget(space);
    m_toolItem2->setObjectName(QStringLiteral("ToolItem2"));

    m_toolItem1 = addSeparator();
    m_toolItem1->setObjectName(QStringLiteral("ToolItem1"));

    m_miImportant = addAction(picture("exclamation-mark.png"), QStringLiteral("Important"));
    m_miImportant->setObjectName(QStringLiteral("miImportant"));
    m_miImportant->setCheckable(true);
    m_miImportant->setChecked(false);

    // triggered, unlike toggled, stays quiet when code calls setChecked.
    for (QAction *item : {m_miSend, m_miImportant})
        connect(item, &QAction::triggered, this, [this, item] { emit ItemClicked(item->objectName()); });
}
