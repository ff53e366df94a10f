/*
 * Builds scripts as lists of steps and plays them to clients that connect on localhost. Each
 * accepted socket gets a record with its own script and position, and Run carries out steps until
 * one has to wait. Incoming frames, the end of a pause or the last piece of a split send start Run
 * again. Callbacks name a connection by its index, which stays valid because records are appended
 * and never removed. Separate helpers create certificates with the openssl tool.
 */
#include "support/fakeserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

#include "core/textescape.h"

// Like the other builder methods, this appends one step and returns the script itself so that
// calls can be chained. Fields the step's kind does not use keep their defaults.
FakeScript &FakeScript::Send(const QStringList &frames, int chunk, int gapMs)
{
    Step s;
    s.kind = Step::Kind::Send;
    s.frames = frames;
    s.chunk = chunk;
    s.gapMs = gapMs;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::SendRaw(const QByteArray &bytes)
{
    Step s;
    s.kind = Step::Kind::Raw;
    s.raw = bytes;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::Expect(const QString &prefix)
{
    Step s;
    s.kind = Step::Kind::Expect;
    s.prefix = prefix;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::Pause(int ms)
{
    Step s;
    s.kind = Step::Kind::Pause;
    s.ms = ms;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::Close()
{
    Step s;
    s.kind = Step::Kind::Close;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::Reset()
{
    Step s;
    s.kind = Step::Kind::Reset;
    steps.append(s);
    return *this;
}

FakeScript &FakeScript::Base64(bool on)
{
    Step s;
    s.kind = Step::Kind::Base64;
    s.on = on;
    steps.append(s);
    return *this;
}

FakeScript FakeScript::Opening()
{
    // There is no Expect among these steps, so all three commands go out as soon as the connection
    // is accepted.
    FakeScript s;
    s.Send(QStringLiteral("@TLSHELLO"))
        .Send(QStringLiteral("@HELLO:0\t18.0.5"))
        .Send(QStringLiteral("@CONNECTED"));
    return s;
}

FakeScript FakeScript::FullLogin(const QStringList &siteKeys, const QString &build, int myConnection)
{
    // Session values: build in field 1, web address in 9, connection number in 12, no mail host.
    QStringList session(25);
    // The list starts as 25 empty strings, so the join below always writes 24 tabs and each unset
    // value still holds its place.
    session[1] = build;
    session[9] = QStringLiteral("http://127.0.0.1/");
    session[12] = QString::number(myConnection);
    FakeScript s;
    // The order matters around Base64: the login line is still read as plain text, while
    // "@CONNECTED" and what follows are encoded. Moving the switch before the login Expect would
    // make the server decode a plain login line.
    s.Send(QStringLiteral("@TLSHELLO"))
        .Send(QStringLiteral("@HELLO:0\t") + build)
        .Expect(QStringLiteral("@ENCODING"))
        .Send(QStringLiteral("@SESSION:") + session.join(QLatin1Char('\t')))
        .Expect(QStringLiteral("@LOGIN:"))
        .Base64(true)
        .Send(QStringLiteral("@CONNECTED"))
        .Expect(QStringLiteral("@GETSITES"))
        .Send(QStringLiteral("@SITES:") + siteKeys.join(QLatin1Char(';')) + QLatin1Char(';'));
    return s;
}

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
{}

FakeServer::~FakeServer()
{
    Stop();
}

bool FakeServer::ListenPlain(quint16 port)
{
    Stop();
    plain = std::make_unique<QTcpServer>();
    connect(plain.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = plain->nextPendingConnection())
            Accept(s);
    });
    clock.start();
    return plain->listen(QHostAddress::LocalHost, port);
}

bool FakeServer::ListenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port)
{
    Stop();
    tls = std::make_unique<QSslServer>();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate);
    conf.setPrivateKey(key);
    // The server does not ask clients for a certificate of their own.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(conf);
    // Connections arrive here only after their handshake has succeeded.
    connect(tls.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *s = tls->nextPendingConnection())
            Accept(s);
    });
    clock.start();
    return tls->listen(QHostAddress::LocalHost, port);
}

bool FakeServer::ListenTls(const QString &certificateFile, const QString &keyFile, quint16 port)
{
    QFile cf(certificateFile), kf(keyFile);
    if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate certificate(cf.readAll(), QSsl::Pem);
    const QByteArray keyPem = kf.readAll();
    // The key type is not known beforehand. A PEM key of another type leaves the QSslKey null, so
    // EC is tried first and RSA second.
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return false;
    return ListenTls(certificate, key, port);
}

quint16 FakeServer::Port() const
{
    if (plain)
        return plain->serverPort();
    if (tls)
        return tls->serverPort();
    return 0;
}

void FakeServer::Stop()
{
    // Only the sockets and listeners go; the records stay. Tests can still read what was received,
    // and a later Listen goes on counting from them when Accept picks a script.
    CloseAll();
    if (plain)
        plain->close();
    if (tls)
        tls->close();
    plain.reset();
    tls.reset();
}

QStringList FakeServer::AllReceived() const
{
    QStringList all;
    for (const auto &c : connections)
        all += c->received;
    return all;
}

void FakeServer::SendRaw(const QByteArray &bytes)
{
    if (connections.isEmpty() || !connections.last()->socket)
        return;
    connections.last()->socket->write(bytes);
    connections.last()->socket->flush();
}

void FakeServer::CloseAll()
{
    // The flush comes first so that written data is handed to the system before the disconnect
    // begins.
    for (const auto &c : connections) {
        if (c->socket) {
            c->socket->flush();
            c->socket->disconnectFromHost();
        }
    }
}

void FakeServer::Accept(QTcpSocket *socket)
{
    auto c = std::make_shared<Connection>();
    c->socket = socket;
    c->acceptedAtMs = clock.elapsed();
    // The record is not yet in the list, so the list's size is the new connection's index. With
    // two scripts, connections 0, 1 and 2 get scripts 0, 1 and 1. Without scripts the connection
    // only records what it receives.
    if (!scripts.isEmpty())
        c->script = scripts.at(qMin(int(connections.size()), int(scripts.size()) - 1));
    connections.append(c);
    const int index = int(connections.size()) - 1;
    // A pending socket belongs to its listener. With this object as parent it is not deleted when
    // Stop destroys the listener.
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, this, [this, index] { OnReadyRead(index); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, index] { emit connectionClosed(index); });
    emit connectionAccepted(index);
    Run(index);
    // Bytes may have come with the handshake already.
    if (socket->bytesAvailable() > 0)
        OnReadyRead(index);
}

void FakeServer::OnReadyRead(int index)
{
    Connection &c = *connections.at(index);
    if (!c.socket)
        return;
    c.inbound += c.socket->readAll();
    qsizetype nul;
    bool got = false;
    // One read may hold several frames or only part of one. From "ab", NUL, "cd" the loop takes
    // "ab" and removes three bytes; "cd" stays in inbound until its own NUL arrives.
    while ((nul = c.inbound.indexOf('\0')) >= 0) {
        const QByteArray frame = c.inbound.left(nul);
        c.inbound.remove(0, nul + 1);
        c.raw.append(frame);
        const QString text = QString::fromUtf8(c.base64 ? QByteArray::fromBase64(frame) : frame);
        c.received.append(text);
        got = true;
        emit commandReceived(index, text);
    }
    // The script moves on only after all complete frames are recorded, so a Base64 step reached
    // here affects the decoding from the next read on.
    if (got)
        Run(index);
}

void FakeServer::Run(int index)
{
    Connection &c = *connections.at(index);
    const auto &steps = c.script.Steps();
    // Cases that leave by break are advanced by the increment after the switch; those that
    // continue or return advance the step themselves. The exception is an Expect without a match,
    // which stays put and is tried again on the next call.
    while (!c.waiting && c.step < steps.size() && c.socket) {
        const FakeScript::Step &s = steps.at(c.step);
        switch (s.kind) {
        case FakeScript::Step::Kind::Send:
            // The step is advanced before Write, because a split send sets waiting and Run later
            // resumes from the stored position. The continue lets the loop condition see that
            // flag.
            ++c.step;
            Write(index, s);
            continue;
        case FakeScript::Step::Kind::Raw:
            c.socket->write(s.raw);
            c.socket->flush();
            break;
        case FakeScript::Step::Kind::Expect: {
            int found = -1;
            // The search starts behind the last match and passes over commands that do not fit.
            // With matched at 1 and three commands received, a match on the third sets matched to
            // 3, so the second can no longer satisfy a later Expect. Commands that came before
            // this step was reached count too.
            for (int i = c.matched; i < c.received.size() && found < 0; ++i) {
                // A command with text beyond ASCII comes escaped; the prefix is of the command the
                // server reads.
                if (TextEscape::UDecodeClient(c.received.at(i)).startsWith(s.prefix, Qt::CaseInsensitive))
                    found = i;
            }
            if (found < 0)
                return; // the next command from the client runs the script on
            c.matched = found + 1;
            break;
        }
        case FakeScript::Step::Kind::Pause:
            // While this is set, arriving frames are still recorded but Run does nothing, so the
            // client cannot cut the pause short.
            c.waiting = true;
            ++c.step;
            QTimer::singleShot(s.ms, this, [this, index] {
                connections.at(index)->waiting = false;
                Run(index);
            });
            return;
        case FakeScript::Step::Kind::Close:
            c.socket->flush();
            c.socket->disconnectFromHost();
            ++c.step;
            return;
        case FakeScript::Step::Kind::Reset: {
            // Lingering for no time makes the close a reset.
            const linger now{1, 0};
            ::setsockopt(int(c.socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            // The option has to be set first, while the descriptor is still open.
            c.socket->abort();
            ++c.step;
            return;
        }
        case FakeScript::Step::Kind::Base64:
            c.base64 = s.on;
            break;
        }
        ++c.step;
    }
}

QByteArray FakeServer::Encode(const Connection &c, const QString &frame) const
{
    QByteArray bytes = frame.toUtf8();
    if (c.base64)
        bytes = bytes.toBase64();
    // The NUL is added after the encoding, so it remains a plain separator that the receiver can
    // search for in either mode.
    bytes.append('\0');
    return bytes;
}

void FakeServer::Write(int index, const FakeScript::Step &step)
{
    Connection &c = *connections.at(index);
    QByteArray all;
    for (const QString &f : step.frames)
        all += Encode(c, f);
    if (step.chunk <= 0) {
        c.socket->write(all);
        c.socket->flush();
        return;
    }
    // The pieces ignore frame borders: 10 bytes with a chunk of 4 become pieces of 4, 4 and 2, the
    // last one shortened by mid.
    for (qsizetype at = 0; at < all.size(); at += step.chunk)
        c.outbox.append(all.mid(at, step.chunk));
    // Blocks the script until the outbox is empty; otherwise the next step's bytes could land
    // between two pieces.
    c.waiting = true;
    const int gap = step.gapMs;
    QTimer::singleShot(0, this, [this, index, gap] { WriteNextPiece(index, gap); });
}

void FakeServer::WriteNextPiece(int index, int gapMs)
{
    Connection &c = *connections.at(index);
    // The socket is gone, so the rest is dropped and no new timer is started, which ends the
    // chain.
    if (!c.socket) {
        c.outbox.clear();
        return;
    }
    // This is seen one gap after the last piece was written, so the next step begins only after
    // that gap.
    if (c.outbox.isEmpty()) {
        c.waiting = false;
        Run(index);
        return;
    }
    c.socket->write(c.outbox.takeFirst());
    c.socket->flush();
    QTimer::singleShot(gapMs, this, [this, index, gapMs] { WriteNextPiece(index, gapMs); });
}

quint16 FakeServer::UnusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The system picked the port because 0 was asked for. It must be read before close, after
    // which serverPort returns 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Works in two openssl runs: the first makes a key and a signing request, the second signs that
// request with the same key for the given dates. The output paths are filled in even when a run
// fails.
bool FakeServer::GenerateDatedCertificate(const QString &folder, const QString &commonName,
                                          const QDateTime &notBefore, const QDateTime &notAfter,
                                          QString *certificateFile, QString *keyFile, QString *error)
{
    const QString cert = folder + QStringLiteral("/server.crt");
    const QString key = folder + QStringLiteral("/server.key");
    const QString request = folder + QStringLiteral("/server.csr");
    const QString config = folder + QStringLiteral("/ca.cnf");
    if (certificateFile)
        *certificateFile = cert;
    if (keyFile)
        *keyFile = key;
    // "openssl req -x509" takes a number of days from now only; the CA command takes any dates.
    QDir(folder).mkpath(QStringLiteral("db"));
    // The CA command needs its index file to exist, and an empty one means nothing has been issued
    // yet. Opening for writing creates it, or empties one left from an earlier run.
    QFile(folder + QStringLiteral("/db/index.txt")).open(QIODevice::WriteOnly);
    QFile serial(folder + QStringLiteral("/db/serial"));
    QFile cnf(config);
    if (!serial.open(QIODevice::WriteOnly) || serial.write("01\n") < 0 || !cnf.open(QIODevice::WriteOnly) ||
        cnf.write("[ca]\ndefault_ca=c\n[c]\ndatabase=db/index.txt\nnew_certs_dir=db\nserial=db/serial\n"
                  "default_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n") < 0) {
        if (error)
            *error = QStringLiteral("cannot write the CA files in ") + folder;
        return false;
    }
    // Closing flushes both files to disk, where the openssl process reads them.
    serial.close();
    cnf.close();
    // The Z marks UTC, which is why both times go through toUTC before they are formatted.
    const QString format = QStringLiteral("yyyyMMddHHmmss'Z'");
    const QList<QStringList> steps{
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         key, QStringLiteral("-out"), request, QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName},
        {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"), QStringLiteral("-config"),
         config, QStringLiteral("-selfsign"), QStringLiteral("-keyfile"), key, QStringLiteral("-in"), request,
         QStringLiteral("-out"), cert, QStringLiteral("-startdate"), notBefore.toUTC().toString(format),
         QStringLiteral("-enddate"), notAfter.toUTC().toString(format)}};
    for (const QStringList &arguments : steps) {
        QProcess p;
        // The paths in the configuration, such as db/index.txt, are relative and resolve against
        // this folder.
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("openssl"), arguments);
        // Each run may take 30 seconds. If openssl cannot be started, the wait fails too; its
        // error output is then empty and errorString gives the cause.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (error)
                *error = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
            return false;
        }
    }
    return true;
}

bool FakeServer::GenerateCertificate(const QString &folder, const QString &commonName,
                                     QString *certificateFile, QString *keyFile, QString *error)
{
    const QString cert = folder + QStringLiteral("/server.crt");
    const QString key = folder + QStringLiteral("/server.key");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:") + commonName + QStringLiteral(",IP:127.0.0.1")});
    // The wait has to come first, as the exit status and code mean something only once the process
    // has ended.
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
    if (certificateFile)
        *certificateFile = cert;
    if (keyFile)
        *keyFile = key;
    return ok;
}
