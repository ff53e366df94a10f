#pragma once
// A scripted stand-in for the chat server. It listens on a free port (plain or TLS), runs a script
// for every connection it accepts (push frames unprompted, wait for a command, pause, close at any
// step), can split frames across writes or join several into one, and records what the client sent.
// Tests drive the session with it; tools/brelvo_fakeserver runs it by hand.
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>
#include <memory>

class QSslServer;
class QTcpSocket;

// What one connection of the fake server does, step by step.
class FakeScript
{
public:
    struct Step
    {
        enum class Kind { Send, Raw, Expect, Pause, Close, Reset, Base64 };
        Kind kind = Kind::Send;
        QStringList frames; // Send: the commands, each followed by a NUL on the wire
        QByteArray raw;     // Raw: bytes written as they are
        int chunk = 0;      // Send: bytes per write; 0 sends all frames in one write
        int gapMs = 0;      // Send: pause between two writes of a split send
        QString prefix;     // Expect: the decoded command must begin with it (letter case ignored)
        int ms = 0;         // Pause
        bool on = false;    // Base64: both directions from here on
    };

    // Sends the commands in one write, or in writes of chunk bytes gapMs apart, which splits frames
    // anywhere and lets the client read them piece by piece.
    FakeScript &Send(const QStringList &frames, int chunk = 0, int gapMs = 2);
    FakeScript &Send(const QString &frame) { return Send(QStringList{frame}); }
    // Writes the bytes as they are: no NUL added, no Base64.
    FakeScript &SendRaw(const QByteArray &bytes);
    // Waits until the client sends a command that begins with the prefix (escaped text decoded).
    FakeScript &Expect(const QString &prefix);
    FakeScript &Pause(int ms);
    // Closes the connection from the server's side.
    FakeScript &Close();
    // Drops the connection with a reset (RST), as a crashed server or a firewall does.
    FakeScript &Reset();
    FakeScript &Base64(bool on);

    // "@TLSHELLO", "@HELLO" and at once "@CONNECTED", without waiting for a login: enough for a
    // session to count as established.
    static FakeScript Opening();
    // The whole opening as a server runs it: hello, session values, the login line, then Base64
    // both ways, "@CONNECTED" and the sites list (site "1" unless given). The server names itself
    // by build; the client's own connection number is myConnection.
    static FakeScript FullLogin(const QStringList &siteKeys = {QStringLiteral("1")},
                                const QString &build = QStringLiteral("18.0.5"), int myConnection = 7);

    const QList<Step> &Steps() const { return steps; }

private:
    QList<Step> steps;
};

class FakeServer : public QObject
{
    Q_OBJECT
public:
    // One accepted connection.
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray inbound;    // bytes not yet cut into frames
        QStringList received;  // decoded commands from the client, in order
        QList<QByteArray> raw; // the same frames exactly as they came off the wire
        FakeScript script;
        int step = 0;
        int matched = 0;          // received commands that an Expect has already used
        QList<QByteArray> outbox; // pieces of a split send still to write
        bool base64 = false;
        bool waiting = false;    // inside a Pause
        qint64 acceptedAtMs = 0; // since the server started listening
    };

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    // Listens on 127.0.0.1 at the port (0: any free port). TLS needs a certificate and its key.
    bool ListenPlain(quint16 port = 0);
    bool ListenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0);
    bool ListenTls(const QString &certificateFile, const QString &keyFile, quint16 port = 0);
    quint16 Port() const;
    void Stop();

    // The script every connection runs; with several scripts, the n-th connection runs the n-th
    // one and later connections the last.
    void SetScript(const FakeScript &script) { scripts = {script}; }
    void SetScripts(const QList<FakeScript> &list) { scripts = list; }

    int ConnectionCount() const { return int(connections.size()); }
    const Connection &ConnectionAt(int i) const { return *connections.at(i); }
    // Every command received on every connection, in order.
    QStringList AllReceived() const;
    // Raw bytes to the newest connection, outside any script.
    void SendRaw(const QByteArray &bytes);
    void CloseAll();

    // A local port on which nothing listens (a connect to it is refused).
    static quint16 UnusedPort();

    // Writes a fresh self-signed certificate for the common name (and 127.0.0.1) with the openssl
    // tool into the folder; false when the tool failed.
    static bool GenerateCertificate(const QString &folder, const QString &commonName,
                                    QString *certificateFile, QString *keyFile, QString *error = nullptr);
    // The same, valid only from notBefore to notAfter (UTC), which may lie in the past or the
    // future: for expired and not yet valid certificates.
    static bool GenerateDatedCertificate(const QString &folder, const QString &commonName,
                                         const QDateTime &notBefore, const QDateTime &notAfter,
                                         QString *certificateFile, QString *keyFile,
                                         QString *error = nullptr);

signals:
    void commandReceived(int connection, const QString &command);
    void connectionAccepted(int connection);
    void connectionClosed(int connection);

private:
    void Accept(QTcpSocket *socket);
    void OnReadyRead(int index);
    void Run(int index);
    void Write(int index, const FakeScript::Step &step);
    void WriteNextPiece(int index, int gapMs);
    QByteArray Encode(const Connection &c, const QString &frame) const;

    std::unique_ptr<QTcpServer> plain;
    std::unique_ptr<QSslServer> tls;
    QList<FakeScript> scripts;
    QList<std::shared_ptr<Connection>> connections;
    QElapsedTimer clock;
};
