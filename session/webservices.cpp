#include "session/webservices.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "core/debugnotes.h"
#include "model/modglobals.h"

namespace {

const QString kCannedFile = QStringLiteral("servercanned.xml");
const QString kDocumentsFile = QStringLiteral("documentlist.xml");

// The service's paths as its installations answer them: the list paths in lower case, the details
// path in mixed case.
const QString kCannedPath = QStringLiteral("cannedresponseservice.asmx/GetAllResponses");
const QString kDocumentsPath = QStringLiteral("cannedresponseservice.asmx/DocumentList");
const QString kDetailsPath = QStringLiteral("CannedResponseService.asmx/DocumentInfo");

QString replyText(const QByteArray &body)
{
    QString text = QString::fromUtf8(body);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Why a request failed, in words that never hold its address (Qt's errorString() does).
QString failureText(QNetworkReply *reply, bool timedOut)
{
    if (timedOut)
        return QStringLiteral("no reply within the time limit");
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        return QStringLiteral("redirect to another address refused");
    if (reply->error() == QNetworkReply::NoError)
        return QStringLiteral("HTTP status %1")
            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0)
        return QStringLiteral("HTTP status %1").arg(status);
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    return name ? QString::fromLatin1(name) : QStringLiteral("network error %1").arg(int(reply->error()));
}

} // namespace

WebServices::WebServices(QObject *parent)
    : QObject(parent)
{}

WebServices::~WebServices()
{
    CancelAll();
}

QByteArray WebServices::PercentEncode(const QString &value)
{
    // QByteArray's encoder keeps exactly the unreserved set and writes upper-case digits.
    return value.toUtf8().toPercentEncoding();
}

void WebServices::CancelAll()
{
    ++generation;
    // Aborting finishes the reply at once; its handler sees the new generation and drops it.
    const auto replies = inFlight;
    inFlight.clear();
    for (const auto &reply : replies) {
        if (reply)
            reply->abort();
    }
}

void WebServices::Later(std::function<void()> f)
{
    QTimer::singleShot(0, this, [this, f = std::move(f), started = generation] {
        if (started == generation)
            f();
    });
}

void WebServices::GetServerCannedResponses(std::function<void()> done)
{
    const clsGlobals &globals = *modGlobals::Globals;
    const QString base = globals.WebChartsURL;
    if (base.isEmpty()) {
        Later(std::move(done));
        return;
    }
    const QByteArray credentials = "Username=" + PercentEncode(globals.ServerUserName) +
                                   "&Password=" + PercentEncode(globals.ServerPassword) +
                                   "&AspxAutoDetectCookieSupport=1";
    const bool withDocuments = globals.Server2018;

    RemoveReplyFile(kCannedFile);
    Get(base, kCannedPath, credentials, timeouts.listMs,
        [this, base, credentials, withDocuments, done = std::move(done)](bool ok, const QByteArray &body) {
            if (ok) {
                WriteReplyFile(kCannedFile, body);
                modGlobals::CannedResponses->UpdateFromXML(replyText(body));
            }
            if (withDocuments)
                FetchDocumentList(base, credentials, done);
            else
                done();
        });
}

void WebServices::FetchDocumentList(const QString &base, const QByteArray &credentials,
                                    std::function<void()> done)
{
    RemoveReplyFile(kDocumentsFile);
    Get(base, kDocumentsPath, credentials, timeouts.listMs,
        [this, done = std::move(done)](bool ok, const QByteArray &body) {
            if (ok) {
                WriteReplyFile(kDocumentsFile, body);
                modGlobals::UploadedFiles->UpdateFromXML(replyText(body));
            }
            done();
        });
}

void WebServices::GetUploadedFile(const QString &hashedFileName, FileCallback done)
{
    if (!modGlobals::Globals->Server2018) {
        Later([done = std::move(done)] { done(nullptr); });
        return;
    }
    Get(modGlobals::Globals->WebChartsURL, kDetailsPath, "HashedFileName=" + PercentEncode(hashedFileName),
        timeouts.detailsMs, [done = std::move(done)](bool ok, const QByteArray &body) {
            done(modGlobals::UploadedFiles->UpdateSingleFile(ok ? replyText(body) : QString()));
        });
}

void WebServices::Get(const QString &base, const QString &path, const QByteArray &query, int timeoutMs,
                      Finished finished)
{
    const QUrl url(base + path + QLatin1Char('?') + QString::fromLatin1(query));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        DebugNotes::Record(
            QStringLiteral("Web service %1: the server's web-service address is not an http or https address")
                .arg(path));
        Later([finished = std::move(finished)] { finished(false, {}); });
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    inFlight << reply;

    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    limit->start(timeoutMs);

    connect(reply, &QNetworkReply::finished, this,
            [this, reply, path, timedOut, started = generation, finished = std::move(finished)] {
                reply->deleteLater();
                inFlight.removeAll(reply);
                if (started != generation)
                    return;
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Only a 200 carries data: an error page must never be read as a list.
                const bool ok = !*timedOut && reply->error() == QNetworkReply::NoError && status == 200;
                if (!ok) {
                    DebugNotes::Record(
                        QStringLiteral("Web service %1 failed: %2").arg(path, failureText(reply, *timedOut)));
                    finished(false, {});
                    return;
                }
                finished(true, reply->readAll());
            });
}

void WebServices::RemoveReplyFile(const QString &name) const
{
    const QString folder = modGlobals::Globals->SettingsFolder;
    if (!folder.isEmpty())
        QFile::remove(QDir(folder).filePath(name));
}

void WebServices::WriteReplyFile(const QString &name, const QByteArray &body) const
{
    const QString folder = modGlobals::Globals->SettingsFolder;
    if (folder.isEmpty())
        return;
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        DebugNotes::Record(QStringLiteral("Could not write %1 in the settings folder").arg(name));
}
