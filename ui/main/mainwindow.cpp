#include "ui/main/mainwindow.h"
#include "ui/tickets/ticketfollowup.h"
#include "ui/tickets/transcriptmailer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "core/debugnotes.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/sleepwatcher.h"
#include "program/client.h"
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
#include "ui/common/lazyhtmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/chathistory.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maindialogs.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/sleepwake.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"

namespace {

MainWindow *theWindow = nullptr;

} // namespace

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
    theWindow = this;
    Layout();
    CreateControls();

    // The suggested-responses window follows the chat window's chat; "Add New" files through the
    // web services.
    WindowSuggestedCanned::SetWebServices(&m_client.Web());
    m_chatAlerts = new ChatAlertsPanel(*this, [this](const QString &kind, const QString &key) {
        m_chatTaking->NotificationActivated(kind, key);
    });
    ChatsListPanel::Neighbours chatsList;
    chatsList.window = this;
    chatsList.list = ListChats;
    chatsList.board = HTMLChatsList.get();
    chatsList.separator = SeparatorChats;
    chatsList.waitingTimer = &WaitingTimer;
    chatsList.sizeWindow = [this] { SizeWindow(); };
    chatsList.enableMenus = [this] { EnableMenus(); };
    chatsList.events = [this]() -> ChatEvents & { return *m_chatEvents; };
    chatsList.send = [this](const QString &command) { return m_client.Send(command); };
    m_chatsList = new ChatsListPanel(std::move(chatsList), *m_chatAlerts);
    m_chatWindowLink = std::make_unique<ChatWindowLink>();
    m_chatEvents = std::make_unique<ChatEvents>(
        [this](const QString &command) { return m_client.Send(command); },
        ChatEvents::Ports{*m_chatWindowLink, *m_chatAlerts, *m_chatsList, *this, *this, m_client.Web()});
    m_chatTaking =
        new ChatTakingPanel({*m_chatEvents, *m_chatAlerts, [this] { return m_chatsList->SelectedChat(); },
                             [this] { ShowMainWindow(); }},
                            this);
    connect(m_chatsList, &ChatsListPanel::startChat, m_chatTaking, &ChatTakingPanel::StartChat);
    connect(m_chatsList, &ChatsListPanel::startMonitor, m_chatTaking, &ChatTakingPanel::StartMonitor);

    m_history =
        std::make_unique<ChatHistory>([this](const QString &command) { m_client.Send(command); }, this);

    // Every neighbour is one of the window's own parts, unless a test has handed in another.
    m_chatWindows = std::make_unique<ChatWindowPort>(chatWindowNeighbours());
    SuggestedCanned::SetWindow(m_chatWindows.get());
    Neighbours &n = m_neighbours;
    n.chatsList = m_chatsList;
    n.chatWindow = m_chatWindows.get();
    n.dispatch.sitesList = m_sites;
    n.dispatch.visitorGrid = m_grid;
    n.dispatch.visitDetail = m_visitDetail.get();
    n.dispatch.operatorsList = m_operators;
    n.dispatch.status = this;
    n.dispatch.chatRequests = m_chatEvents.get();
    n.dispatch.chatTaking = m_chatEvents.get();
    n.dispatch.chatText = m_chatEvents.get();
    n.dispatch.chatFiles = m_chatEvents.get();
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

    m_mailSocket = new MailSender(this);
    transcriptMailer = std::make_unique<TranscriptMailer>(m_mailSocket, [this](const QString &text) {
        if (m_lblMessage)
            m_lblMessage->setText(text);
    });
    followUp = std::make_unique<TicketFollowUp>(
        [this](const QString &command) { return m_client.Send(command); },
        [this](const MailMessage &message) { transcriptMailer->Send(message); }, this);
    ChatFollowUps::Set(followUp.get());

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
    ports.setStatus = [this](int status, bool fromServer) { SetStatus(status, fromServer); };
    ports.passwordPrompt = [this] { ShowChangePassword(); };
    ports.loginSent = [this] { MakeHtmlViewsSoon(); };
    m_client.Attach(std::move(ports));
    m_grid->SetInvitation(n.invitation);
    m_operators->SetChatStarter(n.chatStarter);
    // The chat window: reached by the main window through ChatWindows, by the session as its
    // ChatWindowControl.
    ChatWindows::SetSource(m_chatWindows.get());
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
    chatWindow.writeDocument = [this](const QString &fileName, const QByteArray &contents,
                                      WebServices::DocumentCallback done) {
        m_client.Web().DocumentWrite(fileName, contents, std::move(done));
    };
    chatWindow.releaseAutoBusy = [this] { m_chatEvents->ReleaseAutoBusy(); };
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
    if (ChatWindows::Source() == m_chatWindows.get())
        ChatWindows::SetSource(nullptr);
    if (SuggestedCanned::Pending() == nullptr)
        SuggestedCanned::SetWindow(nullptr);
    m_chatWindows.reset();
    if (theWindow == this)
        theWindow = nullptr;
    if (&ChatFollowUps::Get() == followUp.get())
        ChatFollowUps::Set(nullptr);
}

MainWindow *MainWindow::Instance()
{
    return theWindow;
}

void MainWindow::Layout()
{
    m_menuBar = new MainMenuBar(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("Brelvo Client"));
    modGlobals::KeepOnScreen(this);
    setObjectName(QStringLiteral("MainWindow"));

    const QList<QMenu *> menus = m_menuBar->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    for (QMenu *menu : menus) {
        // The menu-enabling event: the enabled states match the selection and rights on opening.
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::EnableMenus);
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items) {
            if (item->isSeparator())
                continue;
            const QString name = item->objectName();
            connect(item, &QAction::triggered, this, [this, name] { MenuItem_Action(name); });
        }
    }
}

void MainWindow::CreateControls()
{
    m_toolbarMain = new toolMain(this);
    addToolBar(Qt::TopToolBarArea, m_toolbarMain);
    connect(m_toolbarMain, &toolMain::ItemClicked, this, &MainWindow::ToolbarMain_Action);

    CreatePanes();

    WaitingTimer.setInterval(500);
    // The timers that wait for the server stay off until the session switches them on.
}

void MainWindow::Event_Open()
{
    auto &globals = *modGlobals::Globals;
    if (!globals.AppStarted) {
        m_client.Session().ShutdownTimer.stop();
        m_client.SessionHandshake().StartupTimer.stop();
        WaitingTimer.stop();
        m_client.SessionHandshake().TLSHelloTimer.stop();
        m_client.PasswordChangeTimer().stop();
        setWindowTitle(globals.AppName + QStringLiteral(" Client ") + clsGlobals::BuildNumber());
        // The visit-detail pane starts hidden at every start, whatever the settings hold.
        globals.VisitDetailVisible = false;
        globals.AppStarted = true;
    }
    m_chatAlerts->Open();
    sleeping = std::make_unique<Sleeping>(m_client);
    m_monitorSleep = new SleepWatcher(sleeping.get(), globals.AppName, this);
    if (m_monitorSleep->Valid())
        m_monitorSleep->SetCallEvents(true);
}

void MainWindow::MakeHtmlViewsSoon()
{
    if (m_visitDetail->Page().Made() && HTMLChatsList->Made())
        return;
    QTimer::singleShot(0, this, [this] {
        // A window closing has no use for them, and WebEngine starting while the program ends
        // only delays its exit.
        if (m_shutDown)
            return;
        // The view on show first.
        if (modGlobals::Globals->FocusOnChats) {
            HTMLChatsList->View();
            m_visitDetail->Page().View();
        } else {
            m_visitDetail->Page().View();
            HTMLChatsList->View();
        }
    });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first connect starts once the window is up.
    if (!opened) {
        opened = true;
        m_client.Session().EnableStartTimer();
    }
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
    // One sheet at a time: the profile of a later login may ask again while the operator is still typing.
    for (WindowChangePassword *open : findChildren<WindowChangePassword *>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *sheet = new WindowChangePassword([this](const QString &c) { m_client.Send(c); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

QAction *MainWindow::MenuItem(const QString &name) const
{
    return m_menuBar->Item(name);
}

QAction *MainWindow::ToolButton(const QString &name) const
{
    return modGlobals::ButtonName(m_toolbarMain, name);
}

void MainWindow::MenuItem_Action(const QString &name)
{
    auto &globals = *modGlobals::Globals;
    const int status = MainMenuBar::StatusItems().indexOf(name);
    if (status >= 0) {
        SetStatus(status, false);
        return;
    }
    for (const auto &[item, code] : MainMenuBar::GroupingItems()) {
        if (item == name) {
            // Choosing the grouping already set regroups all the same.
            globals.CurrentGroupBy = code;
            SetupMenus();
            m_neighbours.visitorCommands->FillVisitorGrid();
            return;
        }
    }
    if (name == QLatin1String("miVisitDetail")) {
        globals.VisitDetailVisible = !globals.VisitDetailVisible;
        ShowHideVisitDetail();
        if (globals.VisitDetailVisible)
            m_neighbours.visitorCommands->ShowVisitDetail();
        return;
    }
    if (name == QLatin1String("FileQuit")) {
        close();
        return;
    }
    const Neighbours &n = m_neighbours;
    if (name == QLatin1String("miSendInvite"))
        n.visitorCommands->SendInvite();
    else if (name == QLatin1String("miChat"))
        n.chatStarter->StartChat();
    else if (name == QLatin1String("miPreferences"))
        n.preferences->ShowPreferences();
    else if (name == QLatin1String("miShowSummary"))
        n.visitorCommands->ShowTodaySummary();
    else if (name == QLatin1String("miAbout"))
        ShowAbout();
    else if (name == QLatin1String("miOpenReferrer"))
        n.visitorCommands->OpenReferrer();
    else if (name == QLatin1String("miOpenPage"))
        n.visitorCommands->OpenPage();
    else if (name == QLatin1String("miChatsList"))
        ShowChatsList();
    else if (name == QLatin1String("miSiteProperties"))
        n.visitorCommands->LaunchBrowser(globals.SettingsPortalURL);
    // "miCallBacks" has no handler.
}

void MainWindow::ToolbarMain_Action(const QString &name)
{
    auto &globals = *modGlobals::Globals;
    const int status = toolMain::StatusToggles().indexOf(name);
    if (status >= 0) {
        SetStatus(status, false);
        return;
    }
    if (name == QLatin1String("miFocusOnChats") || name == QLatin1String("miFocusOnVisitors")) {
        globals.FocusOnChats = name == QLatin1String("miFocusOnChats");
        ChangeView();
        return;
    }
    // The buttons that do what a menu item does carry its name; Summary is the one exception.
    if (name == QLatin1String("miTodaySummary"))
        MenuItem_Action(QStringLiteral("miShowSummary"));
    else if (name == QLatin1String("miVisitDetail") || name == QLatin1String("miSendInvite") ||
             name == QLatin1String("miChat") || name == QLatin1String("miChatsList"))
        MenuItem_Action(name);
}

void MainWindow::EnableSiteProperties()
{
    MenuItem(QStringLiteral("miSiteProperties"))->setEnabled(true);
}

void MainWindow::FocusChatsBoard()
{
    HTMLChatsList->SetFocus();
}

void MainWindow::ClearMessageLabel()
{
    m_lblMessage->clear();
}

void MainWindow::ShowMessageBox(const QString &text, std::function<void()> dismissed)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    box->open();
}

// ---------------------------------------------------------------- SessionWindow

void MainWindow::ShowMainWindow()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::CloseMainWindow()
{
    close();
}

void MainWindow::AskTrustCertificate(const QString &message, const QString &fingerprint,
                                     std::function<void(bool)> answered)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Certificate Not Trusted"), message,
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        QStringLiteral("SHA-256 fingerprint of the server's certificate:\n") + fingerprint +
        QStringLiteral("\n\nTrust this certificate for this server from now on? Do so only "
                       "when the server's administrator has confirmed this fingerprint."));
    QPushButton *trust = box->addButton(QStringLiteral("Trust Certificate"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [box, trust, answered = std::move(answered)](int) {
        if (answered)
            answered(box->clickedButton() == trust);
    });
    box->open();
}

void MainWindow::ClearSessionLists()
{
    for (ListBox *list : {m_grid->List(), m_sites->List(), ListChats, m_operators->List()})
        list->DeleteAllRows();
    MakeHtmlViewsSoon();
}

void MainWindow::SetOperatorsCaption(const QString &text)
{
    m_operators->Caption()->setText(text);
}

void MainWindow::SetConnectionStatus(const QString &text)
{
    m_lblStatus->setText(text);
}

// ---------------------------------------------------------------- LoginPrompt

void MainWindow::AskLogin(std::function<void(bool)> done)
{
    auto *dialog = new WindowConnect(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted);
    });
    dialog->show();
}

// ---------------------------------------------------------------- chats and debug window

void MainWindow::StopWaitingTimer()
{
    WaitingTimer.stop();
}

void MainWindow::CloseAllChats(bool close)
{
    m_client.CloseAllChats(close);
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
