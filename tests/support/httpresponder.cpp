#include "support/httpresponder.h"

#include <QHostAddress>
#include <QTcpSocket>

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
        return "Status";
    }
}

} // namespace

HttpResponder::HttpResponder(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &HttpResponder::Accept);
    server.listen(QHostAddress::LocalHost, 0);
}

HttpResponder::~HttpResponder()
{
    for (const auto &socket : held) {
        if (socket)
            socket->abort();
    }
}

QString HttpResponder::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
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

QList<QByteArray> HttpResponder::HeaderValues(const QByteArray &name, const QString &targetStart) const
{
    QList<QByteArray> values;
    const QStringList targets = Targets();
    for (qsizetype i = 0; i < targets.size() && i < requestHeaders.size(); ++i) {
        if (targets[i].startsWith(targetStart))
            values << requestHeaders[i].value(name.toLower());
    }
    return values;
}

void HttpResponder::Accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { inbound.remove(socket); });
    }
}

void HttpResponder::Read(QTcpSocket *socket)
{
    QByteArray &buffer = inbound[socket];
    buffer += socket->readAll();
    // GET requests carry no body: the header block ends the request.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    const QByteArray line = lines.first().trimmed();
    requestLines << QString::fromLatin1(line);
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    requestHeaders << headers;

    const QString target = QString::fromLatin1(line.split(' ').value(1));
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    Reply reply;
    reply.status = 404;
    if (replies.contains(path))
        reply = replies.value(path);
    if (reply.silent) {
        held << socket;
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) +
                     "\r\nContent-Type: " + reply.contentType +
                     "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                     "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}
