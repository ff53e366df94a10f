#include "ui/main/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <cmath>
#include <utility>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "platform/sleepwatcher.h"
#include "program/app.h"
#include "program/client.h"
#include "session/certificatepins.h"
#include "session/chatevents.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "session/translationservice.h"
#include "session/webservices.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatwindow.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/chats/chatwindowlink.h"
#include "ui/common/actcounter.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"
#include "ui/history/chathistory.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/maindialogs.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/pageprocessnotice.h"
#include "ui/main/sleepwake.h"
#include "ui/main/windowabout.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"
#include "ui/tickets/ticketfollowup.h"
#include "ui/tickets/transcriptmailer.h"

MainWindow::MainWindow(Client &client, const Neighbours &replaced, QWidget *parent)
    : MainWindow(nullptr, &client, replaced, parent)
{}

MainWindow::MainWindow(Client &client, QWidget *parent)
    : MainWindow(nullptr, &client, Neighbours{}, parent)
{}

MainWindow::MainWindow()
    : MainWindow(std::make_unique<Client>(), nullptr, Neighbours{}, nullptr)
{}

MainWindow::MainWindow(const Neighbours &replaced)
    : MainWindow(std::make_unique<Client>(), nullptr, replaced, nullptr)
{}

MainWindow::MainWindow(std::unique_ptr<Client> own, Client *shared, const Neighbours &replaced,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_ownClient(std::move(own))
    , m_client(shared ? *shared : *m_ownClient)
{
    Layout();
    CreateControls();
    // A web engine that cannot show pages leaves the board and the conversation empty: said once.
    new PageProcessNotice(*this);

    // The follow-up first: the chat window and the viewer are handed it as they are made.
    m_mailSocket = new MailSender(this);
    m_transcriptMailer = std::make_unique<TranscriptMailer>(m_mailSocket, [this](const QString &text) {
        if (m_lblMessage)
            m_lblMessage->setText(text);
    });
    m_followUp = std::make_unique<TicketFollowUp>(
        [this](const QString &command) { return m_client.Send(command); },
        [this](const MailMessage &message) { m_transcriptMailer->Send(message); }, this);
    m_neighbours.followUp = replaced.followUp ? replaced.followUp : m_followUp.get();
    m_chatWindows = std::make_unique<ChatWindowPort>(chatWindowNeighbours());
    // The chat window's transfer menus offer the operators the list shows.
    connect(m_operators, &OperatorsPanel::OperatorsListed, this,
            [this] { m_chatWindows->OperatorsChanged(); });

    // The suggested-responses window follows the chat window's chat; "Add New" files through the
    // web services.
    m_chatAlerts = new ChatAlertsPanel(*this, [this](const QString &kind, const QString &key) {
        m_chatTaking->NotificationActivated(kind, key);
    });
    m_chatAlerts->SetChatInSight([]() -> std::shared_ptr<clsChattingVisitor> {
        const WindowChats *chat = WindowChats::Instance();
        return chat && chat->isActiveWindow() ? chat->GetCurrentChat() : nullptr;
    });
    ChatsListPanel::Neighbours chatsList;
    chatsList.window = this;
    chatsList.list = m_listChats;
    chatsList.board = m_htmlChatsList.get();
    chatsList.separator = m_separatorChats;
    chatsList.waitingTimer = &m_waitingTimer;
    chatsList.sizeWindow = [this] { SizeWindow(); };
    chatsList.enableMenus = [this] { EnableMenus(); };
    chatsList.events = [this]() -> ChatEvents & { return m_client.Events(); };
    chatsList.send = [this](const QString &command) { return m_client.Send(command); };
    chatsList.chatWindows = m_chatWindows.get();
    m_chatsList = new ChatsListPanel(std::move(chatsList), *m_chatAlerts);
    m_chatWindowLink = std::make_unique<ChatWindowLink>(*m_chatWindows, *m_chatWindows);
    m_acts = new ActCounter(this);
    m_chatTaking =
        new ChatTakingPanel({m_client.Events(), *m_chatAlerts, [this] { return m_chatsList->SelectedChat(); },
                             // The operator's click on the notification: up in front, with the keys.
                             [this] { modGlobals::BringToFront(this); }},
                            this);
    connect(m_chatsList, &ChatsListPanel::startChat, m_chatTaking, &ChatTakingPanel::StartChat);
    connect(m_chatsList, &ChatsListPanel::startMonitor, m_chatTaking, &ChatTakingPanel::StartMonitor);

    m_history = std::make_unique<ChatHistory>([this](const QString &command) { m_client.Send(command); },
                                              this, m_neighbours.followUp);

    // Every neighbour is one of the window's own parts, unless a test has handed in another.
    Neighbours &n = m_neighbours;
    n.chatsList = m_chatsList;
    n.chatWindow = m_chatWindows.get();
    n.dispatch.sitesList = m_sites;
    n.dispatch.visitorGrid = m_grid;
    n.dispatch.visitDetail = m_visitDetail.get();
    n.dispatch.operatorsList = m_operators;
    n.dispatch.status = this;
    n.dispatch.chatsListWindow = m_history.get();
    n.dispatch.previousChat = m_history.get();
    n.dispatch.daySummary = m_history.get();
    n.visitorCommands = m_grid;
    m_dialogs = std::make_unique<MainDialogs>(*this);
    n.invitation = m_dialogs.get();
    n.chatStarter = m_chatTaking;
    n.preferences = m_dialogs.get();
    TakeReplaced(replaced);
    Wire();

    Event_Open();
}

void MainWindow::Wire()
{
    const Neighbours &n = m_neighbours;
    Client::WindowPorts ports;
    ports.session.shell = this;
    ports.session.login = this;
    ports.session.chats = this;
    ports.session.chatsList = n.chatsList;
    ports.session.chatWindow = n.chatWindow;
    ports.session.log = this;
    ports.dispatch = n.dispatch;
    // The client's chat events tell the window's own chat panels.
    ports.chats.chatWindow = m_chatWindowLink.get();
    ports.chats.alerts = m_chatAlerts;
    ports.chats.chatsList = m_chatsList;
    ports.chats.shell = this;
    ports.chats.status = this;
    ports.chats.acts = m_acts;
    ports.setStatus = [this](int status, bool fromServer) { SetStatus(status, fromServer); };
    ports.passwordPrompt = [this] { ShowChangePassword(); };
    // WebEngine starts once the opening lists are in: its start-up would hold them up.
    ports.loginSent = [this] {
        if (!m_visitDetail->Page().Made() || !m_htmlChatsList->Made())
            m_htmlViewsLatest.start();
    };
    ports.eventsStarted = [this] {
        MakeHtmlViewsSoon();
        // The first session's opening lists are in: the window takes the width they need.
        m_listsIn = true;
        RoomForLists();
    };
    m_client.Attach(std::move(ports));
    m_grid->SetInvitation(n.invitation);
    m_operators->SetChatStarter(n.chatStarter);
}

ChatWindowNeighbours MainWindow::chatWindowNeighbours()
{
    ChatWindowNeighbours chatWindow;
    chatWindow.send = [this](const QString &command) { return m_client.Send(command); };
    chatWindow.closeAllChats = [this](bool close) { m_client.CloseAllChats(close); };
    chatWindow.refreshMainChatsList = [this] {
        if (m_neighbours.chatsList)
            m_neighbours.chatsList->UpdateChatsList();
    };
    chatWindow.translator = &m_client.Translation();
    chatWindow.webServices = &m_client.Web();
    chatWindow.followUp = m_neighbours.followUp;
    chatWindow.writeDocument = [this](const QString &fileName, const QByteArray &contents,
                                      WebServices::DocumentCallback done) {
        m_client.Web().DocumentWrite(fileName, contents, std::move(done));
    };
    chatWindow.releaseAutoBusy = [this] { m_client.Events().ReleaseAutoBusy(); };
    return chatWindow;
}

void MainWindow::TakeReplaced(const Neighbours &replaced)
{
    auto take = [](auto *&own, auto *other) {
        if (other)
            own = other;
    };
    Neighbours &n = m_neighbours;
    DispatchPorts &d = n.dispatch;
    const DispatchPorts &r = replaced.dispatch;
    take(n.chatsList, replaced.chatsList);
    take(n.chatWindow, replaced.chatWindow);
    take(d.sitesList, r.sitesList);
    take(d.visitorGrid, r.visitorGrid);
    take(d.visitDetail, r.visitDetail);
    take(d.operatorsList, r.operatorsList);
    take(d.status, r.status);
    take(d.chatRequests, r.chatRequests);
    take(d.chatTaking, r.chatTaking);
    take(d.chatText, r.chatText);
    take(d.chatFiles, r.chatFiles);
    take(d.chatsListWindow, r.chatsListWindow);
    take(d.previousChat, r.previousChat);
    take(d.daySummary, r.daySummary);
    take(d.serverSettings, r.serverSettings);
    take(d.webFetches, r.webFetches);
    take(n.visitorCommands, replaced.visitorCommands);
    take(n.invitation, replaced.invitation);
    take(n.chatStarter, replaced.chatStarter);
    take(n.preferences, replaced.preferences);
}

MainWindow::~MainWindow()
{
    // A chat window left open must not reach this window any more; its close handling finds no
    // neighbours and sends nothing.
    m_client.Detach();
    m_chatWindows.reset();
}

void MainWindow::Layout()
{
    m_menuBar = new MainMenuBar(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("Brelvo Client"));
    modGlobals::KeepOnScreen(this);
    setObjectName(QStringLiteral("MainWindow"));

    m_commands = std::make_unique<MainCommands>(*this, m_neighbours);
    m_commands->ConnectMenuBar(*m_menuBar);
}

void MainWindow::CreateControls()
{
    m_toolbarMain = new toolMain(this);
    addToolBar(Qt::TopToolBarArea, m_toolbarMain);
    connect(m_toolbarMain, &toolMain::ItemClicked, this,
            [this](const QString &name) { m_commands->RunCommand(name); });

    CreatePanes();

    m_waitingTimer.setInterval(500);
    m_htmlViewsLatest.setSingleShot(true);
    m_htmlViewsLatest.setInterval(kHtmlViewsLatestMs);
    connect(&m_htmlViewsLatest, &QTimer::timeout, this, [this] { MakeHtmlViewsSoon(); });
    // The timers that wait for the server stay off until the session switches them on.
}

void MainWindow::Event_Open()
{
    auto &globals = *modGlobals::Globals;
    if (!globals.AppStarted) {
        m_client.Session().ShutdownTimer.stop();
        m_client.SessionHandshake().StartupTimer.stop();
        m_waitingTimer.stop();
        m_client.SessionHandshake().TLSHelloTimer.stop();
        m_client.PasswordChangeTimer().stop();
        setWindowTitle(globals.AppName + QStringLiteral(" Client ") + clsGlobals::BuildNumber());
        // The visit-detail pane starts hidden at every start, whatever the settings hold.
        globals.VisitDetailVisible = false;
        globals.AppStarted = true;
    }
    m_chatAlerts->Open();
    m_sleeping = std::make_unique<Sleeping>(m_client);
    m_monitorSleep = new SleepWatcher(m_sleeping.get(), globals.AppName, this);
    if (m_monitorSleep->Valid())
        m_monitorSleep->SetCallEvents(true);
}

void MainWindow::MakeHtmlViewsSoon()
{
    m_htmlViewsLatest.stop();
    if (m_visitDetail->Page().Made() && m_htmlChatsList->Made())
        return;
    QTimer::singleShot(0, this, [this] {
        // A window closing has no use for them, and WebEngine starting while the program ends
        // only delays its exit.
        if (m_shutDown)
            return;
        // The view on show first.
        if (modGlobals::Globals->FocusOnChats) {
            m_htmlChatsList->View();
            m_visitDetail->Page().View();
        } else {
            m_visitDetail->Page().View();
            m_htmlChatsList->View();
        }
    });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first connect starts once the window is up.
    if (!m_opened) {
        m_opened = true;
        m_client.Session().EnableStartTimer();
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        RoomForLists();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    ShutDown();
    event->accept();
}

bool MainWindow::TCPSend(const QString &command)
{
    return m_client.Send(command);
}

void MainWindow::ShowChangePassword()
{
    // Asked for by the server's profile, a while after the login: the operator may be typing
    // elsewhere, and types on there until he turns to it. One sheet at a time: the profile of a
    // later login may ask again while he is still typing in it.
    for (WindowChangePassword *open : findChildren<WindowChangePassword *>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            modGlobals::ShowWithoutTakingKeyboard(open);
            return;
        }
    }
    auto *sheet = new WindowChangePassword([this](const QString &c) { m_client.Send(c); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    modGlobals::ShowWithoutTakingKeyboard(sheet);
}

QAction *MainWindow::MenuItem(const QString &name) const
{
    return m_menuBar->Item(name);
}

QAction *MainWindow::ToolButton(const QString &name) const
{
    return modGlobals::ButtonName(m_toolbarMain, name);
}

void MainWindow::EnableSiteProperties()
{
    MenuItem(QStringLiteral("miSiteProperties"))->setEnabled(true);
}

void MainWindow::FocusChatsBoard()
{
    m_htmlChatsList->SetFocus();
}

void MainWindow::ClearMessageLabel()
{
    m_lblMessage->clear();
}

void MainWindow::ShowMessageBox(const QString &text, std::function<void()> dismissed)
{
    // The session's word, which comes when the server says so, not when the operator acts.
    modGlobals::OpenBoxByItself(
        this,
        [title = windowTitle(), text](QWidget *parent) {
            auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
            box->setTextFormat(Qt::PlainText);
            return box;
        },
        [self = QPointer<MainWindow>(this), dismissed = std::move(dismissed)](QMessageBox *) {
            if (self && dismissed)
                dismissed();
        });
}

// ---------------------------------------------------------------- SessionWindow

void MainWindow::ShowMainWindow()
{
    // Up, with the dialogs and boxes over it, whenever the session starts connecting: the keyboard
    // stays in the window the operator is typing in, which stays in front.
    modGlobals::ShowWithoutTakingKeyboard(this);
}

void MainWindow::CloseMainWindow()
{
    close();
}

void MainWindow::AskTrustCertificate(const QString &message, const QString &fingerprint,
                                     const QString &trustedBefore, bool byItself,
                                     std::function<void(bool)> answered)
{
    // Asked at his login, it answers his act; asked at a silent reconnect, it waits beside the chat
    // he types in (a key pressed there never answers it).
    const auto open = byItself ? modGlobals::OpenBoxByItself : modGlobals::OpenBoxInFront;
    open(
        this,
        [message, fingerprint, trustedBefore](QWidget *parent) {
            const bool changed = !trustedBefore.isEmpty();
            auto *box = new QMessageBox(changed ? QMessageBox::Critical : QMessageBox::Warning,
                                        changed ? QStringLiteral("Certificate Changed")
                                                : QStringLiteral("Certificate Not Trusted"),
                                        message, QMessageBox::NoButton, parent);
            box->setTextFormat(Qt::PlainText);
            if (changed) {
                box->setInformativeText(
                    QStringLiteral("SHA-256 fingerprint of the certificate trusted until now:\n") +
                    CertificatePins::InLines(trustedBefore) +
                    QStringLiteral("\n\nSHA-256 fingerprint of the certificate the server presents now:\n") +
                    CertificatePins::InLines(fingerprint) +
                    QStringLiteral(
                        "\n\nTrust the new certificate for this server instead? Do so only when the "
                        "server's administrator has confirmed that its certificate was replaced, "
                        "and this new fingerprint."));
                box->addButton(QStringLiteral("Trust New Certificate"), QMessageBox::AcceptRole);
            } else {
                box->setInformativeText(
                    QStringLiteral("SHA-256 fingerprint of the server's certificate:\n") +
                    CertificatePins::InLines(fingerprint) +
                    QStringLiteral("\n\nTrust this certificate for this server from now on? Do so only "
                                   "when the server's administrator has confirmed this fingerprint."));
                box->addButton(QStringLiteral("Trust Certificate"), QMessageBox::AcceptRole);
            }
            // The fingerprint trusted until now is read from the settings file: shown as written. The
            // box is wide enough for a whole line of a fingerprint, which a narrower one would wrap
            // after whichever pair it could.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
                label->setTextFormat(Qt::PlainText);
                const QFontMetricsF metrics(label->font());
                qreal widest = 0;
                for (const QString &line : (CertificatePins::InLines(fingerprint) + QLatin1Char('\n') +
                                            CertificatePins::InLines(trustedBefore))
                                               .split(QLatin1Char('\n')))
                    widest = std::max(widest, metrics.horizontalAdvance(line));
                label->setMinimumWidth(int(std::ceil(widest)) + 1);
            }
            // Return and Escape both leave the certificate untrusted.
            QPushButton *cancel = box->addButton(QMessageBox::Cancel);
            box->setDefaultButton(cancel);
            box->setEscapeButton(cancel);
            return box;
        },
        [self = QPointer<MainWindow>(this), answered = std::move(answered)](QMessageBox *box) {
            if (self && answered)
                answered(box->clickedButton() &&
                         box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole);
        });
}

void MainWindow::ClearSessionLists()
{
    for (ListBox *list : {m_grid->List(), m_sites->List(), m_listChats, m_operators->List()})
        list->DeleteAllRows();
    SizeWindow();
    MakeHtmlViewsSoon();
}

void MainWindow::SetOperatorsCaption(const QString &text)
{
    m_operators->Caption()->setText(text);
}

void MainWindow::SetConnectionStatus(const QString &text)
{
    modGlobals::SetElidedText(m_lblStatus, text);
    // The label is as wide as its text needs, where the top bar has the room.
    SizeWindow();
}

// ---------------------------------------------------------------- LoginPrompt

void MainWindow::AskLogin(std::function<void(bool)> done)
{
    // A notice about the settings read at start says why the form is empty: it is read first.
    modGlobals::OpenAfterNotices(this, [this, done = std::move(done)]() mutable {
        auto *dialog = new WindowConnect(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        connect(dialog, &QDialog::finished, this, [done = std::move(done)](int result) {
            if (done)
                done(result == QDialog::Accepted);
        });
        dialog->show();
    });
}

// ---------------------------------------------------------------- chats and debug window

void MainWindow::StopWaitingTimer()
{
    m_waitingTimer.stop();
}

// The session logs only while the debug setting is on; every row goes to the single debug window,
// so the first one opens it.
void MainWindow::ShowLog()
{
    WindowDebug::Instance()->ShowLog();
}

void MainWindow::AddSentRow(const QString &text, bool select)
{
    WindowDebug::Instance()->AddSent(text, select);
}

void MainWindow::AddReceivedRow(const QString &text)
{
    WindowDebug::Instance()->AddReceived(text);
}

// ---------------------------------------------------------------- Layout
// The main window's panes: the lists' set-up, the layout from the window size and the view
// switches, the visit-detail pane and its splitter, and the switch between the two views.

namespace {

// The height of the docked chats list.
constexpr int B = 139;

// Right edge of the left column: 230, or wider where the desktop's font needs it for the column's
// widest caption, the operators' counts in bold (two digits each), which starts 7 in and keeps 11
// to the column's edge as at the usual font. The lists below the captions widen with it, and with
// the sites' names: the column is as wide as the sites list needs to show them whole, up to a third
// of the window (beyond, the list scrolls sideways).
int LeftColumn(const QWidget *content, const ListBox *sites)
{
    QFont bold = content->font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Operators 00 Available 00"));
    const int least = std::max(230, 7 + caption + 11);
    return std::max(least, std::min(7 + sites->ColumnsWidth(), content->width() / 3));
}

const QColor kBackground(0xE6, 0xE6, 0xE6);

// The connection status keeps 281 pixels, or is as wide as its text needs where the desktop's font
// or the server's build make the text longer, up to a little before the message line's box; a text
// wider still is shortened with "…" (SetElidedText), whole in its tooltip.
int StatusWidth(const QLabel *status, const QWidget *content)
{
    constexpr int kLeft = 7;
    constexpr int kDesign = 281;
    constexpr int kBeforeMessage = 8;
    QFont font = content->font();
    font.setBold(status->font().bold());
    const int needed = QFontMetrics(font).horizontalAdvance(modGlobals::WholeText(status)) + 1;
    const int room = content->width() - 369 - kLeft - kBeforeMessage;
    return std::max(kDesign, std::min(needed, room));
}

// The height a list needs to show all its rows.
int RowsHeight(const QTreeView *list)
{
    const int rows = list->model() ? list->model()->rowCount() : 0;
    return rows > 0 ? rows * list->sizeHintForRow(0) : 0;
}

// The height of the sites list. The two lists of the left column share the height from the sites
// list's top to 32 pixels above the window's bottom, less the operators caption's 28: the sites
// list keeps 282 pixels and the operators list has the rest, unless the operators list has more rows
// than that shows. Then the sites list gives up the height its own rows leave unused, as far as the
// operators list needs it; where both lists have more rows than they can show, the operators list
// gets half the height (or its 282-pixel share, where that is more).
int SitesListHeight(const QTreeView *sites, const QTreeView *operators, int H)
{
    constexpr int kDesign = 282;
    const int shared = H - 32 - 51 - 28;
    const int operatorsShare = shared - kDesign;
    const int operatorsNeed = RowsHeight(operators);
    if (operatorsNeed <= operatorsShare)
        return kDesign;
    const int operatorsGet = std::min(operatorsNeed, std::max(shared - RowsHeight(sites), shared / 2));
    return std::max(0, shared - std::max(operatorsShare, operatorsGet));
}

// Every frame goes through here: a narrow window or a stored splitter position left of the grid
// gives widths of zero or less, which are drawn as nothing.
void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void Place(LazyHtmlView &view, int left, int top, int width, int height)
{
    view.SetGeometry(QRect(left, top, std::max(0, width), std::max(0, height)));
}

// The area below the toolbar. Presses that no control takes land here, and so does every press
// on the splitter line.
class MainContent : public QWidget
{
public:
    explicit MainContent(MainWindow *window)
        : QWidget(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("Content"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kBackground);
        setPalette(p);
        setMinimumSize(500, 260);
        setMaximumSize(32000, 32000);
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_window->SizeWindow(); }
    void changeEvent(QEvent *e) override
    {
        // The desktop's font may come after the window was made (a platform theme applies it once
        // the event loop runs) or change while it is shown: the left column follows it.
        QWidget::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            m_window->SizeWindow();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_window->Window_MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        m_window->Window_MouseDrag(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_window->Window_MouseUp(e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    MainWindow *m_window;
};

QFrame *Fill(QWidget *parent, const char *name, const QColor &colour)
{
    auto *fill = new QFrame(parent);
    fill->setObjectName(QString::fromUtf8(name));
    fill->setAutoFillBackground(true);
    QPalette p = fill->palette();
    p.setColor(QPalette::Window, colour);
    fill->setPalette(p);
    return fill;
}

ListBox *List(QWidget *parent, const char *name)
{
    auto *list = new ListBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    return list;
}

void SetHeadings(ListBox *list, const QStringList &headings)
{
    list->Model()->setColumnCount(int(headings.size()));
    list->Model()->setHorizontalHeaderLabels(headings);
    list->setHeaderHidden(false);
}

} // namespace

// ---- MainWindow: controls and layout

void MainWindow::CreatePanes()
{
    m_content = new MainContent(this);
    setCentralWidget(m_content);

    // The pane's view goes to the bottom of the content's controls when it is made.
    VisitDetailPane::Hooks visitDetail;
    visitDetail.selectedRowTag = [this] { return m_grid->SelectedRowTag(); };
    visitDetail.send = [this](const QString &command) { m_client.Send(command); };
    visitDetail.chatDetailReceived = [this](const std::shared_ptr<clsChattingVisitor> &chat) {
        if (ChatWindow *window = m_chatWindows->Existing())
            window->VisitDetailReceived(chat);
    };
    visitDetail.splitterMouse = [this](QEvent::Type type, const QPoint &at) {
        if (type == QEvent::MouseButtonPress)
            Window_MouseDown(at.x(), at.y());
        else if (type == QEvent::MouseMove)
            Window_MouseDrag(at.x(), at.y());
        else if (type == QEvent::MouseButtonRelease)
            Window_MouseUp(at.x(), at.y());
    };
    m_visitDetail = std::make_unique<VisitDetailPane>(std::move(visitDetail), m_content);

    m_fillTree = Fill(m_content, "FillTree", kBackground);
    // In the order of the keyboard focus.
    m_sites = new SitesPanel(m_content);
    m_operators = new OperatorsPanel(m_content);
    m_grid = new VisitorGridPanel(
        m_content,
        {*this, *m_visitDetail, [this](const QString &command) { return m_client.Send(command); },
         [this] { ShowHideVisitDetail(); }, [this] { return m_client.Session().ReceivePending(); }});
    connect(m_sites, &SitesPanel::CurrentSiteChanged, m_grid,
            qOverload<const std::shared_ptr<clsSite> &>(&VisitorGridPanel::FillVisitorGrid));
    m_listChats = List(m_content, "ListChats");
    m_listChats->setGeometry(231, 462, 945, 139);
    m_separatorTop = Fill(m_content, "SeparatorTop", QColor(0xC8, 0xC8, 0xC8));
    // Over the lists of the left column, which a splitter stored left of the grid crosses.
    m_visitDetail->Splitter()->stackUnder(m_separatorTop);
    m_separatorChats = Fill(m_content, "SeparatorChats", QColor(0xC8, 0xC8, 0xC8));
    m_separatorChats->setGeometry(231, 461, 950, 1);
    m_separatortree = Fill(m_content, "Separatortree", QColor(0xC8, 0xC8, 0xC8));
    m_fillTop = Fill(m_content, "FillTop", kBackground);
    // Under the top bar and its captions, over the lists.
    m_htmlChatsList = std::make_unique<LazyHtmlView>(m_content, QStringLiteral("HTMLChatsList"), m_fillTop);
    m_htmlChatsList->SetGeometry(QRect(403, 590, 27, 30));
    m_htmlChatsList->Hide();
    m_lblMessage = modGlobals::Caption(m_content, "lblMessage", QString(), false, QColor(0x80, 0x00, 0x00),
                                       Qt::AlignHCenter);
    m_lblStatus = modGlobals::Caption(m_content, "lblStatus", QStringLiteral("Connection"), false,
                                      QColor(0x66, 0x66, 0x66), Qt::AlignLeft);
    m_lblStatus->setGeometry(7, 4, 281, 20);
    modGlobals::SetElidedText(m_lblStatus, m_lblStatus->text());
    // The left column makes room for the operators as they and the sites come and go.
    connect(m_operators, &OperatorsPanel::OperatorsListed, this, &MainWindow::SizeWindow);
    QAbstractItemModel *sites = m_sites->List()->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(sites, signal, this, &MainWindow::SizeWindow);
    // A site renamed may need another width of the column; the counts beside the names change with
    // every visitor and never do.
    connect(sites, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from) {
        if (from.column() == 0)
            SizeWindow();
    });

    // The commands on a chat follow the selection (the grid's own panel enables those on a visitor).
    connect(m_listChats->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::EnableMenus);

    ResizeContent(QSize(1178, 620));
}

void MainWindow::ResizeContent(const QSize &size)
{
    // A hidden window lays out only when shown; lay it out now, so that the menu bar's and the
    // toolbar's share of the window is known. Only the layout's own activation gives the menu bar
    // its share (setGeometry hands the whole window to the toolbar and the content), and it is what
    // a shown window does after every resize.
    auto layOut = [this] {
        layout()->invalidate();
        layout()->activate();
    };
    resize(size);
    layOut();
    const QSize chrome = this->size() - m_content->size();
    resize(size + chrome);
    layOut();
    // A hidden window gets its resize event only when shown.
    SizeWindow();
}

void MainWindow::SetupWindow()
{
    const auto &globals = *modGlobals::Globals;
    ShowHideVisitDetail();

    m_grid->SetUp();
    m_sites->SetUp();
    m_operators->SetUp();

    SetHeadings(m_listChats, {QStringLiteral("Name"), QStringLiteral("Site"), QStringLiteral("Waited For"),
                              QStringLiteral("Chatting To"), QStringLiteral("Language"),
                              QStringLiteral("Translating"), QStringLiteral("Department"),
                              QStringLiteral("Monitored By"), QStringLiteral("Required Skills")});
    m_listChats->SetColumnWidths(QStringLiteral("150,125,150,150,70,80,100,*"));
    // A first name of usual length shows whole beside the chat's picture with both its marks, the
    // visitor typing and the chat waiting (which tells it from a taken one); a longer name is
    // shortened before its marks.
    modGlobals::RoomForIconAndText(m_listChats, 0, QStringLiteral("Alexandra (Typing) (Waiting)"));
    // Waits of up to 999 minutes show whole.
    modGlobals::RoomForText(m_listChats, 2, QStringLiteral("000 Minutes 00 Seconds"));
    // Each heading shows whole at any desktop font; the list scrolls sideways to the last ones.
    modGlobals::RoomForHeadings(m_listChats);
    m_listChats->SetDefaultRowHeight(18);
    m_listChats->hide();
    m_separatorChats->hide();

    const int H = m_content->height();
    ListBox *grid = m_grid->List();
    Place(grid, grid->x(), grid->y(), grid->width(), H - 32);
    Place(*m_htmlChatsList, grid->x(), grid->y(), grid->width(), grid->height());

    if (globals.FocusOnChats)
        ChangeView();
    SetupMenus();
}

void MainWindow::SizeWindow()
{
    if (!m_content)
        return;
    const auto &globals = *modGlobals::Globals;
    const int W = m_content->width();
    const int H = m_content->height();
    const int L = LeftColumn(m_content, m_sites->List());

    // Controls that only follow the window's edges.
    Place(m_fillTop, 0, 0, W, 30);
    Place(m_lblMessage, W - 369, 4, 359, 20);
    Place(m_fillTree, 0, 30, L, H - 31);
    Place(m_separatorTop, L, 30, W - L + 2, 1);
    Place(m_separatortree, L, 31, 1, H - 31);
    Place(m_separatorChats, L + 1, m_separatorChats->y(), W - L + 2, 1);
    Place(m_lblStatus, 7, 4, StatusWidth(m_lblStatus, m_content), 20);
    Place(m_sites->Caption(), 7, 28, L - 27, 20);
    const int sitesHeight = SitesListHeight(m_sites->List(), m_operators->List(), H);
    const int operatorsTop = 51 + sitesHeight + 28;
    Place(m_operators->Caption(), 7, operatorsTop - 24, L - 18, 20);
    Place(m_operators->List(), 7, operatorsTop, L - 7, H - 32 - operatorsTop);

    Place(m_sites->List(), 7, 51, L - 7, sitesHeight);
    // The board keeps its distances to all four edges in both views.
    Place(*m_htmlChatsList, L + 1, 31, W - L, H - 32);
    if (globals.FocusOnChats)
        return;

    QWidget *splitter = m_visitDetail->Splitter();
    LazyHtmlView &pane = m_visitDetail->Page();
    const int S = splitter->x();
    const int gridWidth = globals.VisitDetailVisible ? S - (L + 1) : W - L;
    int gridHeight = H - 32;
    if (globals.ChatListVisible) {
        Place(m_listChats, L + 1, H - B, W - L, B);
        Place(m_separatorChats, L + 1, H - B - 1, W - L + 2, 1);
        gridHeight = H - (B + 32);
    }
    Place(m_grid->List(), L + 1, 31, gridWidth, gridHeight);
    Place(splitter, S, 31, 1, gridHeight);
    if (globals.VisitDetailVisible)
        Place(pane, S + 1, 31, W - S - 1, gridHeight);
    else
        Place(pane, pane.Geometry().x(), 31, pane.Geometry().width(), gridHeight);
}

void MainWindow::RoomForLists()
{
    const auto &globals = *modGlobals::Globals;
    // The board and a minimised window show no lists to make room for: the turn waits for the
    // visitors view or the window restored.
    if (!m_listsIn || m_roomForListsTaken || globals.FocusOnChats || !isVisible() || isMinimized())
        return;
    m_roomForListsTaken = true;
    // The grid beside the visit-detail pane ends at the splitter, whatever the window's width.
    int lacking = 0;
    if (!globals.VisitDetailVisible)
        lacking = modGlobals::ColumnsLacking(m_grid->List());
    // The docked chats list shows with the first chat, mostly after the opening lists: it has its
    // room from the start, right of the left column.
    if (globals.ChatListVisible)
        lacking = std::max(lacking, modGlobals::ColumnsLacking(m_listChats));
    else
        lacking = std::max(lacking, m_listChats->ColumnsOwnWidth() -
                                        (m_content->width() - LeftColumn(m_content, m_sites->List())));
    modGlobals::WidenOnScreen(this, lacking);
}

void MainWindow::ShowHideVisitDetail()
{
    const auto &globals = *modGlobals::Globals;
    QWidget *splitter = m_visitDetail->Splitter();
    if (globals.FocusOnChats) {
        splitter->hide();
        m_visitDetail->Page().Hide();
    } else {
        splitter->setVisible(globals.VisitDetailVisible);
        m_visitDetail->Page().SetVisible(globals.VisitDetailVisible);
        splitter->move(globals.VisitDetailWidth, splitter->y());
        if (QAction *button = ToolButton(QStringLiteral("miVisitDetail")))
            button->setChecked(globals.VisitDetailVisible);
    }
    SizeWindow();
}

bool MainWindow::Window_MouseDown(int x, int)
{
    // The line is one pixel wide; a press beside it is the grid's or the pane's.
    if (x == m_visitDetail->Splitter()->x())
        m_splitterActive = true;
    return true;
}

void MainWindow::Window_MouseDrag(int x, int)
{
    if (!m_splitterActive)
        return;
    const int W = m_content->width();
    // Positions outside the range leave the splitter where it was last accepted.
    if (LeftColumn(m_content, m_sites->List()) + 100 < x && x < W - 200) {
        modGlobals::Globals->VisitDetailWidth = x;
        m_visitDetail->Splitter()->move(x, m_visitDetail->Splitter()->y());
        SizeWindow();
    }
}

void MainWindow::Window_MouseUp(int, int)
{
    m_splitterActive = false;
}

void MainWindow::ChangeView()
{
    auto &globals = *modGlobals::Globals;
    const bool chatsOnly = globals.FocusOnChats;
    if (chatsOnly) {
        globals.WindowWidth = m_content->width();
        ResizeContent(QSize(globals.WindowWidthCf, m_content->height()));
        globals.VisitDetailVisible = false;
        globals.ChatListVisible = false;
        m_listChats->hide();
        m_separatorChats->hide();
        ShowHideVisitDetail();
    } else {
        globals.WindowWidthCf = m_content->width();
        ResizeContent(QSize(globals.WindowWidth, m_content->height()));
    }
    m_menuBar->Item(QStringLiteral("miVisitorMenu"))->setVisible(!chatsOnly);
    m_menuBar->Item(QStringLiteral("miGroupBy"))->setVisible(!chatsOnly);
    m_menuBar->Item(QStringLiteral("miVisitDetail"))->setVisible(!chatsOnly);

    CreateToolbar();
    SetupMenus();
    m_neighbours.chatsList->UpdateChatsList();
    m_grid->List()->setVisible(!chatsOnly);
    m_htmlChatsList->SetVisible(chatsOnly);
    SizeWindow();
    EnableMenus();
    if (!chatsOnly) {
        m_neighbours.visitorCommands->FillVisitorGrid();
        RoomForLists();
    }
}

// ---------------------------------------------------------------- Status and menus
// The operator's status, the marks of the menus and the toolbar that mirror settings, and which
// commands are available (the command table's enabling).

void MainWindow::SetStatus(int status, bool fromServer)
{
    auto &globals = *modGlobals::Globals;
    // A change the server ordered is never sent back, and an unchanged status never again.
    if (!fromServer && status != globals.MyStatus)
        m_client.Send(QStringLiteral("@STATUS:") + QString::number(status));
    globals.MyStatus = status;
    SetupMenus();
}

void MainWindow::SetupMenus()
{
    const auto &globals = *modGlobals::Globals;
    if (!globals.FocusOnChats) {
        if (QAction *button = ToolButton(QStringLiteral("miVisitDetail")))
            button->setChecked(globals.VisitDetailVisible);
    }
    MenuItem(QStringLiteral("miVisitDetail"))->setChecked(globals.VisitDetailVisible);

    // Exactly the current status is marked; a code outside 0 to 3 marks nothing. This also pushes
    // a toggle again that the operator's click has just released.
    const QStringList &items = MainMenuBar::StatusItems();
    for (int code = 0; code < items.size(); ++code) {
        MenuItem(items[code])->setChecked(code == globals.MyStatus);
        if (QAction *button = ToolButton(toolMain::StatusToggles()[code]))
            button->setChecked(code == globals.MyStatus);
    }

    bool grouped = false;
    for (const auto &[name, code] : MainMenuBar::GroupingItems()) {
        const bool current = code != 0 && code == globals.CurrentGroupBy;
        MenuItem(name)->setChecked(current);
        grouped = grouped || current;
    }
    // Content grouping (1) and unknown codes have no item of their own.
    MenuItem(QStringLiteral("miGroupByNone"))->setChecked(!grouped);
}

void MainWindow::EnableMenus()
{
    // A list emptied while the window goes has no commands left to enable.
    if (m_commands)
        m_commands->EnableMenus();
}

void MainWindow::CreateToolbar()
{
    m_toolbarMain->Rebuild(modGlobals::Globals->FocusOnChats);
}

// ---------------------------------------------------------------- Server messages
// The one dialog for messages about the server and the connection.

namespace {

constexpr qsizetype kShownCharacters = DisplayText::kMessageCharacters;
// Messages waiting behind the open box; a server that sends more has the rest noted only.
constexpr qsizetype kWaitingMessages = 50;

// A box lays its whole text out before it shows: a message of megabytes would freeze the client,
// so it shows the start of each text; the whole text goes to the debug notes.
QString Shown(const QString &text)
{
    return DisplayText::Cut(text, kShownCharacters);
}

struct Message
{
    QString message;
    QString explanation;
    std::function<void()> dismissed;
};

// One box at a time: later messages wait in order behind the open one.
class ServerMessageQueue : public QObject
{
public:
    explicit ServerMessageQueue(MainWindow *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("ServerMessageQueue"));
    }

    static ServerMessageQueue &Of(MainWindow *window)
    {
        auto *queue = window->findChild<ServerMessageQueue *>(QStringLiteral("ServerMessageQueue"),
                                                              Qt::FindDirectChildrenOnly);
        return queue ? *queue : *new ServerMessageQueue(window);
    }

    void Add(Message m)
    {
        if (m.message.size() > kShownCharacters || m.explanation.size() > kShownCharacters)
            DebugNotes::Record(QStringLiteral("Message From Server (shown cut): ") + m.message +
                               QStringLiteral(" | ") + m.explanation);
        if (!m_open) {
            Show(std::move(m));
            return;
        }
        if (m_waiting.size() >= kWaitingMessages) {
            DebugNotes::Record(
                QStringLiteral("Message From Server not shown, %1 already wait: ").arg(m_waiting.size()) +
                m.message + QStringLiteral(" | ") + m.explanation);
            // What was to follow the message must not wait for a box that never opens.
            if (m.dismissed)
                m.dismissed();
            return;
        }
        m_waiting.enqueue(std::move(m));
    }

private:
    void Show(Message m)
    {
        m_open = true;
        auto shown = std::make_shared<Message>(std::move(m));
        // Over the window the operator is using (the main window, or a dialog or box open over it),
        // so that it is seen; it comes when the server sends it, so it leaves his keys where he
        // types them.
        modGlobals::OpenBoxByItself(
            m_window,
            [shown](QWidget *parent) {
                // The texts come from the server, or name visitors and operators: shown as written,
                // never as mark-up (a label would otherwise take "<img src=...>" for rich text).
                auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Message From Server"),
                                            Shown(shown->message), QMessageBox::Ok, parent);
                box->setTextFormat(Qt::PlainText);
                box->setInformativeText(Shown(shown->explanation));
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                    label->setTextFormat(Qt::PlainText);
                box->setDefaultButton(QMessageBox::Ok);
                box->setEscapeButton(QMessageBox::Ok);
                // The handler that raised it goes on at once: the receive pump must not run nested
                // inside a dialog. What follows the message runs when it is closed.
                return box;
            },
            [self = QPointer<ServerMessageQueue>(this), shown](QMessageBox *) {
                if (!self)
                    return;
                self->m_open = false;
                if (const std::function<void()> dismissed = std::move(shown->dismissed))
                    dismissed();
                if (self && !self->m_open && !self->m_waiting.isEmpty())
                    self->Show(self->m_waiting.dequeue());
            });
    }

    MainWindow *m_window;
    bool m_open = false;
    QQueue<Message> m_waiting;
};

} // namespace

void MainWindow::DisplayServerMessage(const QString &message, const QString &explanation,
                                      std::function<void()> dismissed)
{
    MakeHtmlViewsSoon();
    ServerMessageQueue::Of(this).Add({message, explanation, std::move(dismissed)});
}

// ---------------------------------------------------------------- Shut-down
// What the client does when its main window closes: end every chat it takes part in, close the
// other windows, keep the main window's geometry for the next start, disconnect, and end the
// program.

namespace {

// The secondary windows the sequence closes, in this order.
const char *const kSecondaryWindows[] = {
    "WindowChats",     "WindowInvite", "WindowPreferences",     "WindowTodaySummary", "WindowPreviousChat",
    "WindowAddTicket", "WindowAbout",  "WindowSuggestedCanned", "WindowNewCanned",
};

// A class name without its namespace.
QLatin1StringView plainClassName(const QWidget *window)
{
    const QLatin1StringView name(window->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1StringView("::"));
    return colons < 0 ? name : name.sliced(colons + 2);
}

// The open window of that class, the most recently made first; nullptr when none is open.
QWidget *openWindow(const QString &className)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *window = *it;
        if (window->isVisible() && plainClassName(window) == className)
            return window;
    }
    return nullptr;
}

// Closes every open window of the class; a window that refuses stays.
void closeWindows(const QString &className)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && plainClassName(window) == className)
            window->close();
    }
}

// Every step runs even when one before it failed: a failure is reported, and the chats, the session
// and the geometry are still taken care of.
template<class F> void step(F &&f)
{
    App::Guard(QStringLiteral("MainWindow.ShutDown"), std::forward<F>(f));
}

} // namespace

bool MainWindow::WindowOpen(const QString &className)
{
    return openWindow(className) != nullptr;
}

void MainWindow::ShutDown()
{
    // Quit closes the window, and a window may be asked to close more than once; the chats are
    // closed at the server and the session ended only once.
    if (m_shutDown)
        return;
    m_shutDown = true;
    clsGlobals &g = *modGlobals::Globals;

    // Nothing may connect again behind the sequence.
    m_client.Session().StartTimer.stop();
    m_client.SessionHandshake().StartupTimer.stop();

    // The operator is leaving: nothing may go on offering chats once the program has gone.
    step([this] { m_chatAlerts->RemoveAllNotifications(); });
    step([this] { m_client.CloseAllChats(true); });
    // The chat window's own close handling acts only while this is set: closing it below must not
    // leave the chats just closed.
    g.ChatWindowActive = false;

    for (const char *name : kSecondaryWindows) {
        step([name] {
            // Looked up by class, never through the window's accessor, which would make it first.
            closeWindows(QLatin1StringView(name));
        });
    }
    step([this, &g] {
        // In full screen the window's frame says nothing about where it stood; the values from
        // before stay.
        if (isFullScreen())
            return;
        // The place of the window, the size of its content area (what the start-up gives back).
        const QPoint at = geometry().topLeft();
        const QSize content = m_content->size();
        g.WindowTop = at.y();
        g.WindowLeft = at.x();
        g.WindowHeight = content.height();
        if (g.FocusOnChats)
            g.WindowWidthCf = content.width();
        else
            g.WindowWidth = content.width();
    });

    step([this] { m_client.Session().ServerDisconnect(); });

    step([&g] {
        if (!g.DebugMode)
            return;
        closeWindows(QStringLiteral("WindowDebug"));
    });

    // Closing the main window ends the program, whatever other window is still open (a chats list,
    // a dialog): the settings are saved as the event loop ends.
    if (!QGuiApplication::quitOnLastWindowClosed())
        return;
    step([this] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window != this && window->isVisible())
                window->close();
        }
    });
    QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- Views that open other windows
void MainWindow::ShowChatsList()
{
    const auto site = modGlobals::Globals->CurrentSite;
    if (!site)
        return;
    ChatsListWindow *window = m_neighbours.dispatch.chatsListWindow;
    // The one window follows the selected site and today, whatever it showed before, and asks the
    // server again.
    window->SetForSite(site);
    window->SetForDate(Clock::Now());
    window->RequestData();
}

void MainWindow::ShowAbout()
{
    WindowAbout::ShowWithin(this);
}

void MainWindow::CheckForUpdates(bool)
{
    // Nothing in the program checks for updates.
}
