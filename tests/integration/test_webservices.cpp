/*
 * Runs the web service client against a local HTTP responder and checks the requests it sends, the
 * global lists it changes, the reply files it leaves in the settings folder and the notes it
 * records. init() gives each test new globals, a folder, a responder and a client, and points the
 * globals at them. A test then changes settings and replies before it calls FetchLists() or
 * FetchFile(), which run the event loop until the callback arrives. Reply bodies come from small
 * builders, and the global lists are flattened into strings so that one comparison covers both
 * content and order.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/debugnotes.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/uploadedfiles.h"
#include "session/webservices.h"
#include "support/httpresponder.h"
#include "support/testmain.h"

namespace {

const QString kCanned = QStringLiteral("/cannedresponseservice.asmx/GetAllResponses");
const QString kDocuments = QStringLiteral("/cannedresponseservice.asmx/DocumentList");
// Spelled with capitals, unlike the two paths above. Targets are compared as text, so the
// difference matters.
const QString kDetails = QStringLiteral("/CannedResponseService.asmx/DocumentInfo");
// The ampersand and the blank need encoding in a query, while "s3cr" reads the same raw or
// encoded. A search for that part therefore finds the password in either form.
const QString kSecret = QStringLiteral("s3cr&t pw");

// Subject and content are inserted unescaped. The CR LF after the declaration lets the comparison
// with servercanned.xml notice a file whose line ends were changed on writing.
QByteArray cannedReply(const QString &subject, const QString &content)
{
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ArrayOfClsCannedInfo><clsCannedInfo><CannedID>1"
            "</CannedID><Content>" +
            content + "</Content><Subject>" + subject + "</Subject></clsCannedInfo></ArrayOfClsCannedInfo>")
        .toUtf8();
}

// One element without an XML declaration, so it serves alone as the reply to DocumentInfo, or
// joined with others inside documentsReply().
QByteArray document(const QString &name, const QString &hashed)
{
    return ("<clsDocument><FileName>" + name + "</FileName><HashedFileName>" + hashed +
            "</HashedFileName><URL>https://files.example/" + hashed +
            "</URL><Size>10</Size><CreatedByUser>ann</CreatedByUser></clsDocument>")
        .toUtf8();
}

QByteArray documentsReply(const QByteArray &documents)
{
    return "<?xml version=\"1.0\"?><ArrayOfClsDocument>" + documents + "</ArrayOfClsDocument>";
}

// One "subject|response" entry for each response, in stored order, so "Old|kept" before
// "Sales|Hello" also proves which came first.
QStringList cannedSummary()
{
    QStringList out;
    for (const auto &s : modGlobals::CannedResponses->Subjects)
        for (const auto &r : s->Responses)
            out << s->Subject + "|" + r->Response;
    return out;
}

// One "name/hash" entry for each document, in list order.
QStringList documentNames()
{
    QStringList out;
    for (const auto &f : modGlobals::UploadedFiles->List())
        out << f->FileName + "/" + f->HashedFileName;
    return out;
}

HttpResponder::Reply answer(int status, const QByteArray &body)
{
    HttpResponder::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// Builds the reply for a named kind of failure; elsewhere is a second responder that the redirect
// points to. A kind without a branch here gets the default reply, so a new one needs its own
// branch.
HttpResponder::Reply failing(const QString &kind, const HttpResponder &elsewhere)
{
    HttpResponder::Reply reply;
    if (kind == "status 500") {
        reply.status = 500;
        // The error page is itself a well-formed list. A client that read the body in spite of the
        // status would add "Error|page" and be noticed.
        reply.body = cannedReply("Error", "page");
    } else if (kind == "status 404") {
        reply.status = 404;
    } else if (kind == "time-out") {
        reply.silent = true;
    } else if (kind == "redirect elsewhere") {
        reply.status = 302;
        reply.headers << qMakePair(QByteArray("Location"), (elsewhere.BaseUrl() + "x").toUtf8());
    }
    return reply;
}

} // namespace

// Needed for the reply column of uploadedFileDetails_data(), since test data travels in QVariant.
Q_DECLARE_METATYPE(HttpResponder::Reply)

class TestWebServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<HttpResponder> http;
    std::unique_ptr<WebServices> services;

    QString FilePath(const QString &name) const { return QDir(folder->path()).filePath(name); }

    // Leaves a file as an earlier fetch might have. The file closes when f goes out of scope, so
    // the text is on disk before the fetch begins.
    void WriteStale(const QString &name)
    {
        QFile f(FilePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }

    // Runs the list fetches to their end.
    void FetchLists()
    {
        bool done = false;
        services->GetServerCannedResponses([&] { done = true; });
        // The callback must not run inside the call that started it, not even when there is no
        // address and so nothing to send.
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // By the time the callback has run, no request may still count as pending.
        QCOMPARE(services->Pending(), 0);
    }

    // Returns the file handed to the callback, which is null if the service found none. A callback
    // that does not come also gives null, but then the check below has already failed the test.
    std::shared_ptr<clsUploadedFile> FetchFile(const QString &hashed)
    {
        bool done = false;
        std::shared_ptr<clsUploadedFile> file;
        services->GetUploadedFile(hashed, [&](std::shared_ptr<clsUploadedFile> f) {
            done = true;
            file = f;
        });
        // The macro leaves its function with a plain return on failure, which does not fit a
        // function returning a pointer, so the lambda takes that return.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
        return file;
    }

private Q_SLOTS:
    void init()
    {
        // Must come first: it creates the objects that the settings below and the lists in the
        // tests are reached through.
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        folder = std::make_unique<QTemporaryDir>();
        http = std::make_unique<HttpResponder>();
        services = std::make_unique<WebServices>();
        // Generous for replies that come; the time-out cases shorten it.
        services->SetTimeouts({5000, 5000});
        auto &g = *modGlobals::Globals;
        g.SettingsFolder = folder->path();
        g.WebChartsURL = http->BaseUrl();
        g.ServerUserName = "ann";
        g.ServerPassword = kSecret;
        // With this on, a list fetch asks for both lists. Tests that want the canned responses
        // alone switch it off.
        g.Server2018 = true;
    }

    void cleanup()
    {
        // The client goes before the responder it may still be talking to.
        services.reset();
        http.reset();
    }

    void queryValuesArePercentEncoded_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "ann"
                               << "pw"
                               << "Username=ann&Password=pw";
        QTest::newRow("ampersand") << "a&b"
                                   << "pw"
                                   << "Username=a%26b&Password=pw";
        QTest::newRow("blank") << "ann"
                               << "my pw"
                               << "Username=ann&Password=my%20pw";
        // The delimiters would otherwise split the query or end it. The percent sign is encoded as
        // well, once, so "#?/%" becomes %23%3F%2F%25.
        QTest::newRow("delimiters") << "a=b+c"
                                    << "#?/%"
                                    << "Username=a%3Db%2Bc&Password=%23%3F%2F%25";
        // Letters, digits and "-._~" have no special meaning in an address and stay as they are.
        QTest::newRow("unreserved kept") << "a-b.c_d~e"
                                         << "AZaz09"
                                         << "Username=a-b.c_d~e&Password=AZaz09";
        // Encoding works on the UTF-8 bytes, not on characters: "ë" gives the two bytes C3 AB and
        // "€" the three bytes E2 82 AC.
        QTest::newRow("non-ASCII as UTF-8")
            << QString::fromUtf8("Zoë") << QString::fromUtf8("€") << "Username=Zo%C3%AB&Password=%E2%82%AC";
        // Empty values keep their names, so both parameters are still sent.
        QTest::newRow("empty") << ""
                               << ""
                               << "Username=&Password=";
    }
    void queryValuesArePercentEncoded()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, query);
        modGlobals::Globals->ServerUserName = user;
        modGlobals::Globals->ServerPassword = password;
        // Keeps the document list out, so exactly one request line is expected.
        modGlobals::Globals->Server2018 = false;
        FetchLists();
        // Compares the raw request line, so the order of the parameters and the exact escapes are
        // covered too.
        QCOMPARE(http->requestLines,
                 QStringList{"GET " + kCanned + "?" + query + "&AspxAutoDetectCookieSupport=1 HTTP/1.1"});
    }

    // An older server is asked only for the canned responses, and the document list keeps what it
    // had.
    void listsOnlyFromA2018Server_data()
    {
        QTest::addColumn<bool>("server2018");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("2018") << true << QStringList{kCanned, kDocuments}
                              << QStringList{"a.pdf/h1", "b.png/h2"};
        QTest::newRow("older") << false << QStringList{kCanned} << QStringList{"old.txt/h0"};
    }
    void listsOnlyFromA2018Server()
    {
        QFETCH(bool, server2018);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, documents);
        modGlobals::Globals->Server2018 = server2018;
        // Both lists start with an old entry, which shows the difference between them: fetched
        // documents replace the old ones, fetched responses are added to them.
        modGlobals::UploadedFiles->UpdateFromXML(
            QString::fromUtf8(documentsReply(document("old.txt", "h0"))));
        modGlobals::CannedResponses->Update("Old|kept\t");
        http->SetReply(kCanned, 200, cannedReply("Sales", "Hello"));
        const QByteArray list = documentsReply(document("a.pdf", "h1") + document("b.png", "h2"));
        http->SetReply(kDocuments, 200, list);

        FetchLists();

        QStringList requested;
        // Cuts off the query, which queryValuesArePercentEncoded() covers, and keeps the path.
        for (const QString &target : http->Targets())
            requested << target.section('?', 0, 0);
        // The order counts as well: the canned responses are asked for first.
        QCOMPARE(requested, paths);
        // The service's responses come on top of those the server sent in its settings.
        QCOMPARE(cannedSummary(), (QStringList{"Old|kept", "Sales|Hello"}));
        QCOMPARE(documentNames(), documents);
        QFile canned(FilePath("servercanned.xml"));
        QVERIFY(canned.open(QIODevice::ReadOnly));
        // Opened without text mode, so the stored file must match the reply byte for byte.
        QCOMPARE(canned.readAll(), cannedReply("Sales", "Hello"));
        // The file belongs to the document request, so it appears only where that request was
        // made.
        QCOMPARE(QFile::exists(FilePath("documentlist.xml")), server2018);
    }

    // A failed request leaves its list as it was; the stale reply file is gone either way; the
    // other request still runs; and nothing recorded holds the password.
    void failureLeavesListUnchanged_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("cannedFails");
        QTest::addColumn<QString>("note");
        // Each kind is tried on both requests, which gives eight rows, such as "canned: status
        // 500" and "documents: status 500".
        for (const QString kind : {"status 500", "status 404", "time-out", "redirect elsewhere"}) {
            // The note names the cause, not the address: "HTTP status 500" for a status, and a
            // text of its own for a time-out and for a refused redirect.
            const QString why = kind == "time-out"             ? "no reply within the time limit"
                                : kind == "redirect elsewhere" ? "redirect to another address refused"
                                                               : "HTTP " + kind;
            QTest::addRow("canned: %s", qPrintable(kind))
                << kind << true << "Web service cannedresponseservice.asmx/GetAllResponses failed: " + why;
            QTest::addRow("documents: %s", qPrintable(kind))
                << kind << false << "Web service cannedresponseservice.asmx/DocumentList failed: " + why;
        }
    }
    void failureLeavesListUnchanged()
    {
        QFETCH(QString, failure);
        QFETCH(bool, cannedFails);
        QFETCH(QString, note);
        HttpResponder elsewhere;
        modGlobals::CannedResponses->Update("Old|kept\t");
        modGlobals::UploadedFiles->UpdateFromXML(
            QString::fromUtf8(documentsReply(document("old.txt", "h0"))));
        WriteStale("servercanned.xml");
        WriteStale("documentlist.xml");
        // The request that is not meant to fail gets a usable reply of its own type, so its list
        // must change while the other stays.
        const HttpResponder::Reply good =
            answer(200, cannedFails ? documentsReply(document("new.txt", "h9")) : cannedReply("New", "line"));
        // Shortened only for this kind, so that a slow machine does not turn the other failures
        // into time-outs.
        if (failure == "time-out")
            services->SetTimeouts({300, 300});
        http->SetReply(cannedFails ? kCanned : kDocuments, failing(failure, elsewhere));
        http->SetReply(cannedFails ? kDocuments : kCanned, good);

        FetchLists();

        // One line for each list: the failure neither stops the other request nor causes a second
        // try.
        QCOMPARE(http->requestLines.size(), 2);
        // The client must not follow a redirect that leaves the service's address, so the second
        // responder sees nothing.
        QVERIFY(elsewhere.requestLines.isEmpty());
        QCOMPARE(cannedSummary(),
                 cannedFails ? QStringList{"Old|kept"} : (QStringList{"Old|kept", "New|line"}));
        QCOMPARE(documentNames(), cannedFails ? QStringList{"new.txt/h9"} : QStringList{"old.txt/h0"});
        // Both files were written before the fetch. The one of the failed request must be gone,
        // while the other exists again with its new reply.
        QCOMPARE(QFile::exists(FilePath("servercanned.xml")), !cannedFails);
        QCOMPARE(QFile::exists(FilePath("documentlist.xml")), cannedFails);
        // Exactly one note, so the successful request records nothing.
        QCOMPARE(DebugNotes::Recent(), QStringList{note});
        QVERIFY(!DebugNotes::Recent().join("\n").contains("s3cr"));
    }

    // Cookie-support detection redirects within the service; that is followed.
    void redirectWithinTheServiceIsFollowed()
    {
        HttpResponder::Reply moved;
        moved.status = 302;
        moved.headers << qMakePair(QByteArray("Location"), (http->BaseUrl() + "moved/canned").toUtf8());
        http->SetReply(kCanned, moved);
        http->SetReply("/moved/canned", 200, cannedReply("Sales", "Hi"));
        // Without the document list, two requests can only be the first one and its redirect.
        modGlobals::Globals->Server2018 = false;
        FetchLists();
        QCOMPARE(http->Targets().size(), 2);
        // The target carries no query, so the address from the Location header is used as it
        // stands.
        QCOMPARE(http->Targets().last(), QString("/moved/canned"));
        QCOMPARE(cannedSummary(), QStringList{"Sales|Hi"});
    }

    // Status 200 with nothing in it counts as an answer: the documents are emptied, where a
    // failure would have left "old.txt/h0" in place.
    void successWithEmptyBodyEmptiesTheDocuments()
    {
        modGlobals::UploadedFiles->UpdateFromXML(
            QString::fromUtf8(documentsReply(document("old.txt", "h0"))));
        http->SetReply(kCanned, 200, {});
        http->SetReply(kDocuments, 200, {});
        FetchLists();
        QCOMPARE(documentNames(), QStringList{});
        QVERIFY(modGlobals::CannedResponses->Subjects.empty());
    }

    // An empty address means there is no service, which is no error and leaves no note. The other
    // two are unusable settings and give one note for each of the two lists.
    void noRequestWithoutAnHttpAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("notes");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("file scheme") << "file:///tmp/" << 2;
        QTest::newRow("no host") << "http:///" << 2;
    }
    void noRequestWithoutAnHttpAddress()
    {
        QFETCH(QString, base);
        QFETCH(int, notes);
        modGlobals::Globals->WebChartsURL = base;
        WriteStale("servercanned.xml");
        FetchLists();
        QVERIFY(http->requestLines.isEmpty());
        QCOMPARE(DebugNotes::Recent().size(), notes);
        // Without an address the files are not touched either; for the other rows the test makes
        // no statement about the file.
        if (base.isEmpty())
            QVERIFY(QFile::exists(FilePath("servercanned.xml")));
    }

    // The hash "h x" holds a blank, so the expected target shows it encoded as h%20x. A document
    // that is found is returned and also added behind those already listed.
    void uploadedFileDetails_data()
    {
        QTest::addColumn<bool>("server2018");
        QTest::addColumn<HttpResponder::Reply>("reply");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QStringList>("documents");
        const HttpResponder::Reply found = answer(200, document("new name.pdf", "h x"));
        HttpResponder::Reply slow;
        slow.silent = true;
        QTest::newRow("found") << true << found << "new name.pdf"
                               << QStringList{"old.txt/h0", "new name.pdf/h x"};
        // A usable reply is waiting, but an older server must not be asked at all, so no target is
        // expected.
        QTest::newRow("older server") << false << found << "" << QStringList{"old.txt/h0"};
        QTest::newRow("empty reply") << true << answer(200, {}) << "" << QStringList{"old.txt/h0"};
        // The body is a valid document with the right hash, so only the status can cause it to be
        // rejected.
        QTest::newRow("error page") << true << answer(500, document("e", "h x")) << ""
                                    << QStringList{"old.txt/h0"};
        QTest::newRow("time-out") << true << slow << "" << QStringList{"old.txt/h0"};
    }
    void uploadedFileDetails()
    {
        QFETCH(bool, server2018);
        QFETCH(HttpResponder::Reply, reply);
        QFETCH(QString, returned);
        QFETCH(QStringList, documents);
        modGlobals::Globals->Server2018 = server2018;
        modGlobals::UploadedFiles->UpdateFromXML(
            QString::fromUtf8(documentsReply(document("old.txt", "h0"))));
        http->SetReply(kDetails, reply);
        if (reply.silent)
            services->SetTimeouts({300, 300});

        const auto file = FetchFile("h x");

        // A null file is compared as an empty name, which is what the rows without a result
        // expect.
        QCOMPARE(file ? file->FileName : QString(), returned);
        QCOMPARE(documentNames(), documents);
        QCOMPARE(http->Targets(),
                 server2018 ? QStringList{kDetails + "?HashedFileName=h%20x"} : QStringList{});
    }

    // A session that ends while its fetches run: nothing of it arrives later.
    void cancelDropsEveryCallback()
    {
        HttpResponder::Reply slow;
        slow.silent = true;
        http->SetReply(kCanned, slow);
        http->SetReply(kDetails, slow);
        int called = 0;
        services->GetServerCannedResponses([&] { ++called; });
        services->GetUploadedFile("h", [&](std::shared_ptr<clsUploadedFile>) { ++called; });
        // Both requests must have arrived, so that the cancelling meets them in flight and not
        // still waiting to be sent.
        QTRY_COMPARE(http->requestLines.size(), 2);
        modGlobals::Globals->WebChartsURL.clear();
        services->GetServerCannedResponses([&] { ++called; }); // would answer on the next turn
        services->CancelAll();
        QCOMPARE(services->Pending(), 0);
        // Gives a callback that was already queued the time to run, which would raise the count.
        QTest::qWait(100);
        QCOMPARE(called, 0);
        // Cancelling is not a failure and must leave no note.
        QVERIFY(DebugNotes::Recent().isEmpty());
    }
};

BRELVO_TEST_MAIN(TestWebServices)
#include "test_webservices.moc"
