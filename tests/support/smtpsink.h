#pragma once
// A local SMTP server for tests: listens on 127.0.0.1, port 0, records every command and message,
// and can be told to refuse connections, to answer with a 5xx or to say nothing at all. It offers
// AUTH, and STARTTLS only once given a certificate: without one, a client that sends AUTH to it has
// sent a password in the clear.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

class SmtpSink : public QObject
{
    Q_OBJECT
public:
    // Stall: greets, then never answers again.
    enum class Mode { Accept, RejectSender, RejectMessage, Stall };

    struct Message
    {
        QString from;
        QStringList recipients;
        QByteArray data; // as received after DATA, dot-unstuffing undone, without the final "."
        QString header(const QString &name) const;
        QString body() const; // decoded when Base64
    };

    explicit SmtpSink(const QHostAddress &address = QHostAddress::LocalHost, QObject *parent = nullptr);
    bool isListening() const { return server.isListening(); }
    quint16 port() const { return listenPort; }
    void setMode(Mode m) { mode = m; }
    // Stops listening, so that the next connection to port() is refused.
    void refuse();
    // Offers STARTTLS from now on, with this certificate and key (PEM files).
    bool offerTls(const QString &certificateFile, const QString &keyFile);

    QList<Message> messages;
    QStringList commands;    // every command line received, in order
    QStringList tlsCommands; // those of them that came over TLS
    QStringList logins;      // the user name of every AUTH PLAIN, in order

signals:
    void messageReceived();

private:
    class Server : public QTcpServer
    {
    public:
        using QTcpServer::QTcpServer;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void onConnection();
    void onReadyRead(QSslSocket *socket);

    Server server;
    QSslCertificate certificate;
    QSslKey key;
    quint16 listenPort = 0;
    Mode mode = Mode::Accept;
};
