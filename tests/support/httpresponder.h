#pragma once
// A small HTTP/1.1 server for tests of the web-service calls. It listens on 127.0.0.1 at a free
// port (plain, or TLS after ListenTls), records every request line exactly as it came ("GET /a?b=c HTTP/1.1")
// with its header fields and body (a body is read up to its Content-Length), and answers each path with the
// reply set for it: a status, a body, extra header lines, no answer at all (to run a client into its
// time-out) or a dropped connection. Every reply closes its connection.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

class HttpResponder : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // e.g. {"Location", "http://..."}
        QByteArray contentType = "text/xml; charset=utf-8";
        bool silent = false; // never answers
        bool drop = false;   // closes the connection without a word
        bool held = false;   // answers only at ReleaseHeld
    };

    explicit HttpResponder(QObject *parent = nullptr);
    ~HttpResponder() override;

    // From now on TLS only, at a new free port, with a certificate made for 127.0.0.1 by
    // FakeServer::GenerateCertificate in folder. False when it could not be made or listened with.
    bool ListenTls(const QString &folder);
    // A client configuration that trusts exactly that certificate.
    QSslConfiguration TrustingClient() const;

    // "http://127.0.0.1:<port>/", "https://" after ListenTls
    QString BaseUrl() const;
    quint16 Port() const { return server->serverPort(); }

    // The reply for every request whose path (the part before "?") equals path, letter case kept.
    // Paths without a reply get 404.
    void SetReply(const QString &path, const Reply &reply);
    void SetReply(const QString &path, int status, const QByteArray &body);
    // Sends the answers of the replies held so far; how many there were.
    int ReleaseHeld();

    // Request lines in arrival order, e.g. "GET /x.asmx/Get?Username=a%26b HTTP/1.1".
    QStringList requestLines;
    // The request targets alone ("/x.asmx/Get?Username=a%26b").
    QStringList Targets() const;
    // The header lines of each request, in the order of requestLines; names in lower case.
    QList<QHash<QByteArray, QByteArray>> requestHeaders;
    // The value of that header (any letter case) in every request whose target begins with
    // targetStart, in arrival order.
    QList<QByteArray> HeaderValues(const QByteArray &name, const QString &targetStart = QString()) const;

    // Every request as it came, in arrival order.
    struct Request
    {
        QByteArray method;
        QString target;
        QList<QPair<QByteArray, QByteArray>> headers; // names and values as sent
        QByteArray body;

        // The value of the first header of that name (letter case ignored); empty when none.
        QByteArray Header(const QByteArray &name) const;
    };
    QList<Request> requests;

private:
    void Accept();
    void Read(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> server;
    QSslConfiguration trusting;
    QHash<QString, Reply> replies;
    QHash<QTcpSocket *, QByteArray> inbound;
    QList<QPointer<QTcpSocket>> held; // silent connections, closed when the responder goes
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> heldAnswers; // answered at ReleaseHeld
};
