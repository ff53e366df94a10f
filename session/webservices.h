#pragma once
// The server's web services: the canned responses and the documents list fetched after login, one
// document's details when a visitor has uploaded a file, and the SOAP operations of the
// canned-response service (adding a canned response). Every request is asynchronous; its callback
// runs from the event loop, never inside the call that started it.
//
// The list requests carry the operator's password in the query, because the service takes it
// there. So the full address is never written anywhere: failures are recorded with the path alone,
// and redirects are followed only within the same scheme, host and port.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "session/dispatchports.h"

class QNetworkReply;
class clsChatCannedSubject;
class clsUploadedFile;

// The handshake asks for the lists after login through WebFetches (ServerDispatcher::SetWebFetches).
class WebServices : public QObject, public WebFetches
{
    Q_OBJECT
public:
    // Whole-request limits (connect, redirects and transfer together); tests shorten them.
    struct Timeouts
    {
        int listMs = 30000;
        int detailsMs = 60000;
        int addCannedMs = 30000;
        int documentWriteMs = 120000;
    };

    explicit WebServices(QObject *parent = nullptr);
    ~WebServices() override;

    void SetTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }

    // The server's canned responses, then (from a 2018 server) the documents list, one after the
    // other; done runs once both have finished, whether they succeeded or not. A failed request
    // leaves its list as it was. With no web-service address nothing is requested and done runs.
    void GetServerCannedResponses(std::function<void()> done) override;

    // The document of that hashed name brought up to date from the server (added to the documents
    // list when it was not there), or null: always null before a 2018 server, and when the request
    // fails or the reply describes no document.
    using FileCallback = std::function<void(std::shared_ptr<clsUploadedFile> file)>;
    void GetUploadedFile(const QString &hashedFileName, FileCallback done) override;

    // The namespace of the canned-response service (also the start of every SoapAction):
    // "http://" + host + "/webservices/kb/", host = the setting WebServiceNamespaceHost, or when that
    // is empty the host of WebChartsURL without its port.
    static QString ServiceNamespace();

    // A SOAP POST of envelope to WebChartsURL + "CannedResponseService.asmx?AspxAutoDetectCookieSupport=1"
    // with "SoapAction" = ServiceNamespace() + operation. done runs exactly once, from the event
    // loop: ok only for HTTP 200 within timeoutMs; any other status, a time-out, a base address that
    // is not http or https and a request cut off by CancelAll (the session's end) fail.
    using Finished = std::function<void(bool ok, const QByteArray &body)>;
    void PostSoap(const QString &operation, const QByteArray &envelope, int timeoutMs, Finished done);

    // Adds the response under the subject on the server (operation AddCannedResponse). done gets the
    // identifier the service gave it, or 0 when it gave none (every failure is recorded in the debug
    // notes, never with the password).
    using IdCallback = std::function<void(qint64 id)>;
    void AddCannedResponse(const clsChatCannedSubject &subject, const QString &response,
                           const QDateTime &dated, IdCallback done);
    // The request AddCannedResponse sends, from the settings and site list of the moment.
    static QByteArray AddCannedResponseEnvelope(const clsChatCannedSubject &subject, const QString &response,
                                                const QDateTime &dated);

    // A document uploaded to the store (operation DocumentWrite): stored with its address and hashed
    // name, refused with the service's message, unreadable (an answer came, but with no result in
    // it: a fault or a page of another kind), or failed (no answer, an error status, a time-out).
    struct DocumentWriteResult
    {
        enum class Outcome { Failed, Refused, Stored, Unreadable };
        Outcome outcome = Outcome::Failed;
        QString url;
        QString hashedName;
        QString message;
    };
    using DocumentCallback = std::function<void(const DocumentWriteResult &result)>;
    void DocumentWrite(const QString &fileName, const QByteArray &contents, DocumentCallback done);
    // The SOAP 1.2 request: ten lines, the contents in Base64 lines of 76 characters.
    static QByteArray DocumentWriteEnvelope(const QString &fileName, const QByteArray &contents);
    // Base64 in lines of 76 characters, broken by CR LF as in MIME.
    static QString Base64Lines(const QByteArray &contents);
    // What the reply's first DocumentWriteResult says, entity references decoded.
    static DocumentWriteResult DocumentWriteReply(const QByteArray &body);

    // Ends every request in flight and drops every callback not yet run: nothing of a session that
    // has ended reaches the next one (no "@GET" for an old login, no document for a closed chat).
    // A SOAP caller hears of it as a failure.
    void CancelAll();
    void SessionEnded() override { CancelAll(); }

    // Requests in flight.
    int Pending() const { return int(inFlight.size()); }

    // Every byte of the UTF-8 form other than A-Z, a-z, 0-9, "-", ".", "_", "~" as "%XX".
    static QByteArray PercentEncode(const QString &value);

private:
    // GET of WebChartsURL-style base + path + query. Failures are recorded with the path only.
    void Get(const QString &base, const QString &path, const QByteArray &query, int timeoutMs,
             Finished finished);
    void FetchDocumentList(const QString &base, const QByteArray &credentials, std::function<void()> done);
    // Runs f from the event loop unless CancelAll comes first.
    void Later(std::function<void()> f);
    // Starts the whole-request limit of a reply; the flag turns true when it ran out.
    std::shared_ptr<bool> Limit(QNetworkReply *reply, int timeoutMs);
    // Deletes the reply file of a list request; writes the reply body into it after a success.
    void RemoveReplyFile(const QString &name) const;
    void WriteReplyFile(const QString &name, const QByteArray &body) const;

    QNetworkAccessManager network;
    Timeouts m_timeouts;
    QList<QPointer<QNetworkReply>> inFlight;
    // Raised by CancelAll; a callback from an older generation is dropped.
    quint64 generation = 0;
};
