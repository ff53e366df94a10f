/*
 * Builds a MIME message and sends it with libcurl, one worker thread per send. Send extracts the
 * addresses, composes the payload and starts the thread; sendNow blocks there while its callbacks
 * feed the payload, watch the server's replies and poll the abort flag. The result travels back in
 * a shared Outcome, which the finished handler reads on the sender's thread before it emits
 * Finished. The abort flag is atomic because the destructor sets it while transfers may be
 * running.
 */
#include "platform/mailsender.h"

#include "core/oneline.h"

#include <QDateTime>
#include <QUuid>
#include <curl/curl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// Header fields and envelope addresses never carry a control character from outside text: a CR or
// LF would start a header field or an SMTP command of its own, a TAB or NUL confuses both.
QString oneLine(const QString &text)
{
    return OneLine::Blanked(text);
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        // Both halves of a surrogate pair lie above 0x80, so characters outside the basic plane
        // count as non-ASCII too.
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QByteArray headerText(const QString &text)
{
    const QString clean = oneLine(text);
    if (isAscii(clean))
        return clean.toLatin1();
    // An RFC 2047 encoded word: "Zoë" becomes "=?UTF-8?B?Wm/Dqw==?=".
    return "=?UTF-8?B?" + clean.toUtf8().toBase64() + "?=";
}

// An address header: the typed name, encoded when needed, before the envelope address.
QByteArray addressHeader(const QString &text)
{
    const QByteArray address = MailSender::EnvelopeAddress(text);
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    const QString name = open > 0 ? oneLine(text.left(open)).trimmed() : QString();
    if (name.isEmpty())
        return '<' + address + '>';
    return headerText(name) + " <" + address + '>';
}

// The payload and how much of it libcurl has taken; sent never passes data.size().
struct Upload
{
    QByteArray data;
    qsizetype sent = 0;
};

// Copies as much as fits and moves the mark on. A 100-byte payload read through a 64-byte buffer
// gives 64, then 36, then 0, and the 0 tells libcurl that the message is complete.
size_t readPayload(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *upload = static_cast<Upload *>(userdata);
    const size_t room = size * count;
    const size_t left = size_t(upload->data.size() - upload->sent);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data.constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

struct Outcome
{
    bool ok = false;
    QString error;
};

// What the exchange has shown so far: whether the server greeted, and its last refusal.
struct Exchange
{
    std::function<void()> greeted;
    bool greetingSeen = false;
    QByteArray lastRefusal;
};

// Reads the server's replies from libcurl's debug stream, on the thread that runs the transfer.
// The data is not NUL-terminated, so its size has to be used.
int watchExchange(CURL *, curl_infotype type, char *data, size_t size, void *userdata)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto *exchange = static_cast<Exchange *>(userdata);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (line.isEmpty())
        return 0;
    // SMTP replies starting with 4 or 5 are temporary and permanent failures. A later one replaces
    // an earlier one, so the last is kept.
    if (line.startsWith('4') || line.startsWith('5'))
        exchange->lastRefusal = line;
    // 220 also answers STARTTLS; the flag keeps that second one from being reported as another
    // greeting.
    if (!exchange->greetingSeen && line.startsWith("220")) {
        exchange->greetingSeen = true;
        if (exchange->greeted)
            exchange->greeted();
    }
    return 0;
}

// libcurl asks this at least once a second, also while the server says nothing: a non-zero answer
// ends the transfer at once.
int abortWhenAsked(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic_bool *>(userdata)->load() ? 1 : 0;
}

// Blocks until the mail is accepted, refused, timed out or aborted. The abort flag must stay alive
// until it returns, which the worker's own shared pointer ensures.
Outcome sendNow(const MailServer &server, const QByteArray &from, const QByteArray &to,
                const QByteArray &payload, std::function<void()> greeted, const std::atomic_bool *abort)
{
    Outcome out;
    Exchange exchange{std::move(greeted), false, {}};
    CURL *curl = curl_easy_init();
    if (!curl) {
        out.error = QStringLiteral("The mail library could not start.");
        return out;
    }
    Upload upload{payload, 0};
    const QByteArray scheme = server.port == 465 ? "smtps://" : "smtp://";
    QByteArray host = server.host.trimmed().toUtf8();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']'; // an IPv6 address
    const QByteArray url = scheme + host + ':' + QByteArray::number(server.port);
    const QByteArray fromArg = '<' + from + '>';
    const QByteArray toArg = '<' + to + '>';
    // libcurl does not copy this list, so it is freed only after the transfer.
    curl_slist *recipients = curl_slist_append(nullptr, toArg.constData());
    // Starts empty so that the check after the transfer can tell whether libcurl wrote a message
    // of its own.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromArg.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Signals act on the whole process, so libcurl must not use them for time-outs on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // Limits the whole transfer, connecting included; to libcurl 0 means no limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchExchange);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &exchange);
    // Without verbose mode libcurl never calls watchExchange, and both the greeting and the
    // refusal text would be lost.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    // The progress callback is off by default; abortWhenAsked runs only once this is cleared.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
    curl_blob trusted{};
    if (!server.trustedCertificates.isEmpty()) {
        trusted.data = const_cast<char *>(server.trustedCertificates.constData());
        trusted.len = size_t(server.trustedCertificates.size());
        // libcurl reads the caller's bytes in place; server outlives the transfer, so they stay
        // valid.
        trusted.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &trusted);
    }
    if (!user.isEmpty()) {
        // If the server then offers no STARTTLS, the transfer fails with CURLE_USE_SSL_FAILED
        // before any login.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        out.ok = true;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        out.error = QStringLiteral("The program quit before the mail was sent.");
    } else {
        // Later assignments win: libcurl's text comes first, a server refusal replaces it, and the
        // missing-encryption message replaces both.
        out.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        // A refusal is told in the server's own words ("550 5.7.1 sender refused").
        if (!exchange.lastRefusal.isEmpty())
            out.error = QString::fromUtf8(exchange.lastRefusal);
        if (code == CURLE_USE_SSL_FAILED)
            out.error = QStringLiteral("The mail server does not offer an encrypted connection, and the "
                                       "password is never sent without one.");
    }
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return out;
}

} // namespace

MailSender::MailSender(QObject *parent)
    : QObject(parent)
{
    // libcurl's global set-up must precede the first handle and run once, however many senders are
    // made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

MailSender::~MailSender()
{
    // The program is ending: a mail server that stalls must not keep it alive until its time-out.
    aborting->store(true);
    for (const QPointer<QThread> &thread : running) {
        if (thread) {
            // The worker's greeting callback uses this object, so waiting comes before anything is
            // torn down. The queued finished handler will no longer run, hence the delete here; a
            // send ended this way emits no Finished.
            thread->wait();
            delete thread.data();
        }
    }
}

QByteArray MailSender::EnvelopeAddress(const QString &text)
{
    QString address = text;
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open + 1);
    if (close > open)
        address = text.mid(open + 1, close - open - 1);
    return oneLine(address).trimmed().remove(QLatin1Char('<')).remove(QLatin1Char('>')).toUtf8();
}

QByteArray MailSender::Compose(const MailMessage &message)
{
    QByteArray body = message.body.toUtf8();
    QByteArray text;
    text += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    text += "From: " + addressHeader(message.from) + "\r\n";
    text += "To: " + addressHeader(message.to) + "\r\n";
    text += "Subject: " + headerText(message.subject) + "\r\n";
    // A fresh id per call, so composing the same message twice gives two different texts.
    text += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@brelvoclient>\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "X-Mailer: Brelvo Client\r\n";
    text += message.html ? "Content-Type: text/html; charset=UTF-8\r\n"
                         : "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "\r\n";
    const QByteArray encoded = body.toBase64();
    // MIME allows at most 76 characters per Base64 line. A 100-byte body encodes to 136
    // characters, written as lines of 76 and 60.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        text += encoded.mid(i, 76) + "\r\n";
    return text;
}

quint64 MailSender::Send(const MailServer &server, const MailMessage &message)
{
    const quint64 id = nextId++;
    const QByteArray from = EnvelopeAddress(message.from);
    const QByteArray to = EnvelopeAddress(message.to);
    if (server.host.trimmed().isEmpty() || from.isEmpty() || to.isEmpty()) {
        // Queued, so the caller has the id in hand before Finished arrives.
        QMetaObject::invokeMethod(
            this,
            [this, id] { emit Finished(id, false, QStringLiteral("No mail server or address is set up.")); },
            Qt::QueuedConnection);
        return id;
    }
    const QByteArray payload = Compose(message);
    auto outcome = std::make_shared<Outcome>();
    // The sender outlives the thread (its destructor waits), so the greeting may be posted to it.
    auto greeted = [this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { emit Greeted(id); }, Qt::QueuedConnection);
    };
    QThread *thread = QThread::create([server, from, to, payload, outcome, greeted, abort = aborting] {
        *outcome = sendNow(server, from, to, payload, greeted, abort.get());
    });
    // With this as context the handler runs on the sender's thread, so running needs no lock. The
    // worker has finished writing outcome by then, and a Greeted posted earlier is delivered
    // first.
    connect(thread, &QThread::finished, this, [this, id, outcome, thread] {
        running.removeAll(thread);
        thread->deleteLater();
        emit Finished(id, outcome->ok, outcome->error);
    });
    running.append(thread);
    thread->start();
    return id;
}
