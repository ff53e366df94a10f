/*
 * Serves HTTP on localhost with replies registered by path and records every complete request. The
 * constructor starts a plain server at once; ListenTls puts a TLS server in its place. Accept ties
 * each socket to Read, which collects bytes until a request is whole, records it and then answers,
 * delays, ignores or drops it. A path without a registered reply gets a 404.
 */
#include "support/httpresponder.h"

#include <utility>

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

#include "support/fakeserver.h"

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Filler for other codes; clients act on the number.
        return "Status";
    }
}

} // namespace

HttpResponder::HttpResponder(QObject *parent)
    : QObject(parent)
    , server(std::make_unique<QTcpServer>())
{
    connect(server.get(), &QTcpServer::newConnection, this, &HttpResponder::Accept);
    server->listen(QHostAddress::LocalHost, 0);
}

bool HttpResponder::ListenTls(const QString &folder)
{
    QString certificateFile, keyFile;
    if (!FakeServer::GenerateCertificate(folder, QStringLiteral("127.0.0.1"), &certificateFile, &keyFile))
        return false;
    QFile cf(certificateFile), kf(keyFile);
    if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate certificate(cf.readAll(), QSsl::Pem);
    // EC fits the key that GenerateCertificate asks openssl for.
    const QSslKey key(kf.readAll(), QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return false;

    auto tls = std::make_unique<QSslServer>();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate);
    conf.setPrivateKey(key);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(conf);
    // Connections arrive here only after their handshake has succeeded.
    connect(tls.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpResponder::Accept);
    // This destroys the plain server and its port, so a BaseUrl taken before ListenTls no longer
    // leads here.
    server = std::move(tls);

    trusting = QSslConfiguration::defaultConfiguration();
    // The self-signed certificate is the only authority in this configuration, so a client using
    // it accepts this server but not public sites.
    trusting.setCaCertificates({certificate});
    return server->listen(QHostAddress::LocalHost, 0);
}

QSslConfiguration HttpResponder::TrustingClient() const
{
    return trusting;
}

HttpResponder::~HttpResponder()
{
    // These sockets belong to silent replies, which Read left open without an answer.
    for (const auto &socket : held) {
        if (socket)
            socket->abort();
    }
}

QString HttpResponder::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(qobject_cast<QSslServer *>(server.get()) ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(server->serverPort());
}

void HttpResponder::SetReply(const QString &path, const Reply &reply)
{
    replies.insert(path, reply);
}

void HttpResponder::SetReply(const QString &path, int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    SetReply(path, reply);
}

QStringList HttpResponder::Targets() const
{
    QStringList targets;
    for (const QString &line : requestLines)
        targets << line.section(QLatin1Char(' '), 1, 1);
    return targets;
}

QByteArray HttpResponder::Request::Header(const QByteArray &name) const
{
    // The first of several equal names wins here, whereas the hash that Read fills keeps the last.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> HttpResponder::HeaderValues(const QByteArray &name, const QString &targetStart) const
{
    QList<QByteArray> values;
    const QStringList targets = Targets();
    // Read appends to both lists together, so one index fits both. A matching request without the
    // header adds an empty value.
    for (qsizetype i = 0; i < targets.size() && i < requestHeaders.size(); ++i) {
        if (targets[i].startsWith(targetStart))
            values << requestHeaders[i].value(name.toLower());
    }
    return values;
}

void HttpResponder::Accept()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The map is keyed by the socket's address, which a later socket may reuse; a stale entry
        // would put old bytes before its request.
        connect(socket, &QObject::destroyed, this, [this, socket] { inbound.remove(socket); });
    }
}

void HttpResponder::Read(QTcpSocket *socket)
{
    // The reference keeps partial data between calls; both early returns leave it there for the
    // next readyRead.
    QByteArray &buffer = inbound[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    const QList<QByteArray> headLines = buffer.left(end).split('\n');
    // Splitting at the line feed leaves a carriage return, which trimmed removes.
    const QByteArray line = headLines.value(0).trimmed();
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < headLines.size(); ++i) {
        const QByteArray field = headLines[i].trimmed();
        const qsizetype colon = field.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({field.left(colon).trimmed(), field.mid(colon + 1).trimmed()});
        headers.insert(field.left(colon).trimmed().toLower(), field.mid(colon + 1).trimmed());
    }
    // A body (POST) is complete when Content-Length bytes follow the header block.
    const qint64 length = request.Header("Content-Length").toLongLong();
    // The 4 skips the blank line's bytes. With end at 40 and a length of 5, the request is whole
    // at 49 bytes. Without a Content-Length the length is 0 and the headers suffice.
    if (buffer.size() - (end + 4) < length)
        return;
    request.body = buffer.mid(end + 4, length);
    request.method = line.split(' ').value(0);
    request.target = QString::fromLatin1(line.split(' ').value(1));
    buffer.clear();
    requestLines << QString::fromLatin1(line);
    requestHeaders << headers;
    requests << request;

    const QString target = QString::fromLatin1(line.split(' ').value(1));
    // Replies are looked up without the query, so "/a?b=1" finds the reply for "/a".
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    Reply reply;
    reply.status = 404;
    if (replies.contains(path))
        reply = replies.value(path);
    // The request is already recorded by now, even if it gets no answer. Silent is tested first
    // and wins over drop.
    if (reply.silent) {
        held << socket;
        return;
    }
    if (reply.drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) +
                     "\r\nContent-Type: " + reply.contentType +
                     "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                     "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + reply.body;
    if (reply.held) {
        // The finished bytes are stored, so a later SetReply does not change this answer.
        heldAnswers.append({socket, out});
        return;
    }
    socket->write(out);
    // Qt sends the pending bytes before it closes the connection.
    socket->disconnectFromHost();
}

int HttpResponder::ReleaseHeld()
{
    // Taking the list out first means each answer is sent at most once. The count returned
    // includes answers whose socket has gone.
    const auto answers = std::exchange(heldAnswers, {});
    for (const auto &[socket, out] : answers) {
        if (socket) {
            socket->write(out);
            socket->disconnectFromHost();
        }
    }
    return int(answers.size());
}
