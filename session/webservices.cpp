/*
 * Sends the web-service requests of the session and hands their replies on, as updates of the
 * shared canned-response and document lists or as results to a callback. Plain queries go through
 * Get and SOAP operations through PostSoap; both check the address, list the reply in inFlight and
 * put a time limit on it. The generation number ties a request to its session: CancelAll raises it
 * and aborts what runs, after which a GET callback is dropped while a SOAP caller is still told of
 * a failure. Addresses, names and passwords are read from modGlobals::Globals, which must be set
 * before a request is made.
 */
#include "session/webservices.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/uploadedfiles.h"
#include "session/soapenvelope.h"

namespace {

// The two raw list replies are kept under these names in the settings folder. This code only
// removes and writes them; the lists are filled from the reply in memory.
const QString kCannedFile = QStringLiteral("servercanned.xml");
const QString kDocumentsFile = QStringLiteral("documentlist.xml");

// The service's paths as its installations answer them: the list paths in lower case, the details
// path in mixed case.
const QString kCannedPath = QStringLiteral("cannedresponseservice.asmx/GetAllResponses");
const QString kDocumentsPath = QStringLiteral("cannedresponseservice.asmx/DocumentList");
const QString kDetailsPath = QStringLiteral("CannedResponseService.asmx/DocumentInfo");
// Also put before the operation name in the debug notes, which so name the request without its
// full address.
const QString kSoapPath = QStringLiteral("CannedResponseService.asmx");

// Decodes a reply as UTF-8 and drops a byte order mark left at the front, so that the text handed
// to the parsers begins with the markup itself.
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
    // The limit ends a reply by aborting it, which Qt reports as a cancelled operation, so the
    // flag has to be asked before the reply's own error.
    if (timedOut)
        return QStringLiteral("no reply within the time limit");
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        return QStringLiteral("redirect to another address refused");
    // Reached when the transfer itself went well but the status was not 200, for instance a 204.
    if (reply->error() == QNetworkReply::NoError)
        return QStringLiteral("HTTP status %1")
            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    // A status says more than Qt's error name, so a 404 reads "HTTP status 404" and not
    // "ContentNotFoundError". A status of 0 means no HTTP answer came, as with a refused
    // connection, and the error's name is used then.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0)
        return QStringLiteral("HTTP status %1").arg(status);
    // valueToKey gives null for a value the enum has no name for; the bare number is written
    // instead.
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    return name ? QString::fromLatin1(name) : QStringLiteral("network error %1").arg(int(reply->error()));
}

} // namespace

WebServices::WebServices(QObject *parent)
    : QObject(parent)
{}

WebServices::~WebServices()
{
    // Done in the destructor's body because aborting runs the finished handlers at once, and they
    // still use inFlight and generation. The network member, destroyed later, would take its
    // replies with it.
    CancelAll();
}

QByteArray WebServices::PercentEncode(const QString &value)
{
    // QByteArray's encoder keeps exactly the unreserved set and writes upper-case digits.
    return value.toUtf8().toPercentEncoding();
}

void WebServices::CancelAll()
{
    // Must come before the aborts: the handlers compare the generation they started in with this
    // one while abort() is still running.
    ++generation;
    // Aborting finishes the reply at once; its handler sees the new generation and drops it.
    const auto replies = inFlight;
    // The loop walks a copy, since each aborted reply's handler removes itself from inFlight and
    // would change the list under the loop. A QPointer that has become null belongs to a reply
    // already deleted.
    inFlight.clear();
    for (const auto &reply : replies) {
        if (reply)
            reply->abort();
    }
}

void WebServices::Later(std::function<void()> f)
{
    // The generation is captured when the call is queued and compared when it runs, so a CancelAll
    // in between drops f. With this as the context, the timer does not fire into a destroyed
    // object either.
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
    // Encoding each value keeps it from breaking the query apart: a password "a&b=c" goes out as
    // "a%26b%3Dc" and stays one field.
    const QByteArray credentials = "Username=" + PercentEncode(globals.ServerUserName) +
                                   "&Password=" + PercentEncode(globals.ServerPassword) +
                                   "&AspxAutoDetectCookieSupport=1";
    // Read now and carried along with the base and the credentials, so both requests of one fetch
    // use the same settings even if these change between the replies.
    const bool withDocuments = globals.Server2018;

    // The old file goes before the request starts, so a fetch that fails leaves no file that could
    // pass for its reply.
    RemoveReplyFile(kCannedFile);
    Get(base, kCannedPath, credentials, m_timeouts.listMs,
        [this, base, credentials, withDocuments, done = std::move(done)](bool ok, const QByteArray &body) {
            if (ok) {
                WriteReplyFile(kCannedFile, body);
                modGlobals::CannedResponses->UpdateFromXML(replyText(body));
            }
            // Outside the success branch on purpose: a failed canned-response request neither
            // holds up the documents list nor keeps done from running. After CancelAll this
            // callback is not reached, so the second request is not started for an ended session.
            if (withDocuments)
                FetchDocumentList(base, credentials, done);
            else
                done();
        });
}

void WebServices::FetchDocumentList(const QString &base, const QByteArray &credentials,
                                    std::function<void()> done)
{
    // Removed only when the documents are asked for; without a 2018 server an existing file stays
    // as it is.
    RemoveReplyFile(kDocumentsFile);
    Get(base, kDocumentsPath, credentials, m_timeouts.listMs,
        [this, done = std::move(done)](bool ok, const QByteArray &body) {
            if (ok) {
                WriteReplyFile(kDocumentsFile, body);
                modGlobals::UploadedFiles->UpdateFromXML(replyText(body));
            }
            // Runs after a failure too, since the caller waits for the end of the fetch and not
            // for its success.
            done();
        });
}

void WebServices::GetUploadedFile(const QString &hashedFileName, FileCallback done)
{
    if (!modGlobals::Globals->Server2018) {
        Later([done = std::move(done)] { done(nullptr); });
        return;
    }
    // Needs no Later of its own: Get answers from the event loop even when it refuses the address.
    // A failed request passes an empty text on, so the callback hears of it in the same way as of
    // a reply.
    Get(modGlobals::Globals->WebChartsURL, kDetailsPath, "HashedFileName=" + PercentEncode(hashedFileName),
        m_timeouts.detailsMs, [done = std::move(done)](bool ok, const QByteArray &body) {
            done(modGlobals::UploadedFiles->UpdateSingleFile(ok ? replyText(body) : QString()));
        });
}

void WebServices::Get(const QString &base, const QString &path, const QByteArray &query, int timeoutMs,
                      Finished finished)
{
    // Nothing is put between base and path, so the base must end in its slash: one ending in "/kb"
    // would give "/kbcannedresponseservice.asmx". The query has to arrive already encoded.
    const QUrl url(base + path + QLatin1Char('?') + QString::fromLatin1(query));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        DebugNotes::Record(
            QStringLiteral("Web service %1: the server's web-service address is not an http or https address")
                .arg(path));
        // Answered through Later so that the callback does not run inside the caller's own call,
        // and is dropped like that of a real request if the session ends first.
        Later([finished = std::move(finished)] { finished(false, {}); });
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    inFlight << reply;

    const std::shared_ptr<bool> timedOut = Limit(reply, timeoutMs);

    // The lambda holds the path and not the address, since the path is what a failure note may
    // show.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, path, timedOut, started = generation, finished = std::move(finished)] {
                // The reply is still emitting its signal here, so it can only be deleted later. It
                // also leaves inFlight before the generation check, otherwise a cancelled reply
                // would be passed over by the cleanup.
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

// Bounds the whole request, not just its silent spells. The flag is shared because the timer's
// handler sets it and the reply's finished handler reads it.
std::shared_ptr<bool> WebServices::Limit(QNetworkReply *reply, int timeoutMs)
{
    // As a child of the reply the timer is deleted with it, so it cannot fire for a reply that is
    // gone.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() runs the finished handler before it returns, so the flag has to be true already
        // or the note would blame a cancelled operation.
        reply->abort();
    });
    limit->start(timeoutMs);
    return timedOut;
}

QString WebServices::ServiceNamespace()
{
    const clsGlobals &globals = *modGlobals::Globals;
    // A setting of blanks alone counts as empty and falls back to the host of WebChartsURL.
    QString host = globals.WebServiceNamespaceHost.trimmed();
    if (host.isEmpty())
        host = QUrl(globals.WebChartsURL).host();
    return QStringLiteral("http://") + host + QStringLiteral("/webservices/kb/");
}

void WebServices::PostSoap(const QString &operation, const QByteArray &envelope, int timeoutMs, Finished done)
{
    const QString where = kSoapPath + QLatin1Char(' ') + operation;
    const QUrl url(modGlobals::Globals->WebChartsURL + kSoapPath +
                   QStringLiteral("?AspxAutoDetectCookieSupport=1"));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        DebugNotes::Record(
            QStringLiteral("Web service %1: the server's web-service address is not an http or https address")
                .arg(where));
        // Uses the timer directly and not Later, which would drop the answer after a CancelAll; a
        // SOAP caller is to hear of the failure even then.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(false, {}); });
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // The action and the namespace in the envelope both come from ServiceNamespace(), so a change
    // there moves both together.
    request.setRawHeader("SoapAction", (ServiceNamespace() + operation).toUtf8());
    QNetworkReply *reply = network.post(request, envelope);
    inFlight << reply;
    const std::shared_ptr<bool> timedOut = Limit(reply, timeoutMs);

    connect(reply, &QNetworkReply::finished, this,
            [this, reply, where, timedOut, started = generation, done = std::move(done)] {
                reply->deleteLater();
                inFlight.removeAll(reply);
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Unlike in Get, an older generation does not end the handler; it only makes the
                // result a failure with its own reason in the notes. Callers must therefore expect
                // their callback shortly after the session has ended.
                const bool cancelled = started != generation;
                const bool ok =
                    !cancelled && !*timedOut && reply->error() == QNetworkReply::NoError && status == 200;
                QByteArray body;
                if (ok) {
                    // Read now because the reply may already be deleted when the queued answer
                    // runs; the callback gets this copy.
                    body = reply->readAll();
                } else {
                    DebugNotes::Record(QStringLiteral("Web service %1 failed: %2")
                                           .arg(where, cancelled ? QStringLiteral("the session ended")
                                                                 : failureText(reply, *timedOut)));
                }
                // Unlike the list fetches, a caller of an operation always hears how it ended; the
                // abort of CancelAll arrives inside that call, so the answer waits for the event loop.
                QTimer::singleShot(0, this, [ok, body, done] { done(ok, body); });
            });
}

// Builds the body lines for a new entry under subject.ID and leaves the wrapping to
// Soap::Envelope. Texts pass through the Soap helpers so that a "<" or "&" in them cannot end an
// element. The date carries no zone or fraction of a second, so dated is sent by its own clock
// reading. The result holds the password and must not be written to the notes.
QByteArray WebServices::AddCannedResponseEnvelope(const clsChatCannedSubject &subject,
                                                  const QString &response, const QDateTime &dated)
{
    const clsGlobals &globals = *modGlobals::Globals;
    QStringList lines = {QStringLiteral("<CannedInfo>"), QStringLiteral(" <CannedID>0</CannedID>")};
    if (globals.Server2018) {
        // Without a sites list the element is still sent, only empty.
        const QString keys = modGlobals::Sites ? modGlobals::Sites->SiteKeysList() : QString();
        lines << QStringLiteral(" <SiteKeys>") + Soap::CharData(keys) + QStringLiteral("</SiteKeys>");
    }
    lines << QStringLiteral(" <ParentCannedID>") + ExtensionMethods::ToString(subject.ID) +
                 QStringLiteral("</ParentCannedID>")
          << QStringLiteral(" <Content>") + Soap::Entities(response) + QStringLiteral("</Content>")
          << QStringLiteral(" <Attachments></Attachments>")
          << QStringLiteral(" <CreatedByUser>") + Soap::CharData(globals.ServerUserName) +
                 QStringLiteral("</CreatedByUser>")
          << QStringLiteral(" <Dated>") + dated.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
                 QStringLiteral("</Dated>")
          << QStringLiteral(" <Keywords></Keywords>") << QStringLiteral(" <SkillID>0</SkillID>")
          << QStringLiteral(" <Subject>") + Soap::CharData(subject.Subject) + QStringLiteral("</Subject>")
          << QStringLiteral("</CannedInfo>")
          << QStringLiteral("<Username>") + Soap::CharData(globals.ServerUserName) +
                 QStringLiteral("</Username>")
          << QStringLiteral("<Password>") + Soap::CharData(globals.ServerPassword) +
                 QStringLiteral("</Password>");
    return Soap::Envelope(QStringLiteral("AddCannedResponse"), ServiceNamespace(), lines);
}

void WebServices::AddCannedResponse(const clsChatCannedSubject &subject, const QString &response,
                                    const QDateTime &dated, IdCallback done)
{
    PostSoap(QStringLiteral("AddCannedResponse"), AddCannedResponseEnvelope(subject, response, dated),
             m_timeouts.addCannedMs, [done = std::move(done)](bool ok, const QByteArray &body) {
                 // PostSoap has already recorded why, so nothing is noted a second time.
                 if (!ok) {
                     done(0);
                     return;
                 }
                 const QString result =
                     ExtensionMethods::ExtractTag(replyText(body), u"AddCannedResponseResult");
                 const qint64 id = leadingInt(result);
                 // The request succeeded but brought no usable identifier. The note quotes at most
                 // 40 characters of the result, and an identifier such as -1 reaches the caller as
                 // 0, its one sign of failure.
                 if (id <= 0) {
                     DebugNotes::Record(
                         QStringLiteral("Web service %1 AddCannedResponse: the reply gave no identifier (%2)")
                             .arg(kSoapPath, result.isEmpty()
                                                 ? QStringLiteral("no AddCannedResponseResult")
                                                 : QStringLiteral("result \"%1\"").arg(result.left(40))));
                 }
                 done(qMax<qint64>(id, 0));
             });
}

void WebServices::RemoveReplyFile(const QString &name) const
{
    // The folder is checked first because a QDir of an empty path means the working directory, and
    // a file of that name there would be deleted. A file that does not exist is no error.
    const QString folder = modGlobals::Globals->SettingsFolder;
    if (!folder.isEmpty())
        QFile::remove(QDir(folder).filePath(name));
}

void WebServices::WriteReplyFile(const QString &name, const QByteArray &body) const
{
    const QString folder = modGlobals::Globals->SettingsFolder;
    if (folder.isEmpty())
        return;
    // A failed write is only noted: the file is a copy, and the list is updated from the reply all
    // the same.
    QString error;
    if (!clsGlobals::ReplaceFile(QDir(folder).filePath(name), body, &error))
        DebugNotes::Record(QStringLiteral("Could not write %1 in the settings folder: %2").arg(name, error));
}

QString WebServices::Base64Lines(const QByteArray &contents)
{
    const QByteArray encoded = contents.toBase64();
    QByteArray lines;
    // Each break goes before a line and not after it, so the text does not end in one. For
    // example, 60 bytes encode to 80 characters, giving a line of 76, a CR LF and a line of 4;
    // empty contents give an empty text.
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        if (at > 0)
            lines += "\r\n";
        lines += encoded.mid(at, 76);
    }
    return QString::fromLatin1(lines);
}

QByteArray WebServices::DocumentWriteEnvelope(const QString &fileName, const QByteArray &contents)
{
    const clsGlobals &globals = *modGlobals::Globals;
    // The namespace stands in a quoted attribute, where a double quote would end the value, so
    // quotes are replaced on top of the usual character-data escaping.
    const QString ns = Soap::CharData(ServiceNamespace()).replace(QLatin1Char('"'), QLatin1String("&quot;"));
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"),
        QStringLiteral("<soap12:Body>"),
        QStringLiteral("<DocumentWrite xmlns=\"") + ns + QStringLiteral("\">"),
        QStringLiteral("<Contents>") + Base64Lines(contents) + QStringLiteral("</Contents>"),
        QStringLiteral("<FileName>") + Soap::CharData(fileName) + QStringLiteral("</FileName>"),
        QStringLiteral("<UserName>") + Soap::CharData(globals.ServerUserName) + QStringLiteral("</UserName>"),
        QStringLiteral("<Password>") + Soap::CharData(globals.ServerPassword) + QStringLiteral("</Password>"),
        QStringLiteral("</DocumentWrite>"),
        QStringLiteral("</soap12:Body>"),
        QStringLiteral("</soap12:Envelope>"),
    };
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// Cuts the result out by its plain tags, then decodes and sorts it. A reply without the pair of
// tags returns the default outcome Failed, which DocumentWrite relies on to recognise an
// unreadable answer.
WebServices::DocumentWriteResult WebServices::DocumentWriteReply(const QByteArray &body)
{
    DocumentWriteResult result;
    const QString text = replyText(body);
    const QString open = QStringLiteral("<DocumentWriteResult>");
    const qsizetype start = text.indexOf(open);
    const qsizetype end = start < 0 ? -1 : text.indexOf(QStringLiteral("</DocumentWriteResult>"));
    // Also catches a closing tag that stands before the opening one, for which the length computed
    // below would be negative.
    if (start < 0 || end < start + open.size())
        return result;
    QString value = text.mid(start + open.size(), end - start - open.size());
    // The result is XML character data: "&amp;" in an address is "&" to the visitor.
    QXmlStreamReader reader(QStringLiteral("<r>") + value + QStringLiteral("</r>"));
    // The wrapping element turns the fragment into a document the reader accepts. If it holds a
    // stray "&" or a nested element, the reader reports an error and the raw text is kept.
    if (reader.readNextStartElement()) {
        const QString decoded = reader.readElementText();
        if (!reader.hasError())
            value = decoded;
    }
    if (value.startsWith(QLatin1String("Error ["), Qt::CaseInsensitive)) {
        result.outcome = DocumentWriteResult::Outcome::Refused;
        // The first 7 characters are "Error [" and the last is taken to be the closing bracket:
        // "Error [Too big]" has 15 characters, so 7 are taken from position 7, giving "Too big".
        // With 8 characters or fewer there is no message.
        result.message = value.size() > 8 ? value.mid(7, value.size() - 8) : QString();
        return result;
    }
    result.outcome = DocumentWriteResult::Outcome::Stored;
    result.url = value;
    // The hashed name is what follows the first "=": "view.aspx?f=ab12" gives "ab12". An address
    // without "=" serves as the name whole.
    const qsizetype equals = value.indexOf(QLatin1Char('='));
    result.hashedName = equals >= 0 ? value.mid(equals + 1) : value;
    return result;
}

void WebServices::DocumentWrite(const QString &fileName, const QByteArray &contents, DocumentCallback done)
{
    PostSoap(QStringLiteral("DocumentWrite"), DocumentWriteEnvelope(fileName, contents),
             m_timeouts.documentWriteMs, [done = std::move(done)](bool ok, const QByteArray &body) {
                 DocumentWriteResult result;
                 if (ok) {
                     result = DocumentWriteReply(body);
                     // The parser's Failed means here that an answer did come but held no result,
                     // so it becomes Unreadable. Failed stays for requests that brought no good
                     // answer, which PostSoap has noted itself.
                     if (result.outcome == DocumentWriteResult::Outcome::Failed) {
                         result.outcome = DocumentWriteResult::Outcome::Unreadable;
                         DebugNotes::Record(QStringLiteral("Web service %1 DocumentWrite: the reply has no "
                                                           "DocumentWriteResult")
                                                .arg(kSoapPath));
                     }
                 }
                 done(result);
             });
}
