#include "ui/history/windowchatslist.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"
#include "ui/history/anchoredpanel.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/history/historytoolbar.h"

namespace {

QPointer<WindowChatsList> theWindow;

const QSize kContent(1168, 638);

int answerTimeLimitMs = 30000;

} // namespace

WindowChatsList *WindowChatsList::Instance(const Send &send)
{
    if (!theWindow)
        theWindow = new WindowChatsList(send);
    return theWindow;
}

WindowChatsList *WindowChatsList::Existing()
{
    return theWindow;
}

void WindowChatsList::SetAnswerTimeLimit(int ms)
{
    answerTimeLimitMs = ms;
}

int WindowChatsList::AnswerTimeLimit()
{
    return answerTimeLimitMs;
}

WindowChatsList::WindowChatsList(Send send)
    : QMainWindow(nullptr)
    , m_send(std::move(send))
{
    setObjectName(QStringLiteral("WindowChatsList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Chats List"));
    modGlobals::KeepOnScreen(this);
    setMinimumSize(300, 200);

    m_toolbarChatsList = new toolChatsList(this);
    addToolBar(Qt::TopToolBarArea, m_toolbarChatsList);
    connect(m_toolbarChatsList, &ItemToolbar::ItemClicked, this, &WindowChatsList::ToolbarChatsList_Action);

    m_content = new AnchoredPanel(kContent, this);
    setCentralWidget(m_content);

    m_txtSearch = new QLineEdit;
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_content->Place(m_txtSearch, QRect(907, 7, 186, 22), Qt::TopEdge | Qt::RightEdge);

    m_btnSearch = new QPushButton(QStringLiteral("Search"));
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Return in the search box does not search: the button is never the default one.
    m_btnSearch->setAutoDefault(false);
    m_btnSearch->setDefault(false);
    m_content->Place(m_btnSearch, QRect(1100, 6, 65, 22), Qt::TopEdge | Qt::RightEdge);
    connect(m_btnSearch, &QPushButton::clicked, this, &WindowChatsList::btnSearch_Action);

    m_separator1 = new QFrame;
    m_separator1->setObjectName(QStringLiteral("Separator1"));
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);
    m_content->Place(m_separator1, QRect(0, 31, 1168, 1), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);

    m_listChats = new ChatsListView;
    m_listChats->setObjectName(QStringLiteral("ListChats"));
    QFont font = m_listChats->font();
    font.setPointSize(11);
    m_listChats->setFont(font);
    // The rows are painted white whatever the desktop's palette: the list takes the light colours
    // that go with them (dark texts, white check boxes), which a dark palette would paint light.
    modGlobals::LightColours(m_listChats, ChatsListModel::RowBackground);
    m_model = new ChatsListModel(this);
    m_model->SetFont(font);
    m_listChats->setModel(m_model);
    m_content->Place(m_listChats, QRect(0, 32, 1168, 606),
                     Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    connect(m_listChats->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_model->SetSelectedRow(m_listChats->ListIndex()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_model->SetSelectedRow(-1); });
    connect(m_listChats, &QAbstractItemView::doubleClicked, this, &WindowChatsList::ListChats_DoubleClick);

    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, &WindowChatsList::NoAnswer);

    resize(kContent.width(), kContent.height() + m_toolbarChatsList->sizeHint().height());
    SetupWindow();

    // Open event.
    m_day.ForDate = Clock::Now();
    OpenReadDB();
}

WindowChatsList::~WindowChatsList() = default;

void WindowChatsList::OpenReadDB()
{
    const ReadMarksStore::OpenResult result = m_store.OpenReadDB(modGlobals::Globals->SettingsFolder);
    // No file could be opened or made (a folder in its place, a folder that cannot be written): every
    // mark of this window is lost, which is told when the first one is, as a mark not stored is.
    m_marksUnopened = result == ReadMarksStore::OpenResult::NoFile && !m_store.ErrorText().isEmpty();
    if (result != ReadMarksStore::OpenResult::TableError)
        return;
    auto *box =
        new QMessageBox(QMessageBox::Warning, QString(),
                        QStringLiteral("Error Creating Table ") + m_store.ErrorText(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorCreatingTable"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void WindowChatsList::closeEvent(QCloseEvent *event)
{
    // Close event: the filter, the switch and the day are not kept; the next window starts afresh.
    m_store.Close();
    QMainWindow::closeEvent(event);
}

void WindowChatsList::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    RoomForColumns();
}

void WindowChatsList::RoomForColumns()
{
    // Waiting for a reply the list shows no columns, only the waiting text across its width.
    if (m_roomForColumnsTaken || !isVisible() || m_listChats->horizontalHeader()->isHidden())
        return;
    m_roomForColumnsTaken = true;
    modGlobals::WidenOnScreen(this, modGlobals::ColumnsLacking(m_listChats));
}

void WindowChatsList::SetForSite(const std::shared_ptr<clsSite> &site)
{
    m_day.SetForSite(site);
}

void WindowChatsList::SetForDate(const QDateTime &date)
{
    m_day.ForDate = date;
}

void WindowChatsList::SetupWindow()
{
    m_model->SetRows({});
    QHeaderView *header = m_listChats->horizontalHeader();
    header->setVisible(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const auto &columns = ChatsListDay::Columns();
    for (int c = 0; c < int(columns.size()); ++c)
        header->resizeSection(c, columns[c].Width);
    // Room for the numbers, and for the times of unread missed chats, whose rows are bold.
    modGlobals::RoomForText(m_listChats, ChatsListRow::No, QStringLiteral("00000"), true);
    for (int c :
         {ChatsListRow::StartTime, ChatsListRow::FinishTime, ChatsListRow::WaitTime, ChatsListRow::ChatTime})
        modGlobals::RoomForText(m_listChats, c, QStringLiteral("00:00:00"), true);
    modGlobals::RoomForText(m_listChats, ChatsListRow::Visit, QStringLiteral("000000"), true);
    // And for every heading: "Finish Time" was wider than its column at the list's own font.
    modGlobals::RoomForHeadings(m_listChats);
    QHeaderView *rows = m_listChats->verticalHeader();
    rows->setMinimumSectionSize(ChatsListDay::RowHeight);
    rows->setDefaultSectionSize(ChatsListDay::RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

void WindowChatsList::RequestData()
{
    m_model->SetWaiting(m_day.WaitingText());
    QHeaderView *header = m_listChats->horizontalHeader();
    header->setVisible(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    m_listChats->viewport()->update();
    for (const char *name : {"miPrev", "miNext", "miView"})
        EnableButton(name, false);
    m_noAnswer = false;
    m_answerTimer->start(answerTimeLimitMs);
    m_send(m_day.RequestCommand());
    show();
    raise();
    activateWindow();
}

void WindowChatsList::ChatsListReceived(const QString &header, const QString &body)
{
    DataReceived(header, body);
    // A reply that comes after the operator closed the list opens it again, by itself.
    if (!isVisible())
        modGlobals::ShowWithoutTakingKeyboard(this);
}

void WindowChatsList::DataReceived(const QString &header, const QString &body)
{
    if (!m_day.DataReceived(header, body))
        return;
    m_answerTimer->stop();
    m_noAnswer = false;
    SetupWindow();
    FillGrid();
    RoomForColumns();
}

void WindowChatsList::FillGrid()
{
    const QDateTime now = Clock::Now();
    const QSet<QString> read = m_store.ReadKeys();
    m_model->SetRows(m_day.Rows([&read](const QString &key) { return read.contains(key); }));
    // Only ever enables: a refill that leaves no row keeps "View Chat" as it was.
    if (m_model->rowCount() > 0) {
        m_listChats->SetListIndex(0);
        EnableButton("miView", true);
    }
    EnableButton("miPrev", true);
    if (m_day.NextDayEnabled(now))
        EnableButton("miNext", true);
    const QString title = m_noAnswer ? QStringLiteral("No Answer From The Server For ") + m_day.SiteName() +
                                           QStringLiteral(" On ") + HistoryDates::LongDate(m_day.ForDate)
                                     : m_day.Title();
    setWindowTitle(DisplayText::Cut(title, DisplayText::kCellCharacters));
}

void WindowChatsList::NoAnswer()
{
    DebugNotes::Record(QStringLiteral("Chats list: no answer to %1 within %2 s; the request is given up.")
                           .arg(m_day.RequestCommand())
                           .arg(answerTimeLimitMs / 1000.0));
    // The rows held belong to another day: none is listed for the day that was asked for.
    m_day.ServerData.clear();
    m_noAnswer = true;
    SetupWindow();
    FillGrid();
}

void WindowChatsList::RequestChat()
{
    const int row = m_listChats->ListIndex();
    const ChatsListRow *listed = m_model->Row(row);
    if (!listed)
        return;
    const QString tag = listed->RowTag;
    m_send(ChatsListDay::ChatRequest(tag));
    if (m_marksUnopened || !m_store.MarkAsRead(tag, Clock::Now()))
        ReadMarksNotKept();
    m_model->MarkRead(row);
}

void WindowChatsList::ReadMarksNotKept()
{
    DebugNotes::Record(QStringLiteral("A read mark could not be stored: %1").arg(m_store.ErrorText()));
    clsGlobals &g = *modGlobals::Globals;
    if (g.ReadMarksNotKeptTold)
        return;
    g.ReadMarksNotKeptTold = true;
    auto *box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Read Marks Not Kept"),
                        QStringLiteral("Chats opened from this list cannot be remembered as read (%1). "
                                       "They show as read only until the list is closed.")
                            .arg(m_store.ErrorText()),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ReadMarksNotKept"));
    modGlobals::MarkNotice(box);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void WindowChatsList::ToolbarChatsList_Action(const QString &name)
{
    if (name == QLatin1String("miPrev") || name == QLatin1String("miNext")) {
        m_day.MoveDays(name == QLatin1String("miPrev") ? -1 : 1);
        RequestData();
    } else if (name == QLatin1String("miView")) {
        RequestChat();
    } else if (name == QLatin1String("miMissed")) {
        m_day.MissedOnly = !m_day.MissedOnly;
        m_toolbarChatsList->miMissed()->setChecked(m_day.MissedOnly);
        // While a request is out the switch is only noted; the reply is listed through it.
        if (!m_model->Waiting())
            FillGrid();
    }
}

void WindowChatsList::btnSearch_Action()
{
    m_day.FilterText = m_txtSearch->text();
    if (!m_model->Waiting())
        FillGrid();
}

void WindowChatsList::ListChats_DoubleClick()
{
    RequestChat();
}

void WindowChatsList::EnableButton(const char *name, bool enabled)
{
    if (QAction *button = modGlobals::ButtonName(m_toolbarChatsList, QString::fromLatin1(name)))
        button->setEnabled(enabled);
}
