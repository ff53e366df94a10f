#include "session/handshake.h"

#include <limits>

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/visitorarena.h"
#include "session/dispatcher.h"
#include "session/serversession.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

// The session as the handshake and the dispatcher see it.
class ServerSessionControl : public SessionControl
{
public:
    explicit ServerSessionControl(ServerSession &session)
        : s(session)
    {}
    bool TCPSend(const QString &command) override { return s.TCPSend(command); }
    void ServerDisconnect() override { s.ServerDisconnect(); }
    void EnableStartTimer() override { s.EnableStartTimer(); }
    void EnableShutdownTimer() override { s.EnableShutdownTimer(); }
    bool TCPInitialConnecting() const override { return s.TCPInitialConnecting; }
    void SessionEstablished() override { s.SessionEstablished(); }
    void OpeningDone() override { s.OpeningDone(); }
    SessionWindow *Shell() const override { return s.Ports().shell; }
    MainChatsList *ChatsList() const override { return s.Ports().chatsList; }
    ProtocolLog *Log() const override { return s.Ports().log; }

private:
    ServerSession &s;
};

// A field of the login line: the server splits the line at TAB, and CR, LF or NUL would end or cut
// it, so none of them may come from a setting.
QString LoginField(QString text)
{
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar(0))
            ch = QLatin1Char(' ');
    }
    return text;
}

int IntField(const QString &text)
{
    return int(qBound(qint64(std::numeric_limits<int>::min()), leadingInt(text),
                      qint64(std::numeric_limits<int>::max())));
}

} // namespace

Handshake::Handshake(ServerSession &session, ServerDispatcher &dispatcher)
    : ownControl(std::make_unique<ServerSessionControl>(session))
    , m_control(*ownControl)
    , m_dispatcher(dispatcher)
{
    Init();
}

Handshake::Handshake(SessionControl &control, ServerDispatcher &dispatcher)
    : m_control(control)
    , m_dispatcher(dispatcher)
{
    Init();
}

void Handshake::Init()
{
    m_dispatcher.SetSessionControl(&m_control);
    m_dispatcher.SetHandshake(this);
    TLSHelloTimer.setSingleShot(true);
    QObject::connect(&TLSHelloTimer, &QTimer::timeout, [this] { TLSHelloTimer_Action(); });
    QObject::connect(&StartupTimer, &QTimer::timeout, [this] { StartupTimer_Action(); });
    SetTimings(Timings{});
}

Handshake::~Handshake()
{
    m_dispatcher.SetHandshake(nullptr);
    if (m_dispatcher.Session() == &m_control)
        m_dispatcher.SetSessionControl(nullptr);
}

void Handshake::SetTimings(const Timings &timings)
{
    m_timings = timings;
    TLSHelloTimer.setInterval(timings.helloWatchdogMs);
    StartupTimer.setInterval(timings.startupPeriodMs);
}

void Handshake::Send(const QString &command)
{
    m_control.TCPSend(command);
}

void Handshake::ShowMessage(const QString &message, const QString &explanation, std::function<void()> then)
{
    if (SessionWindow *shell = m_control.Shell()) {
        shell->DisplayServerMessage(message, explanation, std::move(then));
        return;
    }
    if (then)
        then();
}

// ---------------------------------------------------------------- "@TLSHELLO" and the watchdog

void Handshake::ArmWatchdog(int ms)
{
    // A stray word of the opening in a session that stands must not end it.
    if (!loggedIn)
        TLSHelloTimer.start(ms);
}

void Handshake::SocketConnected()
{
    loggedIn = false;
    connectedStatus.clear();
    ArmWatchdog(m_timings.connectWatchdogMs);
}

void Handshake::TLSHello()
{
    ArmWatchdog(m_timings.helloWatchdogMs);
}

void Handshake::TLSHelloTimer_Action()
{
    TLSHelloTimer.stop();
    m_control.ServerDisconnect();
    clsGlobals &g = G();
    // The next connect asks for the login.
    g.AutoLogin = false;
    ShowMessage(QStringLiteral("The ") + g.AppName + QStringLiteral(" Server Is Not Running"), QString(),
                [this] { m_control.EnableStartTimer(); });
}

// ---------------------------------------------------------------- "@HELLO"

QString Handshake::BuildFromHello(const QString &data)
{
    const qsizetype tab = data.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return data;
    const QString rest = data.mid(tab + 1);
    const qsizetype next = rest.indexOf(QLatin1Char('\t'));
    return next < 0 ? rest : rest.left(next);
}

qint64 Handshake::MajorVersion(const QString &build)
{
    if (build.isEmpty() || !build.at(0).isDigit())
        return 0;
    const qsizetype dot = build.indexOf(QLatin1Char('.'));
    return leadingInt(dot < 0 ? QStringView(build) : QStringView(build).left(dot));
}

void Handshake::Hello(const QString &data)
{
    clsGlobals &g = G();
    ServerBuild = BuildFromHello(data);
    // Said only once the server has accepted the login: a server that stalls on the way must not
    // look connected over empty lists.
    connectedStatus = QStringLiteral("Connected To ") + g.AppName + QLatin1Char(' ') + ServerBuild;
    if (g.ServerUseSSL)
        connectedStatus += QStringLiteral(" (Secure)");

    if (MajorVersion(ServerBuild) < 18) {
        TLSHelloTimer.stop();
        // The session ends here: a "@SESSION" behind the refused hello must never draw the login
        // line out of the client, and a server that then drops the connection must not set off
        // silent reconnects (and more refusals) while the program is on its way out.
        m_control.ServerDisconnect();
        refused = true;
        const QString text = QStringLiteral("This version of the Client operates with ") + g.AppName +
                             QStringLiteral(" Server version 2018 or higher only.");
        auto quit = [this] { m_control.EnableShutdownTimer(); };
        // Without the main window's status (a headless session) the session's window says it.
        if (MainWindowStatus *status = m_dispatcher.Ports().status)
            status->ShowMessageBox(text, quit);
        else
            ShowMessage(text, QString(), quit);
        return;
    }
    ArmWatchdog(m_timings.connectWatchdogMs);
    Send(QStringLiteral("@NOENCRYPTION"));
    Send(QStringLiteral("@ENCODING:BASE64UTF8"));
}

// ---------------------------------------------------------------- "@SESSION" and the login line

void Handshake::UpdateSessionInfo(const QString &data)
{
    clsGlobals &g = G();
    const QStringList fields = data.split(QLatin1Char('\t'));
    bool shortLine = false;
    auto field = [&](int i) {
        if (i < fields.size())
            return fields.at(i);
        shortLine = true;
        return QString();
    };

    ServerBuild = field(1);
    g.WebChartsURL = field(9);
    g.ChatURL = field(10);
    g.MyConnection = IntField(field(12));
    g.SessionPassword = field(13);
    g.TicketingURL = field(14);
    g.Connected = true;

    if (ServerBuild.startsWith(QStringLiteral("18."))) {
        g.Server2018 = true;
        g.ChatURL = field(15);
        g.SettingsPortalURL = field(16);
        const QString mailServer = field(21);
        if (!mailServer.isEmpty()) {
            g.SMTPServer = mailServer;
            g.SMTPPort = IntField(field(22));
            g.SMTPUser = field(23);
            g.SMTPPassword = field(24);
        }
    }
    if (shortLine)
        DebugNotes::Record(
            QStringLiteral("The session values from the server had only %1 fields; the missing "
                           "ones were taken as empty.")
                .arg(fields.size()));
    SendLogin();
}

QString Handshake::LoginLine()
{
    const clsGlobals &g = G();
    const QStringList fields = {g.ServerAuthString,
                                g.MyName,
                                g.MyDepartment,
                                g.MySMS,
                                clsGlobals::BuildNumber(),
                                QString::number(g.MyStatus),
                                g.MyLanguage,
                                g.ServerUserName,
                                g.ServerPassword,
                                QStringLiteral("Mac")};
    QStringList clean;
    for (const QString &f : fields)
        clean.append(LoginField(f));
    return QStringLiteral("@LOGIN:") + clean.join(QLatin1Char('\t'));
}

void Handshake::SendLogin()
{
    // The server answers the login line with "@CONNECTED"; one that never does is not running.
    ArmWatchdog(m_timings.connectWatchdogMs);
    Send(LoginLine());
    if (loginSent)
        loginSent();
}

// ---------------------------------------------------------------- "@CONNECTED" and "@SITES"

void Handshake::Connected()
{
    clsGlobals &g = G();
    TLSHelloTimer.stop();
    loggedIn = true;
    if (SessionWindow *shell = m_control.Shell(); shell && !connectedStatus.isEmpty())
        shell->SetConnectionStatus(connectedStatus);
    if (MainWindowStatus *status = g.AutoInitialStatus > 0 ? m_dispatcher.Status() : nullptr)
        status->SetStatus(g.AutoInitialStatus, false);
    Send(QStringLiteral("@GETSITES"));
    // The sites' visitor lists follow: the first block for their visitors is made meanwhile.
    VisitorArena::MakeAhead();
    // From now on a reconnect skips the login dialog.
    g.AutoLogin = true;
    StartupTimer.start();
    m_control.SessionEstablished();
}

void Handshake::GetSites(const QString &data)
{
    for (const QString &key : data.split(QLatin1Char(';'))) {
        if (!key.isEmpty())
            Send(QStringLiteral("@GETSD:") + key);
    }
}

// ---------------------------------------------------------------- the start-up timer

void Handshake::StartupTimer_Action()
{
    if (G().Connected) {
        StartupTimer.stop();
        const std::weak_ptr<int> session = sessionToken;
        auto getEvents = [this, session] {
            // The replies may come after the session has ended; "@GET" belongs to that session only.
            if (!session.expired())
                Send(QStringLiteral("@GET"));
        };
        // Without web services the session goes on without the server's canned responses.
        if (WebFetches *web = m_dispatcher.Web())
            web->GetServerCannedResponses(std::move(getEvents));
        else
            getEvents();
    }
    if (G().FocusOnChats) {
        if (MainWindowStatus *status = m_dispatcher.Status())
            status->FocusChatsBoard();
    } else if (VisitorGridView *grid = m_dispatcher.VisitorGrid()) {
        grid->FocusVisitorGrid();
    }
}

void Handshake::SessionEnded()
{
    TLSHelloTimer.stop();
    StartupTimer.stop();
    refused = false;
    loggedIn = false;
    connectedStatus.clear();
    sessionToken = std::make_shared<int>(0);
}
