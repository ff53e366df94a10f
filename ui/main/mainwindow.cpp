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
#include "program/errorreport.h"
#include "session/autoaway.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/operatorprofile.h"
#include "session/pendingneighbours.h"
#include "session/serversession.h"
#include "session/translationservice.h"
#include "session/webservices.h"
#include "ui/canned/suggestedcannedport.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatwindow.h"
#include "ui/chat/windowchats.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/chathistory.h"
#include "ui/main/lazyhtmlview.h"
#include "ui/main/mainchats.h"
#include "ui/main/maindialogs.h"
#include "ui/main/mainlists.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/pendingwindows.h"
#include "ui/main/sleepwake.h"
#include "ui/main/visitdetailpane.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"

namespace {

MainWindow *theWindow = nullptr;

VisitDetailPane::Hooks visitDetailHooks(MainWindow &w)
{
    VisitDetailPane::Hooks hooks;
    hooks.selectedRowTag = [&w]() -> std::optional<QString> {
        const int row = w.ListVisitors->ListIndex();
        if (row < 0)
            return std::nullopt;
        return w.ListVisitors->RowTag(row);
    };
    hooks.loadPage = [&w](const QString &html) { w.HTMLVisitDetail->LoadPage(html); };
    hooks.send = [&w](const QString &command) { w.TCPSend(command); };
    return hooks;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , session(std::make_unique<ServerSession>())
    , dispatcher(std::make_unique<ServerDispatcher>())
{
    theWindow = this;
    Layout();
    CreateControls();

    handshake = std::make_unique<Handshake>(*session, *dispatcher);
    session->SetFrameHandler(dispatcher.get());
    handshake->SetLoginSent([this] { MakeHtmlViewsSoon(); });
    // The operator's profile with the password-change prompt, the web services, automatic away.
    operatorProfile = std::make_unique<OperatorProfile>(PasswordChangeTimer);
    operatorProfile->SetPasswordPrompt([this] { ShowChangePassword(); });
    webServices = std::make_unique<WebServices>();
    translation = std::make_unique<TranslationService>();
    // The suggested-responses window follows the chat window's chat; "Add New" files through the
    // web services.
    WindowSuggestedCanned::SetWebServices(webServices.get());
    WindowSuggestedCanned::InstallFollower();
    autoAway =
        std::make_unique<AutoAway>([this](int status, bool fromServer) { SetStatus(status, fromServer); });
    qApp->installEventFilter(new ActivityFilter(*autoAway, autoAway.get()));
    Lists = new MainLists(*this);
    Chats = new MainChats(*this);
    m_visitDetail = std::make_unique<VisitDetailPane>(visitDetailHooks(*this));

    m_history = std::make_unique<ChatHistory>([this](const QString &command) { TCPSend(command); }, this);

    // Every neighbour is one of the window's own parts; the windows still pending are reached through
    // their own registries (PendingNeighbours).
    Neighbours &n = m_neighbours;
    n.chatsList = Chats;
    n.chatWindow = &WindowChats::ThePort();
    n.dispatch.sitesList = Lists;
    n.dispatch.visitorGrid = Lists;
    n.dispatch.visitDetail = m_visitDetail.get();
    n.dispatch.operatorsList = Lists;
    n.dispatch.status = this;
    n.dispatch.chatRequests = Chats;
    n.dispatch.chatTaking = Chats;
    n.dispatch.chatText = Chats;
    n.dispatch.chatFiles = Chats;
    n.dispatch.chatsListWindow = m_history.get();
    n.dispatch.previousChat = m_history.get();
    n.dispatch.daySummary = m_history.get();
    n.dispatch.serverSettings = operatorProfile.get();
    n.dispatch.webFetches = webServices.get();
    n.visitorCommands = Lists;
    m_dialogs = std::make_unique<MainDialogs>(*this);
    n.invitation = m_dialogs.get();
    n.chatStarter = Chats;
    n.preferences = m_dialogs.get();
    Wire();

    MailSocket = new MailSender(this);
    transcriptMailer = std::make_unique<TranscriptMailer>(MailSocket, [this](const QString &text) {
        if (lblMessage)
            lblMessage->setText(text);
    });
    followUp = std::make_unique<TicketFollowUp>(
        [this](const QString &command) { return TCPSend(command); },
        [this](const MailMessage &message) { transcriptMailer->Send(message); }, this);
    ChatFollowUps::Set(followUp.get());
    // A server command whose handler failed is recorded and offered as an error report; the
    // following commands still run.
    session->SetErrorReporter([](const QString &what) {
        DebugNotes::Record(what);
        const RuntimeError failure{QStringLiteral("RuntimeException"), what};
        modGlobals::SystemError(QStringLiteral("MainWindow.ProcessServerData"), &failure);
    });

    Event_Open();
}

void MainWindow::Wire()
{
    const Neighbours &n = m_neighbours;
    SessionPorts ports;
    ports.shell = this;
    ports.login = this;
    ports.chats = this;
    ports.chatsList = n.chatsList;
    ports.chatWindow = n.chatWindow;
    ports.log = this;
    session->SetPorts(ports);
    dispatcher->SetPorts(n.dispatch);
    MainLists::Neighbours lists;
    lists.visitDetail = m_visitDetail.get();
    lists.invitation = n.invitation;
    lists.chatStarter = n.chatStarter;
    Lists->SetNeighbours(lists);
    // The chat window: reached by the main window through ChatWindows, by the session as its
    // ChatWindowControl; what it needs of this window comes through its neighbours.
    ChatWindows::SetSource(&WindowChats::ThePort());
    WindowChats::Neighbours chatWindow;
    chatWindow.send = [this](const QString &command) { return TCPSend(command); };
    chatWindow.mainChats = this;
    chatWindow.mainChatsList = n.chatsList;
    chatWindow.translator = translation.get();
    chatWindow.writeDocument = [this](const QString &fileName, const QByteArray &contents,
                                      WebServices::DocumentCallback done) {
        webServices->DocumentWrite(fileName, contents, std::move(done));
    };
    chatWindow.setStatus = [this](int status, bool fromServer) { SetStatus(status, fromServer); };
    WindowChats::SetNeighbours(std::move(chatWindow));
}

void MainWindow::Rewire(const std::function<void(Neighbours &)> &change)
{
    change(m_neighbours);
    Wire();
}

QStringList MainWindow::PendingNeighbours() const
{
    const Neighbours &n = m_neighbours;
    const DispatchPorts &d = n.dispatch;
    QStringList names;
    auto add = [&names](const PendingNeighbour *pending) {
        if (pending && !names.contains(pending->NeighbourName()))
            names << pending->NeighbourName();
    };
    add(dynamic_cast<const PendingNeighbour *>(n.chatsList));
    add(dynamic_cast<const PendingNeighbour *>(n.chatWindow));
    add(dynamic_cast<const PendingNeighbour *>(d.sitesList));
    add(dynamic_cast<const PendingNeighbour *>(d.visitorGrid));
    add(dynamic_cast<const PendingNeighbour *>(d.visitDetail));
    add(dynamic_cast<const PendingNeighbour *>(d.operatorsList));
    add(dynamic_cast<const PendingNeighbour *>(d.status));
    add(dynamic_cast<const PendingNeighbour *>(d.chatRequests));
    add(dynamic_cast<const PendingNeighbour *>(d.chatTaking));
    add(dynamic_cast<const PendingNeighbour *>(d.chatText));
    add(dynamic_cast<const PendingNeighbour *>(d.chatFiles));
    add(dynamic_cast<const PendingNeighbour *>(d.chatsListWindow));
    add(dynamic_cast<const PendingNeighbour *>(d.previousChat));
    add(dynamic_cast<const PendingNeighbour *>(d.daySummary));
    add(dynamic_cast<const PendingNeighbour *>(d.serverSettings));
    add(dynamic_cast<const PendingNeighbour *>(d.webFetches));
    add(dynamic_cast<const PendingNeighbour *>(n.visitorCommands));
    add(dynamic_cast<const PendingNeighbour *>(n.invitation));
    add(dynamic_cast<const PendingNeighbour *>(n.chatStarter));
    add(dynamic_cast<const PendingNeighbour *>(n.preferences));
    // Reached through their own registries, not through this window's wiring.
    add(ChatWindows::Pending());
    add(SuggestedCanned::Pending());
    names.sort();
    return names;
}

MainWindow::~MainWindow()
{
    // A chat window left open must not reach this window any more; its close handling finds no
    // neighbours and sends nothing.
    WindowChats::SetNeighbours({});
    if (WindowChats *chatWindow = WindowChats::Instance())
        chatWindow->close();
    if (ChatWindows::Source() == &WindowChats::ThePort())
        ChatWindows::SetSource(nullptr);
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
    MenuBar = new MainMenuBar(this);
    setMenuBar(MenuBar);
    setWindowTitle(QStringLiteral("Brelvo Client"));
    modGlobals::KeepOnScreen(this);
    setObjectName(QStringLiteral("MainWindow"));

    const QList<QMenu *> menus = MenuBar->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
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
    ToolbarMain = new toolMain(this);
    addToolBar(Qt::TopToolBarArea, ToolbarMain);
    connect(ToolbarMain, &toolMain::ItemClicked, this, &MainWindow::ToolbarMain_Action);

    CreatePanes();

    RemoveTimer.setInterval(2000);
    WaitingTimer.setInterval(500);
    PasswordChangeTimer.setInterval(1000);
    PasswordChangeTimer.setSingleShot(true);
    connect(&RemoveTimer, &QTimer::timeout, this, &MainWindow::RemoveTimer_Action);
    // Its first tick finds no leaving row and switches it off. The timers that wait for the
    // server stay off until the session switches them on.
    RemoveTimer.start();
}

void MainWindow::Event_Open()
{
    auto &globals = *modGlobals::Globals;
    if (!globals.AppStarted) {
        session->ShutdownTimer.stop();
        handshake->StartupTimer.stop();
        WaitingTimer.stop();
        handshake->TLSHelloTimer.stop();
        PasswordChangeTimer.stop();
        setWindowTitle(globals.AppName + QStringLiteral(" Client ") + clsGlobals::BuildNumber());
        // The visit-detail pane starts hidden at every start, whatever the settings hold.
        globals.VisitDetailVisible = false;
        globals.AppStarted = true;
    }
    Chats->Event_Open();
    sleeping = std::make_unique<Sleeping>(*session);
    MonitorSleep = new SleepWatcher(sleeping.get(), globals.AppName, this);
    if (MonitorSleep->Valid())
        MonitorSleep->SetCallEvents(true);
}

void MainWindow::MakeHtmlViewsSoon()
{
    if (HTMLVisitDetail->Made() && HTMLChatsList->Made())
        return;
    QTimer::singleShot(0, this, [this] {
        // A window closing has no use for them, and WebEngine starting while the program ends
        // only delays its exit.
        if (m_shutDown)
            return;
        // The view on show first.
        if (modGlobals::Globals->FocusOnChats) {
            HTMLChatsList->View();
            HTMLVisitDetail->View();
        } else {
            HTMLVisitDetail->View();
            HTMLChatsList->View();
        }
    });
}

void MainWindow::RemoveTimer_Action()
{
    // No row is leaving the grid yet.
    RemoveTimer.stop();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first connect starts once the window is up.
    if (!opened) {
        opened = true;
        session->EnableStartTimer();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    ShutDown();
    event->accept();
}

bool MainWindow::TCPSend(const QString &command)
{
    if (m_commandSink)
        return m_commandSink(command);
    return session->TCPSend(command);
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
    auto *sheet = new WindowChangePassword([this](const QString &c) { TCPSend(c); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

QAction *MainWindow::MenuItem(const QString &name) const
{
    return MenuBar->Item(name);
}

QAction *MainWindow::ToolButton(const QString &name) const
{
    return modGlobals::ButtonName(ToolbarMain, name);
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
    lblMessage->clear();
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
    for (ListBox *list : {ListVisitors, ListSites, ListChats, ListOperators})
        list->DeleteAllRows();
    MakeHtmlViewsSoon();
}

void MainWindow::SetOperatorsCaption(const QString &text)
{
    lblOperators->setText(text);
}

void MainWindow::SetConnectionStatus(const QString &text)
{
    lblStatus->setText(text);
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
    // Nothing is asked and no flag of the chats changes; the callers disconnect or refresh.
    const QStringList commands =
        modGlobals::ChattingVisitors->CloseAllCommands(close, modGlobals::Globals->MyConnection);
    for (const QString &command : commands)
        TCPSend(command);
    modGlobals::ChattingVisitors->RemoveAllFinished();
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
