#pragma once
// The client's side of the opening exchange: the hello watchdog, the server version test and the
// replies to "@HELLO", the session values of "@SESSION" with the login line, the replies to
// "@CONNECTED" and "@SITES", and the start-up timer that completes the login. The dispatcher
// routes the handshake words here; every reply goes out through the session's send routine.
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "session/dispatchports.h"

class ServerDispatcher;
class ServerSession;

class Handshake : public HandshakeSteps
{
public:
    struct Timings
    {
        // From "@TLSHELLO" until "@HELLO".
        int helloWatchdogMs = 2000;
        int startupPeriodMs = 1000;
        // From the moment the socket connects until "@HELLO", and again from each later step
        // (the accepted hello, the login line) until the next: a peer that accepts and never
        // speaks, or stops after any step short of "@CONNECTED", ends the same way as one that
        // stops after "@TLSHELLO".
        int connectWatchdogMs = 15000;
    };

    // Drives the session through the dispatcher and registers itself there.
    Handshake(ServerSession &session, ServerDispatcher &dispatcher);
    Handshake(SessionControl &control, ServerDispatcher &dispatcher);
    ~Handshake() override;
    Handshake(const Handshake &) = delete;
    Handshake &operator=(const Handshake &) = delete;

    void SetTimings(const Timings &timings);

    // HandshakeSteps
    void SocketConnected() override;
    void TLSHello() override;
    void Hello(const QString &data) override;
    void UpdateSessionInfo(const QString &data) override;
    void Connected() override;
    void GetSites(const QString &data) override;
    bool Refused() const override { return refused; }
    void SessionEnded() override;

    void SendLogin();
    // Called each time the login line has been handed to the socket; the window leaves its slow
    // start-up work until then.
    void SetLoginSent(std::function<void()> sent) { loginSent = std::move(sent); }
    void TLSHelloTimer_Action();
    void StartupTimer_Action();

    // The build that "@HELLO" names: the field after the first TAB (the whole data without one).
    static QString BuildFromHello(const QString &data);
    // The number before the build's first "."; 0 when the build does not begin with a digit.
    static qint64 MajorVersion(const QString &build);
    // The login line for the current settings.
    static QString LoginLine();

    // The server's build, from "@HELLO" and again from "@SESSION".
    QString ServerBuild;
    QTimer TLSHelloTimer;
    QTimer StartupTimer;

private:
    void Init();
    void Send(const QString &command);
    // The next step of the opening must come within the watchdog's time.
    void ArmWatchdog(int ms);
    void ShowMessage(const QString &message, const QString &explanation, std::function<void()> then);

    Timings m_timings;
    std::unique_ptr<SessionControl> ownControl;
    SessionControl &m_control;
    ServerDispatcher &m_dispatcher;
    bool refused = false;
    // From "@CONNECTED" until the session ends: the watchdog no longer runs.
    bool loggedIn = false;
    // "Connected To …" as the accepted hello names the server, shown once the login is accepted.
    QString connectedStatus;
    std::function<void()> loginSent;
    // Replaced when a session ends, so that a reply arriving later knows its session is gone.
    std::shared_ptr<int> sessionToken = std::make_shared<int>(0);
};
