#pragma once
// A local SMTP server for tests: listens on 127.0.0.1, port 0, records every command and message,
// and can be told to refuse connections or to answer with a 5xx. It offers AUTH but no STARTTLS, so
// a client that sends AUTH to it has sent a password in the clear.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class SmtpSink : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Accept, RejectSender, RejectMessage };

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

    QList<Message> messages;
    QStringList commands; // every command line received, in order

signals:
    void messageReceived();

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer server;
    quint16 listenPort = 0;
    Mode mode = Mode::Accept;
};
