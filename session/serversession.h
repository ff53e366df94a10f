#pragma once
// The connection to the chat server: the two sockets (plain and TLS), connecting with its time
// limit and the login dialog loop, the send routine, the receive pump, socket errors, disconnecting
// and the silent reconnects. No widgets: the windows it drives are reached through SessionPorts,
// and every frame received goes to one FrameHandler (the dispatcher).
#include <QObject>
#include <QSet>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <functional>

#include "session/framing.h"
#include "session/sessionports.h"

class ServerSession : public QObject
{
    Q_OBJECT
public:
    // The waits of the session; tests shorten them.
    struct Timings
    {
        int startPeriodMs = 500;
        int shutdownPeriodMs = 1000;
        int connectLimitMs = 20000;
        int pumpDelayMs = 10;
        // Silent reconnects after lost connections wait first, then twice as long each time.
        int reconnectFirstMs = 500;
        int reconnectCapMs = 30000;
        // A server that falls silent without closing (the network gone, a NAT that forgot the
        // connection) counts as lost after about a minute: with nothing to send, probes after
        // keepAliveIdleS of silence, every keepAliveIntervalS; with something sent and not
        // acknowledged (where no probe goes out), once it has waited unacknowledgedLimitMs. The
        // limit also ends the probing: the loss is declared at the first probe past it.
        int keepAliveIdleS = 30;
        int keepAliveIntervalS = 10;
        int keepAliveProbes = 3;
        int unacknowledgedLimitMs = 60000;
        // A "@CV" of 100,000 visitors is about 200 MB on the wire when a name in it is not ASCII
        // (escaped, then Base64), and its text about 75 MB; a frame beyond this, on the wire or as
        // text (two bytes a character: an unescaped frame's text is one and a half to two times its
        // wire bytes), ends the session rather than the client's memory. A frame this large is
        // decoded as it arrives, so memory holds its text only.
        qsizetype maxFrameBytes = qsizetype(512) * 1024 * 1024;
    };

    explicit ServerSession(QObject *parent = nullptr);
    ~ServerSession() override;

    void SetPorts(const SessionPorts &ports) { m_ports = ports; }
    const SessionPorts &Ports() const { return m_ports; }
    void SetFrameHandler(FrameHandler *handler) { frameHandler = handler; }
    void SetTimings(const Timings &timings);
    const Timings &CurrentTimings() const { return timings; }
    // Where a failing frame handler is reported; the next frame still runs. By default the failure
    // is recorded in the debug notes.
    void SetErrorReporter(std::function<void(const QString &what)> reporter);

    // ---- Connecting
    // Arms the start timer: its next tick connects anew, silently or through the login dialog.
    void EnableStartTimer(int delayMs = -1);
    void EnableShutdownTimer();
    void StartTimer_Action();
    void ShutdownTimer_Action();
    // Opens the socket that clsGlobals::ServerUseSSL selects; done(true) once it is connected (for
    // TLS: once its handshake has verified the server), done(false) after the failure has been
    // shown to the operator and dismissed.
    void ServerConnect(std::function<void(bool connected)> done);
    // "@CONNECTED": the session counts as established from here on.
    void SessionEstablished();
    // "@STARTEVENTS" has gone out: from here on small commands wait for the pump and go together.
    void OpeningDone() { opening = false; }
    // True from a connect attempt until the opening lists are in; every step is answered at once.
    bool Opening() const { return opening; }

    // ---- Sending
    bool TCPSend(const QString &command);

    // ---- Errors and ending
    // The sockets' error events (the sockets raise them; tests may too).
    void TCP_Error(QAbstractSocket::SocketError error) { SocketError(&TCP, error); }
    void TCPSSL_Error(QAbstractSocket::SocketError error) { SocketError(&TCPSSL, error); }
    // Ends the session on purpose (the operator, the program or the server): nothing of it waits
    // for a later one.
    void ServerDisconnect() { EndSession(Ending::OnPurpose); }
    QString TCPErrorDesc(int code) const;

    // The socket that ServerUseSSL selects carries a session: connected, and for TLS verified.
    bool IsConnected() const;
    // Bytes received after the last complete frame (none while a large one is decoded as it
    // arrives).
    QByteArray PendingBytes() const { return receiver.Pending(); }
    // Received bytes not handed to the frame handler yet: in the socket, decrypted or not, in a
    // frame still arriving, or in frames waiting for the dispatcher.
    bool ReceivePending() const;
    // Delay before the silent reconnect after the given number of lost connections in a row.
    int ReconnectDelayMs(int losses) const;

    // True when the login dialog's last answer was Cancel (the program is ending).
    bool LastLoginCancelled() const { return lastLoginCancelled; }

    // True from the first connect attempt until "@CONNECTED".
    bool TCPInitialConnecting = false;
    // True while ServerDisconnect runs.
    bool TCPDisconnecting = false;

    QSslSocket TCP;
    QSslSocket TCPSSL;
    QTimer StartTimer;
    QTimer ShutdownTimer;
    QTimer TCPGetTimer;

private:
    enum class Phase { Idle, AwaitingLogin, Connecting };
    bool opening = false;
    // The attempt under way was begun by the program (a start or reconnect that skips the login
    // dialog), not by the operator's answer to it: what it asks comes while he may type elsewhere.
    bool connectingByItself = false;
    // A lost connection keeps the operator's unsent replies for the session after it.
    enum class Ending { OnPurpose, ConnectionLost };

    void EndSession(Ending ending);

    void TCP_Connected();
    void TCPSSL_Connected();
    void SocketConnected(QSslSocket *socket, const QString &logRow);
    void DataAvailable(QSslSocket *socket);
    void TCPGetTimer_Action();
    void ServerGetData();
    qint64 ReadWaiting(QSslSocket *socket);
    qint64 SystemHolds(QSslSocket *socket) const;
    static bool EndsInsideAFrame(QSslSocket *socket);
    void DrainFrames();
    // Why a frame ends its session: beyond the limit; memory to read it (its text) could not be had;
    // memory its handling needed could not be had.
    enum class Refusal { BeyondLimit, NoMemoryToRead, NoMemoryToHandle };
    // Ends the session for a frame that cannot be taken, once the frames before it have been
    // handled; the debug note says why. Such a session counts as a failed connect.
    void FrameRefused(Refusal why);
    void SocketError(QSslSocket *socket, QAbstractSocket::SocketError error);
    void ConnectionLost(const QString &reason);
    void ConfigureSessionSocket(QSslSocket *socket);
    void SslErrors(const QList<QSslError> &errors);

    bool NeedsLogin() const;
    void AskLogin(std::function<void(bool accepted)> then);
    void BeginConnecting();
    void ConnectAttempt();
    void AttemptSucceeded();
    void AttemptFailed(const QString &message);
    void AttemptFailedCertificate(const QString &message);
    // Tells the debug window of pin entries that are no pin, each name once.
    void NoteNotPins(const QStringList &names);
    void FinishAttempt(bool ok);
    void AbortAttempt();
    QSslSocket *ChosenSocket();
    const QSslSocket *ChosenSocket() const;
    void LogRow(const QString &text, bool select);
    void ShowMessage(const QString &message, const QString &explanation, std::function<void()> then);
    QString ErrorText(QSslSocket *socket, QAbstractSocket::SocketError error) const;

    Timings timings;
    SessionPorts m_ports;
    FrameHandler *frameHandler = nullptr;
    std::function<void(const QString &)> errorReporter;

    Phase phase = Phase::Idle;
    // The connect attempt in progress.
    struct Attempt
    {
        bool active = false;
        QSslSocket *socket = nullptr;
        QString addressText;
        QString server;
        int port = 0;
        std::function<void(bool)> done;
        // A certificate that failed verification in this attempt, with why.
        QString certificateFingerprint;
        QStringList certificateErrors;
        // The fingerprint this server was trusted by until this attempt presented another
        // certificate; empty when it was never trusted.
        QString certificateTrustedBefore;
        // That fingerprint is the pin of the server's host from an older settings file.
        bool certificateTrustedForHost = false;
        // The certificate is expired or not yet valid: nothing to offer trust for, pinned or not.
        bool certificateOutOfDate = false;
    } attempt;
    QTimer connectLimit;
    // The names of the pin entries already noted as no pin.
    QSet<QString> notPinsNoted;
    // The socket that carries the current session, null when none.
    QSslSocket *sessionSocket = nullptr;
    // The lost connections in a row before this session's first "@CONNECTED"; -1 until it came.
    int lossesBeforeSession = -1;

    FrameReceiver receiver;
    QList<ReceivedFrame> frames;
    // Every read goes through this one buffer: a large frame arrives as hundreds of reads.
    QByteArray readBuffer;
    bool dispatching = false;
    bool lastLoginCancelled = false;
};
