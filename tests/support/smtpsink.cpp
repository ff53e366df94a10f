/*
 * Plays the server side of an SMTP conversation, driven by socket signals, so the test's event
 * loop must run for it to answer. Each accepted connection gets its own Session, hung on the
 * socket as a property. onReadyRead cuts the incoming bytes into lines and takes each one as
 * message text, as credentials or as a command, depending on that session's flags. The reply also
 * depends on mode, and what arrives is recorded in lists that all connections share.
 */
#include "support/smtpsink.h"

#include <QFile>
#include <QSslSocket>

namespace {

// The user name of PLAIN credentials (Base64 of NUL, user, NUL, password).
QString plainUser(const QByteArray &credentials)
{
    // NUL, "ann", NUL, "pw" splits into three fields, the first empty, and field 1 is "ann". Any
    // other number of fields gives an empty name, which the callers still add to logins.
    const QList<QByteArray> fields = QByteArray::fromBase64(credentials.trimmed()).split('\0');
    return fields.size() == 3 ? QString::fromUtf8(fields.at(1)) : QString();
}

struct Session
{
    // Bytes received but not yet ended by CRLF; they wait here for the next readyRead.
    QByteArray buffer;
    bool inData = false;
    bool awaitingCredentials = false;
    SmtpSink::Message current;
};
} // namespace

SmtpSink::SmtpSink(const QHostAddress &address, QObject *parent)
    : QObject(parent)
{
    server.listen(address, 0);
    // Kept apart because the server reports port 0 once closed, while port() must still name the
    // refused port after refuse().
    listenPort = server.serverPort();
    connect(&server, &QTcpServer::newConnection, this, &SmtpSink::onConnection);
}

void SmtpSink::refuse()
{
    server.close();
}

// Queues QSslSocket objects instead of the default QTcpSocket: onConnection casts to that type,
// and STARTTLS needs it to encrypt a connection already in use.
void SmtpSink::Server::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (socket->setSocketDescriptor(descriptor))
        addPendingConnection(socket);
    else
        delete socket;
}

bool SmtpSink::offerTls(const QString &certificateFile, const QString &keyFile)
{
    QFile cert(certificateFile);
    QFile keyText(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !keyText.open(QIODevice::ReadOnly))
        return false;
    certificate = QSslCertificate(cert.readAll());
    // Read as an elliptic-curve key; an RSA key file leaves key null and the result false.
    key = QSslKey(keyText.readAll(), QSsl::Ec);
    return !certificate.isNull() && !key.isNull();
}

void SmtpSink::onConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (auto *socket = static_cast<QSslSocket *>(server.nextPendingConnection())) {
        socket->setProperty("session", QVariant::fromValue(static_cast<void *>(new Session)));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, [socket] {
            delete static_cast<Session *>(socket->property("session").value<void *>());
            // Cleared so that a late onReadyRead finds null and returns instead of using the
            // deleted session.
            socket->setProperty("session", QVariant());
            socket->deleteLater();
        });
        socket->write("220 sink ESMTP ready\r\n");
    }
}

void SmtpSink::onReadyRead(QSslSocket *socket)
{
    auto *s = static_cast<Session *>(socket->property("session").value<void *>());
    if (!s)
        return;
    s->buffer += socket->readAll();
    qsizetype eol;
    // Reads may split or join lines: "NOO" then "P\r\n" is one command, and "RSET\r\nNOOP\r\n" is
    // two.
    while ((eol = s->buffer.indexOf("\r\n")) >= 0) {
        QByteArray line = s->buffer.left(eol);
        s->buffer.remove(0, eol + 2);
        if (s->inData) {
            if (line == ".") {
                s->inData = false;
                if (mode == Mode::RejectMessage) {
                    socket->write("554 5.7.1 message rejected\r\n");
                } else {
                    // Stored before the signal, so a slot finds the message in messages. A
                    // rejected one is neither stored nor signalled.
                    messages.append(s->current);
                    socket->write("250 2.0.0 queued\r\n");
                    emit messageReceived();
                }
                continue;
            }
            // Comes after the test for the final ".", so a sent ".." becomes the text line "." and
            // does not end the message.
            if (line.startsWith('.'))
                line.remove(0, 1);
            s->current.data += line + "\r\n";
            continue;
        }
        // Credentials on their own line go to logins only, not to commands, and any password is
        // accepted.
        if (s->awaitingCredentials) {
            s->awaitingCredentials = false;
            logins << plainUser(line);
            socket->write("235 2.7.0 accepted\r\n");
            continue;
        }
        commands << QString::fromUtf8(line);
        if (mode == Mode::Stall)
            continue;
        if (socket->isEncrypted())
            tlsCommands << commands.last();
        const qsizetype blank = line.indexOf(' ');
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        // False once encrypted, so the EHLO repeated over TLS no longer lists STARTTLS.
        const bool tlsOffered = !certificate.isNull() && !socket->isEncrypted();
        if (verb == "EHLO") {
            socket->write(tlsOffered ? "250-sink\r\n250-STARTTLS\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n"
                                     : "250-sink\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
        } else if (verb == "HELO" || verb == "RSET" || verb == "NOOP") {
            socket->write("250 ok\r\n");
        } else if (verb == "STARTTLS" && tlsOffered) {
            // Written while the socket is still plain, since the client waits for this reply
            // before starting its handshake.
            socket->write("220 2.0.0 go ahead\r\n");
            socket->setLocalCertificate(certificate);
            socket->setPrivateKey(key);
            socket->startServerEncryption();
            // Drops whatever came in clear behind STARTTLS, so it cannot be taken for commands
            // sent over TLS.
            s->buffer.clear();
            return;
        } else if (verb == "STARTTLS") {
            socket->write("454 4.7.0 TLS not available\r\n");
        } else if (verb == "AUTH") {
            // "AUTH PLAIN <credentials>", or "AUTH PLAIN" and the credentials on the next line.
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 3) {
                logins << plainUser(words.at(2));
                socket->write("235 2.7.0 accepted\r\n");
            } else {
                s->awaitingCredentials = true;
                socket->write("334 \r\n");
            }
        } else if (verb == "MAIL") {
            if (mode == Mode::RejectSender) {
                socket->write("550 5.7.1 sender refused\r\n");
            } else {
                // A fresh message, so recipients of an earlier one on this connection do not carry
                // over.
                s->current = Message();
                // Takes everything after the colon, so angle brackets and any parameters such as
                // SIZE stay in from; RCPT does the same.
                s->current.from = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                socket->write("250 ok\r\n");
            }
        } else if (verb == "RCPT") {
            s->current.recipients << QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
            socket->write("250 ok\r\n");
        } else if (verb == "DATA") {
            s->inData = true;
            s->current.data.clear();
            socket->write("354 go ahead\r\n");
        } else if (verb == "QUIT") {
            socket->write("221 bye\r\n");
            // The disconnected handler may run within this call and delete s, hence the return
            // without another look at the buffer.
            socket->disconnectFromHost();
            return;
        } else {
            socket->write("502 5.5.2 not implemented\r\n");
        }
    }
}

QString SmtpSink::Message::header(const QString &name) const
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = data.left(end).split('\n');
    for (QByteArray line : lines) {
        // Splitting at "\n" leaves a "\r" at the end, removed here. The first matching header
        // wins, and continuation lines of a folded one are not joined.
        line = line.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QString::fromLatin1(line.left(colon)).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return QString();
}

QString SmtpSink::Message::body() const
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    // The 4 skips the "\r\n\r\n" itself; without that blank line the body is empty.
    const QByteArray raw = end < 0 ? QByteArray() : data.mid(end + 4);
    if (header(QStringLiteral("Content-Transfer-Encoding"))
            .compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(QByteArray::fromBase64(raw));
    return QString::fromUtf8(raw);
}
