#include "session/serversession.h"

#include <QSslConfiguration>
#include <exception>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "core/debugnotes.h"
#include "core/textchars.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/unsentdrafts.h"
#include "model/visitors.h"
#include "session/certificatepins.h"
#include "session/socketerrors.h"

namespace {
clsGlobals &G()
{
    return *modGlobals::Globals;
}

const QString kFailedToConnect = QStringLiteral("Failed To Connect");
const QString kNotConnected = QStringLiteral("Not Connected");
// The pump reads the socket in pieces of this size.
constexpr qsizetype kReadPiece = 256 * 1024;
// A plain connection's socket keeps this much for the pump; the rest is read straight from the
// system (ServerSession::ReadWaiting), at most kDirectPerTurn before the event loop has its turn.
constexpr qsizetype kPlainReadAhead = 16 * 1024;
constexpr qint64 kDirectPerTurn = 4 * 1024 * 1024;
} // namespace

ServerSession::ServerSession(QObject *parent)
    : QObject(parent)
{
    for (QTimer *t : {&StartTimer, &ShutdownTimer, &TCPGetTimer, &connectLimit})
        t->setSingleShot(true);
    SetTimings(Timings{});

    errorReporter = [](const QString &what) { DebugNotes::Record(what); };

    connect(&StartTimer, &QTimer::timeout, this, &ServerSession::StartTimer_Action);
    connect(&ShutdownTimer, &QTimer::timeout, this, &ServerSession::ShutdownTimer_Action);
    connect(&TCPGetTimer, &QTimer::timeout, this, &ServerSession::TCPGetTimer_Action);
    connect(&connectLimit, &QTimer::timeout, this, [this] {
        if (attempt.active)
            AttemptFailed(QStringLiteral("Unable to connect to ") + attempt.addressText +
                          QStringLiteral("Timeout"));
    });

    connect(&TCP, &QAbstractSocket::connected, this, &ServerSession::TCP_Connected);
    // A TLS connection counts only once its handshake has verified the server.
    connect(&TCPSSL, &QSslSocket::encrypted, this, &ServerSession::TCPSSL_Connected);
    connect(&TCPSSL, &QSslSocket::sslErrors, this, &ServerSession::SslErrors);
    for (QSslSocket *s : {&TCP, &TCPSSL}) {
        // The socket's own buffer, which the pump copies out of, is bounded: left unbounded it
        // takes whatever has arrived, a block of megabytes in fresh memory for every read of a large
        // frame, each page faulted in on its first write. The rest waits in the system's buffer. A
        // plain connection's pump reads that straight into its own block (ReadWaiting), so the
        // socket's buffer stays at the small block it keeps between reads; a TLS connection's
        // holds a read piece of decrypted text.
        s->setReadBufferSize(s == &TCP ? kPlainReadAhead : kReadPiece);
        connect(s, &QIODevice::readyRead, this, [this, s] { DataAvailable(s); });
        connect(s, &QAbstractSocket::errorOccurred, this,
                [this, s](QAbstractSocket::SocketError e) { SocketError(s, e); });
    }
    // A large frame whose handler can take it as it arrives is handed over in parts.
    receiver.SetStreamOpener([this](QStringView start) -> std::unique_ptr<FrameStream> {
        return frameHandler ? frameHandler->StreamFrame(start) : nullptr;
    });
}

ServerSession::~ServerSession()
{
    // Nothing may call back into a half-destroyed session.
    disconnect(&TCP, nullptr, this, nullptr);
    disconnect(&TCPSSL, nullptr, this, nullptr);
    TCP.abort();
    TCPSSL.abort();
}

void ServerSession::SetTimings(const Timings &t)
{
    timings = t;
    StartTimer.setInterval(t.startPeriodMs);
    ShutdownTimer.setInterval(t.shutdownPeriodMs);
    TCPGetTimer.setInterval(t.pumpDelayMs);
    receiver.SetLimit(t.maxFrameBytes);
}

void ServerSession::SetErrorReporter(std::function<void(const QString &)> reporter)
{
    errorReporter = std::move(reporter);
}

// ---------------------------------------------------------------- connecting

void ServerSession::EnableStartTimer(int delayMs)
{
    StartTimer.start(delayMs >= 0 ? delayMs : timings.startPeriodMs);
}

void ServerSession::EnableShutdownTimer()
{
    ShutdownTimer.start(timings.shutdownPeriodMs);
}

int ServerSession::ReconnectDelayMs(int losses) const
{
    qint64 delay = timings.reconnectFirstMs;
    for (int i = 1; i < losses && delay < timings.reconnectCapMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, timings.reconnectCapMs));
}

bool ServerSession::NeedsLogin() const
{
    const clsGlobals &g = G();
    return g.ServerName.isEmpty() || g.ServerUserName.isEmpty() || g.ServerPassword.isEmpty() ||
           g.AlwaysAskForPassword || !g.AutoLogin;
}

void ServerSession::AskLogin(std::function<void(bool)> then)
{
    phase = Phase::AwaitingLogin;
    if (!m_ports.login) {
        then(false);
        return;
    }
    m_ports.login->AskLogin([this, then = std::move(then)](bool accepted) {
        lastLoginCancelled = !accepted;
        connectingByItself = false;
        then(accepted);
    });
}

void ServerSession::StartTimer_Action()
{
    StartTimer.stop();
    // A connect sequence is already under way (the timer was armed twice); it ends on its own.
    if (phase != Phase::Idle)
        return;
    if (m_ports.shell) {
        m_ports.shell->ShowMainWindow();
        m_ports.shell->SizeWindow();
    }
    connectingByItself = !NeedsLogin();
    if (connectingByItself) {
        BeginConnecting();
        return;
    }
    // Only this dialog's own answer counts, never a cancel flag left behind by another dialog.
    AskLogin([this](bool accepted) {
        if (!accepted) {
            phase = Phase::Idle;
            if (m_ports.shell)
                m_ports.shell->CloseMainWindow();
            return;
        }
        BeginConnecting();
    });
}

void ServerSession::BeginConnecting()
{
    TCPInitialConnecting = true;
    ConnectAttempt();
}

void ServerSession::ConnectAttempt()
{
    phase = Phase::Connecting;
    opening = true;
    ServerConnect([this](bool ok) {
        if (ok) {
            phase = Phase::Idle;
            return;
        }
        AskLogin([this](bool accepted) {
            if (accepted) {
                ConnectAttempt();
                return;
            }
            phase = Phase::Idle;
            EnableShutdownTimer();
        });
    });
}

void ServerSession::ShutdownTimer_Action()
{
    ShutdownTimer.stop();
    if (m_ports.shell)
        m_ports.shell->CloseMainWindow();
}

QSslSocket *ServerSession::ChosenSocket()
{
    return G().ServerUseSSL ? &TCPSSL : &TCP;
}

const QSslSocket *ServerSession::ChosenSocket() const
{
    return G().ServerUseSSL ? &TCPSSL : &TCP;
}

bool ServerSession::IsConnected() const
{
    const QSslSocket *s = ChosenSocket();
    if (s->state() != QAbstractSocket::ConnectedState)
        return false;
    return s == &TCP || s->isEncrypted();
}

bool ServerSession::ReceivePending() const
{
    if (!frames.isEmpty() || receiver.PendingSize() > 0)
        return true;
    const QSslSocket *s = ChosenSocket();
    return s->bytesAvailable() > 0 || s->encryptedBytesAvailable() > 0;
}

void ServerSession::ServerConnect(std::function<void(bool)> done)
{
    clsGlobals &g = G();
    TCPDisconnecting = false;
    // Bytes left over from an earlier connection must never be read as part of this one.
    receiver.Clear();
    frames.clear();

    if (g.ServerName.isEmpty()) {
        done(false);
        return;
    }

    const QString eol2 = modGlobals::EOL + modGlobals::EOL;
    const bool tls = g.ServerUseSSL;
    const int port = tls ? g.ServerPortSSL : g.ServerPort;
    QSslSocket *socket = tls ? &TCPSSL : &TCP;

    attempt = Attempt{};
    attempt.socket = socket;
    attempt.server = g.ServerName;
    attempt.port = port;
    attempt.addressText = tls ? g.AppName + QStringLiteral(" On ") + g.ServerName + QLatin1Char(':') +
                                    QString::number(port) + eol2
                              : g.ServerName + QLatin1Char(':') + QString::number(port) + eol2;
    attempt.done = std::move(done);

    if (port < 1 || port > 65535) {
        // A socket would take the number modulo 65536; tell the operator instead.
        ShowMessage(QStringLiteral("Unable to connect to ") + attempt.addressText + TCPErrorDesc(107),
                    kFailedToConnect, [this] { FinishAttempt(false); });
        return;
    }

    try {
        // A session still standing (on either socket) is taken down before the new connect.
        if (sessionSocket || IsConnected())
            ServerDisconnect();
        socket->abort();
        attempt.active = true;
        connectLimit.start(timings.connectLimitMs);
        if (tls) {
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setProtocol(QSsl::TlsV1_2OrLater);
            conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
            socket->setSslConfiguration(conf);
            socket->connectToHostEncrypted(g.ServerName, quint16(port));
        } else {
            socket->connectToHost(g.ServerName, quint16(port));
        }
    } catch (const std::exception &e) {
        AttemptFailed(QStringLiteral("Could Not Connect To ") + g.ServerName + modGlobals::EOL +
                      QString::fromLocal8Bit(e.what()));
    }
}

void ServerSession::TCP_Connected()
{
    SocketConnected(&TCP, QStringLiteral("---Connected"));
}

void ServerSession::TCPSSL_Connected()
{
    SocketConnected(&TCPSSL, QStringLiteral("--- SSL Connected"));
}

void ServerSession::SocketConnected(QSslSocket *socket, const QString &logRow)
{
    if (!attempt.active || attempt.socket != socket)
        return;
    G().ServerConnected = true;
    LogRow(logRow, false);
    AttemptSucceeded();
}

void ServerSession::SslErrors(const QList<QSslError> &errors)
{
    if (!attempt.active || attempt.socket != &TCPSSL)
        return;
    const QSslCertificate certificate = TCPSSL.peerCertificate();
    const QString fingerprint = certificate.isNull() ? QString() : CertificatePins::Fingerprint(certificate);
    const CertificatePins::Trust trust =
        CertificatePins::TrustFor(G().TrustedCertificates, attempt.server, attempt.port);
    NoteNotPins(trust.notPins);
    const QString &pinned = trust.fingerprint;
    bool outOfDate = false;
    for (const QSslError &e : errors)
        if (e.error() == QSslError::CertificateExpired || e.error() == QSslError::CertificateNotYetValid)
            outOfDate = true;
    // A pin trusts the certificate, not its dates: an expired one is refused like any other.
    if (!outOfDate && !fingerprint.isEmpty() && !pinned.isEmpty() &&
        pinned.compare(fingerprint, Qt::CaseInsensitive) == 0) {
        // The operator trusts exactly this certificate for this server.
        TCPSSL.ignoreSslErrors(errors);
        return;
    }
    attempt.certificateFingerprint = fingerprint;
    attempt.certificateTrustedBefore = pinned;
    attempt.certificateTrustedForHost = trust.ofHost;
    attempt.certificateOutOfDate = outOfDate;
    for (const QSslError &e : errors)
        attempt.certificateErrors.append(e.errorString());
    // The socket now fails its handshake and reports SslHandshakeFailedError.
}

void ServerSession::NoteNotPins(const QStringList &names)
{
    for (const QString &name : names) {
        if (notPinsNoted.contains(name))
            continue;
        notPinsNoted.insert(name);
        DebugNotes::Record(QStringLiteral("The trusted certificate entry for ") + name +
                           QStringLiteral(" is no SHA-256 fingerprint: it trusts no certificate, and the "
                                          "settings keep it as it stands"));
    }
}

void ServerSession::AttemptSucceeded()
{
    sessionSocket = attempt.socket;
    ConfigureSessionSocket(sessionSocket);
    if (frameHandler)
        frameHandler->SessionStarted();
    FinishAttempt(true);
}

void ServerSession::AttemptFailed(const QString &message)
{
    if (!attempt.certificateFingerprint.isEmpty()) {
        AttemptFailedCertificate(message);
        return;
    }
    AbortAttempt();
    ShowMessage(message, kFailedToConnect, [this] { FinishAttempt(false); });
}

void ServerSession::AttemptFailedCertificate(const QString &message)
{
    const QString server = attempt.server;
    const int port = attempt.port;
    const QString fingerprint = attempt.certificateFingerprint;
    const QString trustedBefore = attempt.certificateTrustedBefore;
    const QString reasons = attempt.certificateErrors.join(modGlobals::EOL);
    const QString unable = QStringLiteral("Unable to connect to ") + attempt.addressText;
    const QString refusal = reasons.isEmpty() ? message : unable + reasons;
    QString question = refusal;
    if (!trustedBefore.isEmpty()) {
        // Not a server met for the first time: one the operator trusted shows another certificate.
        // A pin an older settings file holds for the whole host does not say at which of the
        // host's servers it was trusted: this one's certificate may never have changed.
        question =
            unable + (attempt.certificateTrustedForHost
                          ? QStringLiteral("The certificate of this server differs from the one trusted "
                                           "for this host. The host may have other servers with "
                                           "certificates of their own, or someone may be intercepting "
                                           "the connection.")
                          : QStringLiteral("The certificate of this server has changed since it was "
                                           "trusted. This could mean that someone is intercepting the "
                                           "connection."));
        if (!reasons.isEmpty())
            question += modGlobals::EOL + modGlobals::EOL + reasons;
    }
    const bool outOfDate = attempt.certificateOutOfDate;
    AbortAttempt();
    if (outOfDate) {
        // Trusting would not make it valid: the operator is told why and nothing is offered.
        ShowMessage(refusal, kFailedToConnect, [this] { FinishAttempt(false); });
        return;
    }
    if (!m_ports.shell) {
        FinishAttempt(false);
        return;
    }
    auto answered = [this, server, port, fingerprint](bool trust) {
        if (trust) {
            clsGlobals &g = G();
            // Only this server's pin: the host's other servers keep theirs.
            g.TrustedCertificates =
                CertificatePins::WithPin(g.TrustedCertificates, server, port, fingerprint);
            g.SaveSettings();
        }
        // Trusting is not connecting: the next attempt goes through the login dialog as always.
        FinishAttempt(false);
    };
    m_ports.shell->AskTrustCertificate(question, fingerprint, trustedBefore, connectingByItself,
                                       std::move(answered));
}

void ServerSession::AbortAttempt()
{
    connectLimit.stop();
    attempt.active = false;
    if (attempt.socket)
        attempt.socket->abort();
}

void ServerSession::FinishAttempt(bool ok)
{
    connectLimit.stop();
    attempt.active = false;
    auto done = std::move(attempt.done);
    attempt.done = nullptr;
    if (done)
        done(ok);
}

QString ServerSession::ErrorText(QSslSocket *socket, QAbstractSocket::SocketError error) const
{
    const int code = SocketErrors::CodeFor(error);
    return code >= 0 ? TCPErrorDesc(code) : socket->errorString();
}

QString ServerSession::TCPErrorDesc(int code) const
{
    return SocketErrors::Describe(code, G().ServerName);
}

// ---------------------------------------------------------------- socket errors

void ServerSession::SocketError(QSslSocket *socket, QAbstractSocket::SocketError error)
{
    if (attempt.active) {
        // The attempt reports its own failures; errors of the other socket mean nothing now.
        if (socket == attempt.socket)
            AttemptFailed(QStringLiteral("Unable to connect to ") + attempt.addressText +
                          ErrorText(socket, error));
        return;
    }
    // Only the socket that carries the session speaks for it; late events of a closed one do not.
    if (socket != sessionSocket)
        return;

    clsGlobals &g = G();
    const int code = SocketErrors::CodeFor(error);
    const QString text = ErrorText(socket, error);

    if (code == 102) {
        // What the server sent before it closed may still wait in the socket's buffer for the pump:
        // it is handled first, so a last message or chat line does not go with the connection.
        if (!TCPDisconnecting)
            ServerGetData();
        if (socket == sessionSocket)
            ConnectionLost(text);
        return;
    }

    const QString message = QStringLiteral("Connection Error With ") + g.AppName +
                            QStringLiteral(" Server On ") + g.ServerName + modGlobals::EOL + modGlobals::EOL +
                            text;
    EndSession(Ending::ConnectionLost);
    g.AutoLogin = false;
    ShowMessage(message, kNotConnected, [this] { EnableStartTimer(); });
}

// The connection is gone (closed, reset, unanswered probes, or ended here for a frame it cannot take):
// silent reconnects, and the operator is told only after the fourth loss in a row.
void ServerSession::ConnectionLost(const QString &text)
{
    clsGlobals &g = G();
    if (TCPDisconnecting)
        return;
    const bool tell = g.ServerConnectedAttempts > 2;
    g.AutoLogin = !tell;
    g.ServerConnectedAttempts += 1;
    const int losses = g.ServerConnectedAttempts;
    EndSession(Ending::ConnectionLost);
    if (!tell) {
        EnableStartTimer(ReconnectDelayMs(losses));
        return;
    }
    ShowMessage(QStringLiteral("Lost Connection With ") + g.AppName + QStringLiteral(" Server") +
                    modGlobals::EOL + modGlobals::EOL + text,
                kNotConnected, [this] { EnableStartTimer(); });
}

void ServerSession::ConfigureSessionSocket(QSslSocket *socket)
{
    // Commands are small and often go out two at a time: without this the second one waits for the
    // server's delayed acknowledgement of the first.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A peer that vanished without closing (a dead network, a machine switched off) is noticed
    // within the times of Timings. Keep-alive alone is not enough: it never probes while something
    // sent waits for its acknowledgement, and then only the system's retransmission limit (about a
    // quarter of an hour by default) ends the connection; the user timeout bounds that wait. The
    // options are set on the connection's own descriptor, which for TLS is the encrypted socket's
    // underlying one.
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0) {
        DebugNotes::Record(
            QStringLiteral("The connection has no descriptor; a silent server is not noticed."));
        return;
    }
    const int on = 1;
    const int idle = timings.keepAliveIdleS, interval = timings.keepAliveIntervalS;
    const int probes = timings.keepAliveProbes;
    const unsigned int limit = unsigned(std::max(timings.unacknowledgedLimitMs, 0));
    if (::setsockopt(int(fd), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
        ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0 ||
        ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) != 0 ||
        ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, sizeof limit) != 0)
        DebugNotes::Record(QStringLiteral("The connection's keep-alive times could not be set."));
}

void ServerSession::SessionEstablished()
{
    TCPInitialConnecting = false;
    clsGlobals &g = G();
    // Kept until the session ends: should it end for a frame it cannot take, it was no successful
    // connect after all (FrameRefused). A second "@CONNECTED" does not wipe what the first kept.
    if (lossesBeforeSession < 0)
        lossesBeforeSession = g.ServerConnectedAttempts;
    // Only a session that got this far counts as a successful connect.
    g.ServerConnectedAttempts = 0;
}

// ---------------------------------------------------------------- sending

bool ServerSession::TCPSend(const QString &command)
{
    clsGlobals &g = G();
    bool nulRemoved = false;
    const QByteArray wire = Framing::EncodeCommand(command, g.ServerBase64, &nulRemoved);

    if (nulRemoved)
        DebugNotes::Record(QStringLiteral("A NUL character was removed from a command before sending: ") +
                           Framing::MaskForDebug(QString(command).remove(QChar(0))));
    if (g.DebugMode && m_ports.log) {
        QString row = Framing::MaskForDebug(QString(command).remove(QChar(0)));
        if (nulRemoved)
            row += QStringLiteral("   [NUL removed]");
        m_ports.log->ShowLog();
        m_ports.log->AddSentRow(row, true);
    }

    if (!IsConnected())
        return false;
    QSslSocket *socket = ChosenSocket();
    const qint64 written = socket->write(wire);
    socket->flush();
    return written == wire.size();
}

// ---------------------------------------------------------------- receiving

void ServerSession::DataAvailable(QSslSocket *socket)
{
    // Inside a frame nothing is gained by waiting: the rest is read as soon as it comes, so a large
    // frame is decoded while it arrives rather than in steps of the pump's delay. The same holds
    // for the start of a burst that already fills the socket's buffer: the wait would only gather
    // more of what is read in pieces anyway, nor for bytes that end inside a frame: its rest is on
    // its way (a server that writes a long frame after a short one sends the short one and the
    // long one's start together). Small commands that came whole still wait, and go together, but
    // not while the session opens: each step of the login is one command the server waits to have
    // answered before it sends the next, so a wait there is only added to the login.
    constexpr qint64 kBurst = 64 * 1024;
    const bool pending = opening || receiver.PendingSize() > 0 ||
                         socket->bytesAvailable() + SystemHolds(socket) >= kBurst || EndsInsideAFrame(socket);
    const int delay = pending ? 0 : timings.pumpDelayMs;
    if (!TCPGetTimer.isActive() || (delay == 0 && TCPGetTimer.remainingTime() > 0))
        TCPGetTimer.start(delay);
}

// Whether the bytes the socket holds stop before their frame's end (the NUL that ends every frame).
bool ServerSession::EndsInsideAFrame(QSslSocket *socket)
{
    const qint64 held = socket->bytesAvailable();
    if (held <= 0)
        return false;
    // Only the last byte matters; the socket's buffer is at most one read piece.
    const QByteArray bytes = socket->peek(held);
    return !bytes.isEmpty() && bytes.back() != '\0';
}

void ServerSession::TCPGetTimer_Action()
{
    TCPGetTimer.stop();
    ServerGetData();
}

void ServerSession::ServerGetData()
{
    QSslSocket *socket = ChosenSocket();
    bool readAny = false;
    const qsizetype queuedBefore = frames.size();
    qint64 direct = 0;
    try {
        if (readBuffer.size() != kReadPiece)
            readBuffer.resize(kReadPiece);
        while (true) {
            qint64 got = socket->read(readBuffer.data(), readBuffer.size());
            // Frames that are whole are handled before more is read: a large one behind them can
            // then be decoded as it arrives.
            if (got <= 0 && frames.size() == queuedBefore && !dispatching && direct < kDirectPerTurn) {
                got = ReadWaiting(socket);
                direct += std::max<qint64>(got, 0);
            }
            if (got <= 0)
                break;
            readAny = true;
            receiver.Feed(QByteArrayView(readBuffer.constData(), got), frames, !dispatching,
                          G().ServerBase64);
            if (receiver.PendingBeyondLimit() || receiver.PendingOutOfMemory())
                break;
        }
    } catch (const std::bad_alloc &) {
        // Not even the read went through: the session cannot go on.
        FrameRefused(Refusal::NoMemoryToRead);
        return;
    }
    if (!readAny && frames.isEmpty())
        return;

    // What follows a frame that cannot be taken belongs to a session that is ending. A frame that
    // ended within the last read is measured whole: its wire bytes, and its text when it was decoded
    // as it arrived (the text of one kept as wire bytes is measured once it is decoded).
    qsizetype refusedAt = -1;
    for (qsizetype i = queuedBefore; i < frames.size() && refusedAt < 0; ++i) {
        if (receiver.BeyondLimit(frames[i]))
            refusedAt = i;
    }
    if (refusedAt >= 0)
        frames.resize(refusedAt);
    if (refusedAt >= 0 || receiver.PendingBeyondLimit() || receiver.PendingOutOfMemory()) {
        FrameRefused(refusedAt < 0 && receiver.PendingOutOfMemory() ? Refusal::NoMemoryToRead
                                                                    : Refusal::BeyondLimit);
        return;
    }
    DrainFrames();
    if (socket->bytesAvailable() > 0 || SystemHolds(socket) > 0) {
        // Bytes that came while the batch was handled are read at once.
        if (!TCPGetTimer.isActive() || TCPGetTimer.remainingTime() > 0)
            TCPGetTimer.start(0);
    }
}

// Once the socket's own buffer is empty, what the system holds for a plain connection is read
// straight into the pump's block: a frame of megabytes then comes in one go instead of a trip
// through the event loop, a copy and a freshly made buffer for every piece. Only bytes the system
// says are there are read, so an end or an error of the connection stays for the socket to see.
qint64 ServerSession::ReadWaiting(QSslSocket *socket)
{
    const qint64 waiting = SystemHolds(socket);
    if (waiting <= 0)
        return 0;
    const ssize_t got = ::recv(int(socket->socketDescriptor()), readBuffer.data(),
                               size_t(std::min<qint64>(waiting, readBuffer.size())), MSG_DONTWAIT);
    return got > 0 ? qint64(got) : 0;
}

// The bytes of a plain connection that the system holds beyond the socket's buffer. A TLS
// connection's bytes are never read past its socket.
qint64 ServerSession::SystemHolds(QSslSocket *socket) const
{
    if (socket != &TCP || socket->mode() != QSslSocket::UnencryptedMode ||
        socket->state() != QAbstractSocket::ConnectedState)
        return 0;
    const qintptr fd = socket->socketDescriptor();
    int waiting = 0;
    if (fd < 0 || ::ioctl(int(fd), FIONREAD, &waiting) != 0)
        return 0;
    return std::max(waiting, 0);
}

void ServerSession::FrameRefused(Refusal why)
{
    // The frames before it are handled as usual: nothing the server sent ahead of it is lost.
    receiver.Clear();
    DrainFrames();
    if (why == Refusal::NoMemoryToRead)
        DebugNotes::Record(QStringLiteral("The memory to read a command from the server could not be had; "
                                          "the session ends."));
    else if (why == Refusal::NoMemoryToHandle)
        DebugNotes::Record(QStringLiteral("The memory to handle a command from the server could not be had; "
                                          "the session ends."));
    else
        DebugNotes::Record(
            QStringLiteral("The server sent a command of more than %1 bytes, on the wire or as text; the "
                           "session ends.")
                .arg(timings.maxFrameBytes));
    if (sessionSocket != ChosenSocket()) {
        receiver.Clear();
        return;
    }
    // The next session will most likely meet the same frame (an opening list too large to take),
    // and every login makes the server send its whole lists again: so this session counts as a
    // failed connect, not as the successful one its "@CONNECTED" made it. The losses count on from
    // before it, each reconnect waits longer, and the fourth in a row is told to the operator, whose
    // login the next one then waits for.
    if (lossesBeforeSession >= 0)
        G().ServerConnectedAttempts = lossesBeforeSession;
    ConnectionLost(why == Refusal::BeyondLimit
                       ? QStringLiteral("The server sent a command larger than the client takes.")
                       : QStringLiteral("The memory to take a command from the server could not be had."));
}

void ServerSession::DrainFrames()
{
    // A handler that runs a nested event loop lets a newer tick in here: it only queues, and the
    // outer loop dispatches in arrival order.
    if (dispatching)
        return;
    dispatching = true;
    while (!frames.isEmpty()) {
        ReceivedFrame frame = frames.takeFirst();
        // A frame kept as wire bytes whose text could go beyond the limit is decoded here, with the
        // Base64 switch that the frames before it have settled, and measured.
        if (receiver.TextMayGoBeyond(frame)) {
            bool noMemory = false;
            try {
                receiver.DecodeKept(frame, G().ServerBase64);
                noMemory = FrameReceiver::OutOfMemory(frame);
            } catch (const std::bad_alloc &) {
                noMemory = true;
            }
            if (noMemory || receiver.BeyondLimit(frame)) {
                frames.clear();
                dispatching = false;
                FrameRefused(noMemory ? Refusal::NoMemoryToRead : Refusal::BeyondLimit);
                return;
            }
        }
        if (!frameHandler)
            continue;
        try {
            if (frame.stream)
                frame.stream->Finish(frame.text);
            else if (frame.decoded)
                frameHandler->ProcessDecodedFrame(std::move(frame.text));
            else
                frameHandler->ProcessServerData(frame.wire);
        } catch (const std::bad_alloc &) {
            // Memory the command needed, in its handler or in a list built apart for it, could not
            // be had: what it left half done cannot be trusted, and the frames behind it belong to
            // the same session. The session ends as for a frame whose own memory could not be had;
            // its note says it was the handling.
            frames.clear();
            dispatching = false;
            FrameRefused(Refusal::NoMemoryToHandle);
            return;
        } catch (const std::exception &e) {
            errorReporter(QStringLiteral("A server command failed: ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            errorReporter(QStringLiteral("A server command failed."));
        }
    }
    dispatching = false;
}

// ---------------------------------------------------------------- ending

void ServerSession::EndSession(Ending ending)
{
    clsGlobals &g = G();
    TCPDisconnecting = true;

    // An attempt in progress is abandoned with the session; its sequence ends here.
    if (attempt.active) {
        AbortAttempt();
        attempt.done = nullptr;
        phase = Phase::Idle;
    }
    sessionSocket = nullptr;
    lossesBeforeSession = -1;
    for (QSslSocket *s : {&TCPSSL, &TCP}) {
        if (s->state() != QAbstractSocket::UnconnectedState) {
            s->flush();
            s->disconnectFromHost();
        }
    }
    g.ServerBase64 = false;
    // The frames of a dead session must not reach the next one.
    TCPGetTimer.stop();
    receiver.Clear();
    frames.clear();

    // Before the chats go: what the operator typed in them.
    if (ending == Ending::ConnectionLost)
        UnsentDrafts::ConnectionLost(*modGlobals::ChattingVisitors);
    else
        UnsentDrafts::Forget();
    modGlobals::Sites = std::make_shared<clsSites>();
    modGlobals::Visitors = std::make_shared<clsVisitors>();
    modGlobals::ChattingVisitors = std::make_shared<clsChattingVisitors>();
    modGlobals::Operators = std::make_shared<clsOperators>();

    if (m_ports.chatWindow && m_ports.chatWindow->IsChatWindowOpen())
        m_ports.chatWindow->CloseChatWindow();
    if (m_ports.chatsList)
        m_ports.chatsList->UpdateChatsList();
    if (m_ports.chats)
        m_ports.chats->StopWaitingTimer();
    if (m_ports.shell)
        m_ports.shell->ClearSessionLists();
    g.ChatListVisible = false;
    g.ServerConnected = false;
    g.CurrentSite.reset();
    if (m_ports.shell) {
        m_ports.shell->SetOperatorsCaption(QStringLiteral("Operators"));
        m_ports.shell->SetConnectionStatus(QStringLiteral("Not Connected To ") + g.AppName);
    }
    LogRow(QStringLiteral("---Disconnected"), false);
    if (frameHandler)
        frameHandler->SessionEnded();
    TCPDisconnecting = false;
}

// ---------------------------------------------------------------- helpers

void ServerSession::LogRow(const QString &text, bool select)
{
    if (G().DebugMode && m_ports.log)
        m_ports.log->AddSentRow(text, select);
}

void ServerSession::ShowMessage(const QString &message, const QString &explanation,
                                std::function<void()> then)
{
    if (!m_ports.shell) {
        then();
        return;
    }
    m_ports.shell->DisplayServerMessage(message, explanation, std::move(then));
}
