#include "ui/history/windowtodaysummary.h"

#include <algorithm>

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include "core/clock.h"
#include "model/daysummarypage.h"
#include "model/historydates.h"
#include "model/site.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"

namespace {

QPointer<WindowTodaySummary> theWindow;

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, const QRect &frame)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(frame);
    // The window has no default button: Return presses none of them.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

WindowTodaySummary *WindowTodaySummary::Existing()
{
    return theWindow;
}

WindowTodaySummary *WindowTodaySummary::Instance(QWidget *parent, const Send &send)
{
    if (!theWindow)
        theWindow = new WindowTodaySummary(parent, send);
    return theWindow;
}

WindowTodaySummary::WindowTodaySummary(QWidget *parent, Send send)
    : QDialog(parent)
    , m_send(std::move(send))
{
    setObjectName(QStringLiteral("WindowTodaySummary"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A sheet of the main window: it holds the main window while it is up, without blocking.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QString());
    modGlobals::KeepOnScreen(this);
    setSizeGripEnabled(false);
    resize(720, 600);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // Every control keeps its place when the window is resized.
    m_roundRectangle1 = new QFrame(this);
    m_roundRectangle1->setObjectName(QStringLiteral("RoundRectangle1"));
    m_roundRectangle1->setGeometry(9, 9, 702, 547);
    m_roundRectangle1->setStyleSheet(QStringLiteral(
        "#RoundRectangle1 {background-color: #FFFFFF; border: 1px solid #CCCCCC; border-radius: 8px;}"));

    m_daySummary = new HtmlView(m_roundRectangle1);
    m_daySummary->setObjectName(QStringLiteral("DaySummary"));
    m_daySummary->setGeometry(QRect(QPoint(15, 15) - m_roundRectangle1->pos(), QSize(691, 535)));

    m_btnClose = Button(this, "btnClose", QStringLiteral("Close"), QRect(631, 568, 80, 20));
    m_btnPrint = Button(this, "btnPrint", QStringLiteral("Print"), QRect(9, 568, 80, 20));
    m_btnPrev = Button(this, "btnPrev", QStringLiteral("<"), QRect(336, 568, 24, 20));
    m_btnNext = Button(this, "btnNext", QStringLiteral(">"), QRect(365, 568, 25, 20));
    setTabOrder(m_daySummary, m_btnClose);
    setTabOrder(m_btnClose, m_btnPrint);
    setTabOrder(m_btnPrint, m_btnPrev);
    setTabOrder(m_btnPrev, m_btnNext);

    connect(m_btnClose, &QPushButton::clicked, this, &WindowTodaySummary::btnClose_Action);
    connect(m_btnPrint, &QPushButton::clicked, this, &WindowTodaySummary::btnPrint_Action);
    connect(m_btnPrev, &QPushButton::clicked, this, &WindowTodaySummary::btnPrev_Action);
    connect(m_btnNext, &QPushButton::clicked, this, &WindowTodaySummary::btnNext_Action);
    // Escape rejects the dialog, which closes it like "Close".
}

void WindowTodaySummary::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Lower than its design (a small screen), the window keeps its bottom row in reach: the row
    // moves up with the bottom edge and the page above it gives up the height.
    const int lift = std::clamp(600 - height(), 0, 500);
    for (QPushButton *button : {m_btnClose, m_btnPrint, m_btnPrev, m_btnNext})
        button->move(button->x(), 568 - lift);
    m_roundRectangle1->resize(m_roundRectangle1->width(), 547 - lift);
    m_daySummary->resize(m_daySummary->width(), 535 - lift);
}

void WindowTodaySummary::ShowDaySummary(const std::shared_ptr<clsSite> &site)
{
    if (!site)
        return;
    m_thisSite = site;
    if (!isVisible())
        open();
    ShowHTML();
}

void WindowTodaySummary::ShowHTML()
{
    if (m_thisSite)
        m_daySummary->LoadPage(DaySummaryPage::HTML(*m_thisSite));
}

void WindowTodaySummary::btnClose_Action()
{
    close();
}

void WindowTodaySummary::btnPrint_Action()
{
    m_daySummary->Print(true);
}

void WindowTodaySummary::btnPrev_Action()
{
    if (!m_thisSite)
        return;
    // The model's day moves at once; the reply brings the page.
    QDateTime &day = m_thisSite->DaySummary.ForDate;
    day = HistoryDates::AddDays(day.isValid() ? day : Clock::Now(), -1);
    AskFor(day, true);
    m_btnNext->setEnabled(true);
}

void WindowTodaySummary::btnNext_Action()
{
    if (!m_thisSite)
        return;
    QDateTime &day = m_thisSite->DaySummary.ForDate;
    const QString today = HistoryDates::SqlDate(Clock::Now());
    if (day.isValid() && HistoryDates::SqlDate(day) < today) {
        day = HistoryDates::AddDays(day, 1);
        AskFor(day, true);
        return;
    }
    // Today's page, or a later one: ask for today of the site shown, as the main window does.
    AskFor(day, false);
    m_btnNext->setEnabled(false);
}

void WindowTodaySummary::AskFor(const QDateTime &day, bool dated)
{
    QString command = QStringLiteral("@GETDSSITE:") + m_thisSite->SiteKey;
    if (dated)
        command += QLatin1Char(':') + HistoryDates::SqlDate(day);
    m_send(command);
}
