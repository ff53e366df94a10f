/*
 * Posts a text to the translation service as a SOAP request and hands the translation, or the
 * reason for a failure, to the caller's callback. Translate checks the host setting, posts the
 * envelope and enters the reply in inFlight, from which the finished handler removes it. The time
 * limit and CancelAll both abort the reply, so they end in that same handler. It reads the answer
 * through ReadAnswer or goes to Fail, and either way the callback runs from a zero timer bound to
 * this object.
 */
#include "session/translationservice.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include "core/debugnotes.h"
#include "core/textescape.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/soapenvelope.h"

namespace {

const QString kPath = QStringLiteral("/dkvtranslationservices.asmx");
const QString kMarker = QStringLiteral("&#x2;");

// The service's parameters are plain strings. A CR goes in as a reference, since an XML reader
// turns a literal CR LF into LF and the operator's line breaks must arrive as he sent them.
QString parameter(const QString &name, const QString &value)
{
    // The CR is replaced after CharData has run, which would otherwise escape the reference's own
    // ampersand. A CR LF goes out as the reference followed by a plain LF.
    return QLatin1Char('<') + name + QLatin1Char('>') +
           Soap::CharData(value).replace(QLatin1Char('\r'), QLatin1String("&#xD;")) + QStringLiteral("</") +
           name + QLatin1Char('>');
}

// The operator's words for what went wrong. None of them holds the address, the text or the
// credentials.
QString failureText(QNetworkReply *reply, bool timedOut, int timeoutMs)
{
    // The time limit is tested first because its abort leaves OperationCanceledError, which
    // further down reads as a cancellation. The seconds are rounded up: 20000 ms gives 20, 1500 ms
    // gives 2.
    if (timedOut)
        return QStringLiteral("The translation service did not answer within %1 seconds.")
            .arg((timeoutMs + 999) / 1000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, and with 200 the transfer itself failed; both are
    // told by the network error instead.
    if (status != 0 && status != 200)
        return QStringLiteral("The translation service answered with HTTP status %1.").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The translation service refused the connection.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The translation service's host was not found.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The translation service's certificate could not be verified.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The translation service closed the connection before it answered.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The translation was cancelled.");
    default:
        return QStringLiteral("The translation service could not be reached (network error %1).")
            .arg(int(reply->error()));
    }
}

} // namespace

TranslationService::TranslationService(QObject *parent)
    : QObject(parent)
{}

TranslationService::~TranslationService()
{
    // The replies finish inside abort; their answers wait for the event loop and die with this.
    CancelAll();
}

bool TranslationService::Available()
{
    // Tests only that the setting is not blank; a malformed host passes here and is refused in
    // Translate.
    return !modGlobals::Globals->TranslationHost.trimmed().isEmpty();
}

QString TranslationService::Namespace()
{
    const clsGlobals &g = *modGlobals::Globals;
    QString host = g.TranslationNamespaceHost.trimmed();
    // Parsing the setting as a URL is what drops the port: "host:8443" gives "host".
    if (host.isEmpty())
        host = QUrl(QStringLiteral("https://") + g.TranslationHost.trimmed()).host();
    return QStringLiteral("http://") + host + QStringLiteral("/dkvtranslate/");
}

QByteArray TranslationService::Envelope(const Request &request)
{
    return Soap::Envelope(QStringLiteral("Translate"), Namespace(),
                          {parameter(QStringLiteral("Name"), QString()),
                           parameter(QStringLiteral("UserName"), request.userName),
                           parameter(QStringLiteral("Password"), request.password),
                           parameter(QStringLiteral("Text"), request.text),
                           parameter(QStringLiteral("FromLanguage"), request.fromLanguage),
                           parameter(QStringLiteral("ToLanguage"), request.toLanguage)});
}

std::optional<QString> TranslationService::ReadAnswer(const QByteArray &body)
{
    // The service marks text in the client's hex form with a reference to character 2, which XML
    // 1.0 forbids; kept as the five characters it stands for, it survives the parser.
    static const QRegularExpression marker(QStringLiteral("&#[xX]2;"));
    const QString text = QString::fromUtf8(body).replace(marker, QStringLiteral("&amp;#x2;"));

    QXmlStreamReader reader(text);
    std::optional<QString> result;
    bool fault = false;
    // Reading goes on after the result has been found, so that a later fault or a cut-off document
    // still voids it.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"Fault")
            fault = true;
        else if (!result && reader.name() == u"TranslateResult")
            result = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (reader.hasError() || fault)
        return std::nullopt;
    QString r = result.value_or(QString());
    // Only a marker at the very start becomes character 2; one further in goes to the decoder as
    // its five characters.
    if (r.startsWith(kMarker, Qt::CaseInsensitive))
        r.replace(0, kMarker.size(), QChar(2));
    return TextEscape::UDecodeClient(r);
}

void TranslationService::Fail(const QString &reason, Done done)
{
    DebugNotes::Record(QStringLiteral("Translation failed: ") + reason);
    QTimer::singleShot(0, this, [reason, done = std::move(done)] { done(false, reason); });
}

void TranslationService::Translate(const Request &request, Done done)
{
    const QString host = modGlobals::Globals->TranslationHost.trimmed();
    if (host.isEmpty()) {
        Fail(QStringLiteral("No translation service is set up."), std::move(done));
        return;
    }
    // The setting names a host and perhaps a port; anything that would change the scheme, the path
    // or the credentials of the address is refused rather than sent.
    const QUrl url(QStringLiteral("https://") + host + kPath, QUrl::StrictMode);
    // A setting of "host/x" shows up as a longer path and "user@host" as user info, while
    // "host:8443" passes.
    if (!url.isValid() || url.host().isEmpty() || url.path() != kPath || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment()) {
        Fail(QStringLiteral("The translation service's host setting is not a host name."), std::move(done));
        return;
    }

    QNetworkRequest post(url);
    // Redirects are not followed, so the credentials in the body go to the configured host only. A
    // 302 arrives as an ordinary status and fails the handler's test for 200.
    post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    post.setRawHeader("SOAPAction", '"' + (Namespace() + QStringLiteral("Translate")).toUtf8() + '"');
    if (ssl)
        post.setSslConfiguration(*ssl);
    QNetworkReply *reply = network.post(post, Envelope(request));
    inFlight << reply;

    // Shared, because the timer's and the reply's handlers both use the flag after this call has
    // returned.
    auto timedOut = std::make_shared<bool>(false);
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort emits finished before it returns, so the flag must already be set for the handler
        // to report a time-out.
        reply->abort();
    });
    limit->start(timeoutMs);

    connect(reply, &QNetworkReply::finished, this, [this, reply, timedOut, done = std::move(done)] {
        reply->deleteLater();
        // From here Pending no longer counts this call, although its callback has yet to run, and
        // CancelAll can no longer turn its answer into a failure.
        inFlight.removeAll(reply);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*timedOut || reply->error() != QNetworkReply::NoError || status != 200) {
            Fail(failureText(reply, *timedOut, timeoutMs), done);
            return;
        }
        const std::optional<QString> translation = ReadAnswer(reply->readAll());
        if (!translation) {
            Fail(QStringLiteral("The translation service's answer could not be read."), done);
            return;
        }
        QTimer::singleShot(0, this, [translation = *translation, done] { done(true, translation); });
    });
}

void TranslationService::CancelAll()
{
    // Each abort can run the finished handler at once, which changes inFlight; walking a copy
    // keeps the loop's iterators valid.
    const auto replies = inFlight;
    inFlight.clear();
    for (const auto &reply : replies) {
        if (reply)
            reply->abort();
    }
}
