#pragma once
// Sends one e-mail (plain text or HTML) over SMTP with libcurl on a worker thread; progress and
// outcome come back as queued signals on the sender's thread, so the event loop never waits for a
// mail server. Every send carries its own server and account.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

struct MailServer
{
    QString host;
    int port = 25;
    QString user; // empty: no AUTH
    QString password;
    int timeoutSeconds = 60;
    // PEM certificates to trust instead of the system's (tests only); empty: the system's.
    QByteArray trustedCertificates;
};

struct MailMessage
{
    QString from;
    QString to;
    QString subject;
    QString body;
    // The body is an HTML page rather than plain text.
    bool html = false;
};

class MailSender : public QObject
{
    Q_OBJECT
public:
    explicit MailSender(QObject *parent = nullptr);
    // Ends the sends still running (within about a second) and waits for their threads.
    ~MailSender() override;

    // Starts the send and returns its id; Finished(id, ...) follows later, also for a send that
    // cannot even start. Port 465 uses TLS from the start; any other port upgrades with STARTTLS
    // when the server offers it, and requires it whenever a user name is set, so credentials never
    // travel in the clear.
    quint64 Send(const MailServer &server, const MailMessage &message);

    // The whole message text as it goes over the wire (headers, blank line, Base64 body).
    static QByteArray Compose(const MailMessage &message);
    // The envelope address of an address field: the part between "<" and ">" when there is one
    // ("Ann <ann@x.example>"), else the whole text; control characters become blanks.
    static QByteArray EnvelopeAddress(const QString &text);

signals:
    // The mail server of send id greeted: the connection stands.
    void Greeted(quint64 id);
    // ok: the mail server accepted the message. error: what went wrong, for the operator.
    void Finished(quint64 id, bool ok, const QString &error);

private:
    quint64 nextId = 1;
    std::shared_ptr<std::atomic_bool> aborting = std::make_shared<std::atomic_bool>(false);
    QList<QPointer<QThread>> running;
};
