// The dispatcher without sockets: decoding, the word/header/data split, the routing of every word
// to its neighbour, the actions it carries out itself, the debug rows and the per-session values.
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/skills.h"
#include "model/visitors.h"
#include "session/dispatcher.h"
#include "support/dispatchfakes.h"
#include "support/testmain.h"

namespace {
// Separates the records of a list, while TAB separates the fields inside one record.
const QString ESC = QString(QChar(27));

// A site record with the key and name; every other field empty.
QString siteRecord(const QString &key, const QString &name)
{
    // Joining 30 strings keeps the TABs of the empty fields, so a reader that splits the record
    // still finds each field at its index.
    QStringList fields(30);
    fields[0] = key;
    fields[1] = name;
    return fields.join(QLatin1Char('\t'));
}

// A chatting-visitor record (13 TAB-separated fields).
QString chatRecord(const QString &chatUID, qint64 connection, qint64 talkingTo)
{
    // Field 0 is the visitor's connection, field 5 the connection of the operator who has the
    // chat, with 0 for a chat still in the queue, and field 9 the chat's own id. The tests tell
    // chats apart by the first and last of these and move them between operators by the middle
    // one.
    return QStringList{QString::number(connection),
                       "203.0.113.5",
                       "Ann",
                       "shop.example",
                       "0",
                       QString::number(talkingTo),
                       "Sales",
                       "en",
                       "False",
                       chatUID,
                       "",
                       "",
                       ""}
        .join(QLatin1Char('\t'));
}

// A visitor record (23 TAB-separated fields) with the visitor key site key ":" IP address.
QString visitorRecord(const QString &key)
{
    // The part of the key before the colon decides which site the visitor is counted for; a record
    // whose site is not in the list is ignored. Apart from the key, only the two time fields are
    // filled.
    QStringList f(23);
    f[0] = key;
    f[11] = QStringLiteral("2026-12-14 09:00:00");
    f[21] = QStringLiteral("2026-12-14 08:59:00");
    return f.join(QLatin1Char('\t'));
}

QString operatorRecord(qint64 connection, const QString &name)
{
    // The connection is field 0 and the name field 2; the field between them stays empty.
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    return f.join(QLatin1Char('\t'));
}
} // namespace

// Feeds frames to a dispatcher whose neighbours are fakes that write down each call as text, in
// the form Name(argument|argument). The handshake fake is given the same list as the others, so a
// test can compare the order of calls across all of them.
class TestDispatch : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the dispatcher goes first, while the two fakes it
    // holds raw pointers to are still alive.
    std::unique_ptr<RecordingNeighbours> n;
    std::unique_ptr<RecordingHandshake> hs;
    std::unique_ptr<ServerDispatcher> d;

    clsGlobals &g() { return *modGlobals::Globals; }

    // Enters where bytes from the server enter. The text is sent as plain UTF-8, so once
    // ServerBase64 is on, a test has to encode the frame itself and call ProcessServerData
    // directly.
    void feed(const QString &frame) { d->ProcessServerData(frame.toUtf8()); }

private slots:
    // Qt Test runs this before each test function and again before each data row, so recorded
    // calls and the dispatcher's own session state do not leak from one row to the next. The fakes
    // are made before the dispatcher is given them.
    void init()
    {
        modGlobals::CreateObjects();
        g().AppName = QStringLiteral("Brelvo");
        n = std::make_unique<RecordingNeighbours>();
        hs = std::make_unique<RecordingHandshake>(n->calls);
        d = std::make_unique<ServerDispatcher>();
        d->SetSessionControl(n.get());
        d->SetHandshake(hs.get());
        d->SetPorts(n->Ports());
    }

    // ------------------------------------------------------------ split

    void split_data()
    {
        // The word is what stands before the first colon, trimmed and in upper case. The text
        // after the colon is split at its first LF only if the line before it holds no TAB, CR or
        // ESC; otherwise that line already belongs to the records, the header stays empty and
        // everything is data.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("data");
        QTest::newRow("no colon: word and data are the frame") << "@Shutdown"
                                                               << "@SHUTDOWN"
                                                               << ""
                                                               << "@Shutdown";
        QTest::newRow("colon without LF") << "@EV:1:1.2.3.4\tx"
                                          << "@EV"
                                          << ""
                                          << "1:1.2.3.4\tx";
        // Here the first line is just 12, with none of the three separators in it, so it becomes
        // the header and hello the data.
        QTest::newRow("header with LF") << "@MESSAGE:12\nhello"
                                        << "@MESSAGE"
                                        << "12"
                                        << "hello";
        QTest::newRow("only the first LF separates") << "@MESSAGE:12\nline 1\nline 2"
                                                     << "@MESSAGE"
                                                     << "12"
                                                     << "line 1\nline 2";
        // The same shape as the rows above, but the TAB marks the first line as part of a record:
        // the LF stays inside the data and the header is empty.
        QTest::newRow("TAB in the first line") << "@CV:a\tb\nc"
                                               << "@CV"
                                               << ""
                                               << "a\tb\nc";
        QTest::newRow("CR in the first line") << "@ERROR:a\r\nb"
                                              << "@ERROR"
                                              << ""
                                              << "a\r\nb";
        QTest::newRow("ESC in the first line") << "@VISITORS:a" + ESC + "b\nc"
                                               << "@VISITORS"
                                               << ""
                                               << "a" + ESC + "b\nc";
        QTest::newRow("lower-case word") << "@message:7\nhi"
                                         << "@MESSAGE"
                                         << "7"
                                         << "hi";
        // Trimming applies to the word alone, and takes the TAB before the colon as well. The
        // blank at the end of the header and the line after it are passed on unchanged.
        QTest::newRow("blanks around the word, inside the header kept") << "  @msg \t:A title \nBody"
                                                                        << "@MSG"
                                                                        << "A title "
                                                                        << "Body";
        QTest::newRow("empty header before LF") << "@MSG:\nBody"
                                                << "@MSG"
                                                << ""
                                                << "Body";
        // An empty word matches no handler, so such a frame is dropped later without any call.
        QTest::newRow("leading colon: no word") << ":x"
                                                << ""
                                                << ""
                                                << "x";
        QTest::newRow("colon in the data stays") << "@CHAT:5:1:Ann"
                                                 << "@CHAT"
                                                 << ""
                                                 << "5:1:Ann";
    }

    void split()
    {
        QFETCH(QString, frame);
        // Split is static and looks only at its argument, so these rows depend on nothing that
        // init sets up.
        const auto c = ServerDispatcher::Split(frame);
        QTEST(c.word, "word");
        QTEST(c.header, "header");
        QTEST(c.data, "data");
    }

    // ------------------------------------------------------------ routing

    void routing_data()
    {
        // Each row starts with no sites, visitors or chats. The list holds every expected call in
        // order, so an extra one fails as well. An empty list means only that no neighbour was
        // called: some of these words still change the model or the globals, which the later tests
        // check.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("calls");
        using L = QStringList;
        QTest::newRow("@TLSHELLO") << "@TLSHELLO" << L{"TLSHello()"};
        QTest::newRow("@HELLO") << "@HELLO:x\t18.0.5" << L{"Hello(x\t18.0.5)"};
        QTest::newRow("@SESSION") << "@SESSION:0\t18.2" << L{"UpdateSessionInfo(0\t18.2)"};
        QTest::newRow("@CONNECTED") << "@CONNECTED" << L{"Connected()"};
        // The list of sites is answered at once with a request for the skills.
        QTest::newRow("@SITES") << "@SITES:a;b" << L{"GetSites(a;b)", "TCPSend(@GETSKILLS)"};
        QTest::newRow("@EV of an unknown site") << "@EV:" + visitorRecord("9:1.2.3.4") << L{};
        // Unlike a change for an unknown site, a removal is always passed on, so a line still
        // standing in the grid goes away even when the model knows neither site nor visitor.
        QTest::newRow("@ER") << "@ER:1:1.2.3.4" << L{"RemoveGridLine(1:1.2.3.4)", "UpdateSitesInList()"};
        // The records are too short to be visitors, yet the list is still handled to its end. The
        // request for events comes last, after the display has been brought up to date.
        QTest::newRow("@CV") << "@CV:r1" + ESC + "r2"
                             << L{"UpdateSitesInList()", "FocusVisitorGrid()", "UpdateChatsList()",
                                  "VisitorsListed(all)", "TCPSend(@STARTEVENTS)"};
        QTest::newRow("@FV") << "@FV:1:1.2.3.4:ann\tform" << L{"UpdateFormEvent(1:1.2.3.4:ann\tform)"};
        QTest::newRow("@SD") << "@SD:" + siteRecord("12", "Shop") << L{"UpdateSiteInList(site)"};
        QTest::newRow("@SD too short names no site") << "@SD:" << L{};
        QTest::newRow("@IMAGE") << "@IMAGE:abc" << L{};
        QTest::newRow("@DS of an unknown site") << "@DS:99\t2026-12-13 00:00:00" << L{};
        QTest::newRow("@CT") << "@CT:abc" << L{};
        QTest::newRow("@CLIENTS") << "@CLIENTS:" + operatorRecord(3, "Bob")
                                  << L{"UpdateOperatorsList()", "UpdateOperatorNames()"};
        // A whole list of chats asks for the chat events as well; a single chat record, in the
        // next row, only refreshes the list.
        QTest::newRow("@VISITORS") << "@VISITORS:" + chatRecord("c1", 5, 0)
                                   << L{"UpdateChatsList()", "TCPSend(@STARTCHATEVENTS)"};
        QTest::newRow("@CEV") << "@CEV:" + chatRecord("c1", 5, 0) << L{"UpdateChatsList()"};
        QTest::newRow("@CEND") << "@CEND:uid1" << L{"EndChat(uid1)"};
        // The flag tells an offered chat from one already accepted: @ACCEPTCHAT makes the same
        // call with true.
        QTest::newRow("@CHAT") << "@CHAT:5:12:Ann" << L{"NewChat(5:12:Ann|false)"};
        QTest::newRow("@CURRENTCHAT") << "@CURRENTCHAT:5\nrec" << L{"UpdateCurrentChatPrevLines(5|rec)"};
        QTest::newRow("@MONITOREDCHAT")
            << "@MONITOREDCHAT:1:2:3:uid\nrec" << L{"UpdateCurrentChatPrevLines(1:2:3:uid|rec)"};
        QTest::newRow("@CHATACCEPTED") << "@CHATACCEPTED:uid:x" << L{"StartChatAccepted(uid:x)"};
        QTest::newRow("@MONITORING") << "@MONITORING:5:x" << L{"MonitorAccepted(5:x)"};
        // Both monitor words end in one call, which gets the word as its first argument so that it
        // can tell the two apart.
        QTest::newRow("@MONITORC") << "@MONITORC:5:Bob\thi"
                                   << L{"UpdateChatMonitoredText(@MONITORC|5:Bob\thi)"};
        QTest::newRow("@MONITORV") << "@MONITORV:5:Ann\thi"
                                   << L{"UpdateChatMonitoredText(@MONITORV|5:Ann\thi)"};
        QTest::newRow("@MONITORSTOP") << "@MONITORSTOP" << L{"MonitorOperatorClosed(@MONITORSTOP)"};
        QTest::newRow("@REQUESTMONITOR")
            << "@REQUESTMONITOR:req\rf1\tf2" << L{"NewMonitorRequest(req\rf1\tf2)"};
        QTest::newRow("@ACCEPTCHAT") << "@ACCEPTCHAT:5:12:Ann" << L{"NewChat(5:12:Ann|true)"};
        QTest::newRow("@TRANSFER") << "@TRANSFER:5:7:x" << L{"NewTransfer(5:7:x)"};
        // All eight typing words share one handler, and the word handed to it is what carries the
        // difference. It arrives in upper case even when the server wrote it in lower case, as the
        // row after the loop shows.
        for (const char *w : {"@1", "@0", "@C1", "@C0", "@M0", "@M1", "@MC0", "@MC1"})
            QTest::newRow(w) << QString::fromLatin1(w) + ":5"
                             << L{"UpdateChatTyping(" + QString::fromLatin1(w) + "|5)"};
        QTest::newRow("typing word in lower case") << "@mc1:5:x" << L{"UpdateChatTyping(@MC1|5:x)"};
        QTest::newRow("@MESSAGE") << "@MESSAGE:12\nhello" << L{"UpdateChatText(12|hello)"};
        // A header that is not a number becomes 0 and the text is still delivered. @STATUS treats
        // its data the same way.
        QTest::newRow("@MESSAGE, header not a number") << "@MESSAGE:abc\nhi" << L{"UpdateChatText(0|hi)"};
        QTest::newRow("@PREVIEW") << "@PREVIEW:12\ntyp" << L{"UpdateChatPreview(12|typ)"};
        QTest::newRow("@UPLOADED") << "@UPLOADED:12:a.pdf" << L{"UploadComplete(12:a.pdf)"};
        QTest::newRow("@FILEUPLOAD") << "@FILEUPLOAD:12\na.pdf\thttp://x/a.pdf"
                                     << L{"UpdateChatFileUpload(12|a.pdf\thttp://x/a.pdf)"};
        QTest::newRow("@FROMCLIENT") << "@FROMCLIENT:7\nhi" << L{"UpdateChatTextFromClient(7|hi)"};
        QTest::newRow("@WHISPER") << "@WHISPER:12:Bob\npsst"
                                  << L{"UpdateChatWhisperFromOperator(12:Bob|psst)"};
        QTest::newRow("@LINKFROMCLIENT")
            << "@LINKFROMCLIENT:7\nhttp://a\tA" << L{"UpdateLinkFromClient(7|http://a\tA)"};
        QTest::newRow("@VISITDETAIL")
            << "@VISITDETAIL:1:1.2.3.4:ann\nrec" << L{"UpdateVisitDetail(1:1.2.3.4:ann|rec)"};
        QTest::newRow("@VISITDETAILCHAT")
            << "@VISITDETAILCHAT:1:1.2.3.4:\nrec" << L{"UpdateVisitDetail(1:1.2.3.4:|rec)"};
        QTest::newRow("@PREVCHATS") << "@PREVCHATS:1:1.2.3.4\nrecs"
                                    << L{"UpdatePreviousChats(1:1.2.3.4|recs)"};
        QTest::newRow("@PREVCALLS") << "@PREVCALLS:x" << L{};
        QTest::newRow("@PREVCHAT") << "@PREVCHAT:1:uid\nrec" << L{"ShowPreviousChat(1:uid|rec)"};
        QTest::newRow("@PRECHATSURVEY")
            << "@PRECHATSURVEY:1:1.2.3.4:ann:5\nanswers" << L{"UpdatePreChatSurvey(1:1.2.3.4:ann:5|answers)"};
        QTest::newRow("@POPUP") << "@POPUP:a\tb" << L{"NotificationShow(a\tb)"};
        QTest::newRow("@SERVERSETTINGS") << "@SERVERSETTINGS:links" + ESC + "canned"
                                         << L{"UpdateServerSentSettings(links" + ESC + "canned)"};
        QTest::newRow("@OK") << "@OK" << L{};
        QTest::newRow("@NAMEDUSER") << "@NAMEDUSER:a\tb" << L{"UpdateNamedUser(a\tb)"};
        QTest::newRow("@PASSWORDCHANGED") << "@PASSWORDCHANGED:new" << L{};
        QTest::newRow("@SHUTDOWN") << "@SHUTDOWN" << L{"EnableShutdownTimer()"};
        QTest::newRow("@RIGHTS") << "@RIGHTS:YYYY" << L{"EnableMenus()"};
        QTest::newRow("@STATUS") << "@STATUS:2" << L{"SetStatus(2|true)"};
        QTest::newRow("@STATUS not a number") << "@STATUS:away" << L{"SetStatus(0|true)"};
        QTest::newRow("@SKILLS") << "@SKILLS:" << L{};
        QTest::newRow("@CHATS") << "@CHATS:1:2026-12-13\nrecs" << L{"ChatsListReceived(1:2026-12-13|recs)"};
        QTest::newRow("@CHATWRAPUP") << "@CHATWRAPUP:12\nform" << L{"UpdateChatWrapUp(12|form)"};
        // Site 12 is not known here, but the properties are still enabled and the message label
        // cleared.
        QTest::newRow("@SS") << "@SS:12\nA=1" << L{"EnableSiteProperties()", "ClearMessageLabel()"};
        QTest::newRow("unknown word") << "@NOSUCH:12\nx" << L{};
        QTest::newRow("word without @") << "HELLO:x\t18.0.5" << L{};
        QTest::newRow("empty word") << ":@HELLO" << L{};
    }

    void routing()
    {
        QFETCH(QString, frame);
        feed(frame);
        QTEST(n->calls, "calls");
    }

    // ------------------------------------------------------------ actions and their state

    void sessionSwitchesBase64ForTheNextFrame()
    {
        // The @SESSION frame itself still arrives as plain text; the switch holds from the next
        // frame on. Its own call is cleared so that the list shows only whether the encoded frame
        // was understood.
        feed(QStringLiteral("@SESSION:0\t18.2"));
        QVERIFY(g().ServerBase64);
        n->calls.clear();
        d->ProcessServerData(QByteArray("@CONNECTED").toBase64());
        QCOMPARE(n->calls, QStringList{"Connected()"});
    }

    void modelsAreFilled()
    {
        // The frames build on each other: the properties in @SS are stored at the site that this
        // @SD adds. The site is looked up by its key, and the key UTPASSWORD fills the field
        // UTPassword.
        feed("@SD:" + siteRecord("12", "Shop"));
        QCOMPARE(modGlobals::Sites->ListCount(), 1);
        QCOMPARE(modGlobals::Sites->SiteFromKey("12")->SiteName, QStringLiteral("Shop"));

        feed(QStringLiteral("@SS:12\nUTPASSWORD=pw\nX=1"));
        QCOMPARE(modGlobals::Sites->SiteFromKey("12")->Properties.UTPassword, QStringLiteral("pw"));

        // Records separated by ESC count one by one, so two operators, and below two chats, are
        // expected from one frame each.
        feed("@CLIENTS:" + operatorRecord(3, "Bob") + ESC + operatorRecord(4, "Eve"));
        QCOMPARE(modGlobals::Operators->ListCount(), 2);

        feed("@VISITORS:" + chatRecord("c1", 5, 0) + ESC + chatRecord("c2", 6, 0));
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 2);

        feed("@SKILLS:" + QStringList{"1", "0", "Languages", "d", "admin", "a@example.com", "kw"}.join('\t'));
        QCOMPARE(modGlobals::SkillGroups->ListCount(), 1);
    }

    void stateFields()
    {
        g().ServerPassword = QStringLiteral("old");
        g().PasswordResetRequired = true;
        // The blank after the colon belongs to the password: the data is stored untrimmed.
        // Receiving a new password also ends the demand to change it.
        feed(QStringLiteral("@PASSWORDCHANGED: new pass"));
        QCOMPARE(g().ServerPassword, QStringLiteral(" new pass"));
        QVERIFY(!g().PasswordResetRequired);

        // Rights are read by position. The only Y stands fifth and grants CanChat; the N in the
        // other places must leave rights such as CanEditProperties off.
        feed(QStringLiteral("@RIGHTS:NNNNYNNNNNNNNN"));
        QVERIFY(g().CanChat);
        QVERIFY(!g().CanEditProperties);
    }

    void daySummaryOfAKnownSiteIsShown()
    {
        feed("@SD:" + siteRecord("1", "Shop"));
        n->calls.clear();
        // Three fields and the numbers 3 to 25 make 26 fields, each number equal to its own index.
        // The site has to be added first, since a summary for an unknown site is dropped without a
        // call.
        QStringList f = {"1", "2026-12-13 00:00:00", "x"};
        for (int i = 3; i <= 25; ++i)
            f << QString::number(i);
        feed("@DS:" + f.join('\t'));
        QCOMPARE(n->calls, QStringList{"ShowDaySummary(site)"});
    }

    void visitorChange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("calls");
        // The sites list is refreshed for any known site, but a grid line only for the current
        // one, whose visitors the grid shows. VisitorsListed gets the address without the site
        // part of the key.
        QTest::newRow("visitor of the current site")
            << "1:10.0.0.1"
            << QStringList{"UpdateSitesInList()", "UpdateGridLine(visitor)", "VisitorsListed(10.0.0.1)"};
        QTest::newRow("visitor of another site")
            << "2:10.0.0.1" << QStringList{"UpdateSitesInList()", "VisitorsListed(10.0.0.1)"};
        QTest::newRow("unknown site: record ignored") << "9:10.0.0.1" << QStringList{};
    }

    void visitorChange()
    {
        QFETCH(QString, key);
        // The sites go straight into the model instead of through @SD, so the recorded calls come
        // from the visitor frame alone.
        g().CurrentSite = modGlobals::Sites->Update(siteRecord("1", "Shop"));
        modGlobals::Sites->Update(siteRecord("2", "Other"));
        feed("@EV:" + visitorRecord(key));
        QTEST(n->calls, "calls");
        // The row that expects no calls is also the one whose visitor must not be stored, so the
        // expected count follows from the list.
        QCOMPARE(modGlobals::Visitors->ListCount(), n->calls.isEmpty() ? 0 : 1);
    }

    void visitorsAddedAndRemoved()
    {
        modGlobals::Sites->Update(siteRecord("1", "Shop"));
        // The ESC after the second record leaves an empty piece at the end, which must not count
        // as a third visitor.
        feed("@CV:" + visitorRecord("1:10.0.0.1") + ESC + visitorRecord("1:10.0.0.2") + ESC);
        QCOMPARE(modGlobals::Visitors->ListCount(), 2);
        feed(QStringLiteral("@ER:1:10.0.0.1"));
        QCOMPARE(modGlobals::Visitors->ListCount(), 1);
        QVERIFY(modGlobals::Visitors->VisitorFromKey("1:10.0.0.2"));
    }

    void visitorList_data()
    {
        // The first column decides between choosing a row and refilling the grid: with no current
        // site the first row is selected, provided there is one, and with a current site its grid
        // is refilled. The focus moves to the grid only when the operator is not in the chats
        // view.
        QTest::addColumn<bool>("currentSite");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("focusOnChats");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("no site current: first row selected")
            << false << 2 << false
            << QStringList{"UpdateSitesInList()", "SelectSiteRow(0)",    "FocusVisitorGrid()",
                           "UpdateChatsList()",   "VisitorsListed(all)", "TCPSend(@STARTEVENTS)"};
        // Having nothing to select must not hold up the rest: without the final request the server
        // would not be asked for visitor events.
        QTest::newRow("empty sites list: nothing selected, events still started")
            << false << 0 << false
            << QStringList{"UpdateSitesInList()", "FocusVisitorGrid()", "UpdateChatsList()",
                           "VisitorsListed(all)", "TCPSend(@STARTEVENTS)"};
        QTest::newRow("site current: grid refilled; chats view: no grid focus")
            << true << 2 << true
            << QStringList{"UpdateSitesInList()", "RefillVisitorGrid()", "UpdateChatsList()",
                           "VisitorsListed(all)", "TCPSend(@STARTEVENTS)"};
    }

    void visitorList()
    {
        QFETCH(bool, currentSite);
        QFETCH(int, rows);
        QFETCH(bool, focusOnChats);
        if (currentSite)
            g().CurrentSite = modGlobals::Sites->Update(siteRecord("1", "Shop"));
        n->sitesRows = rows;
        g().FocusOnChats = focusOnChats;
        // The single record is too short to be a visitor, so the calls depend only on the three
        // columns.
        feed(QStringLiteral("@CV:r"));
        QTEST(n->calls, "calls");
        // Every visitor list starts the events again.
        feed(QStringLiteral("@CV:r"));
        QCOMPARE(n->sent.count("@STARTEVENTS"), 2);
    }

    // A full list large enough to be decoded as it arrives is taken a part at a time, with the same
    // visitors, counts and calls as the frame handled whole. Other words, a session whose server was
    // refused and a debug window that lists frames whole take the frame whole.
    void aFullListIsTakenAsItArrives_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("streamed");
        QString records;
        // Dividing by 200 keeps both address parts in range and gives 300 different keys: number
        // 250 becomes 1:10.0.1.50. Were two keys alike, the count of 300 expected later would not
        // be reached.
        for (int i = 0; i < 300; ++i)
            records += visitorRecord(QStringLiteral("1:10.0.%1.%2").arg(i / 200).arg(i % 200)) + ESC;
        QTest::newRow("list") << "@CV:" + records << false << false << true;
        // The word is recognised by the same trimming and upper-casing as in a whole frame. The
        // row for @CVX guards the other side: a word that merely begins with @CV must not be
        // streamed.
        QTest::newRow("word in any case, spaced") << " @cv :" + records << false << false << true;
        QTest::newRow("a header line first") << "@CV:header\n" + records << false << false << true;
        QTest::newRow("another word") << "@CVX:" + records << false << false << false;
        QTest::newRow("visitor events") << "@EV:" + records << false << false << false;
        // With the debug window on, the same list is refused as a stream, since the window needs
        // the complete frame for its row.
        QTest::newRow("debug window on") << "@CV:" + records << true << false << false;
        QTest::newRow("server refused") << "@CV:" + records << false << true << false;
    }

    void aFullListIsTakenAsItArrives()
    {
        QFETCH(QString, frame);
        QFETCH(bool, debug);
        QFETCH(bool, refused);
        const auto shop = modGlobals::Sites->Update(siteRecord("1", "Shop"));
        // Gathers all that the two ways of handling must agree on in one list: the visitor keys in
        // their order, the calls and the site's visitor count.
        const auto state = [&] {
            QStringList keys;
            for (const auto &v : modGlobals::Visitors->List())
                keys << v->GridKey.toString();
            return keys << n->calls << QString::number(shop->CurrentVisitors);
        };
        g().DebugMode = debug;
        hs->refused = refused;
        // The choice is made from the first 2000 characters, well before the frame is complete. A
        // null result means the frame has to be handled whole, and the test ends there for such
        // rows.
        std::unique_ptr<FrameStream> stream = d->StreamFrame(QStringView(frame).left(2000));
        QTEST(bool(stream), "streamed");
        if (!stream)
            return;
        // In the reads' pieces, each record taken once it is whole: kept in the memory it came in
        // (the text then goes on in the memory the stream gave), or every other time copied.
        QString pending;
        // Pieces of 777 characters cut records at arbitrary places. What remains in pending after
        // each round is the unfinished last record, and the next piece is appended to it. Pieces
        // with an even index go through Keep, those with an odd one through Take.
        for (qsizetype at = 0; at < frame.size(); at += 777) {
            pending += QStringView(frame).mid(at, 777);
            const qsizetype length = pending.size();
            // Read after the append, which may itself move the text. Comparing it later shows
            // whether Keep exchanged the memory.
            const QChar *const memory = pending.constData();
            if (at / 777 % 2 == 1) {
                // Take only reports how many characters it has used; the text stays the caller's,
                // who removes them from the front.
                pending.remove(0, stream->Take(pending));
            } else {
                const qsizetype taken = stream->Keep(pending, length);
                // In the old memory the used text still stands at the front and is removed. In the
                // memory given by the stream the rest already begins at the front, so only the
                // length is wrong. With 777 characters and 700 taken, 77 remain either way.
                if (pending.constData() == memory)
                    pending.remove(0, taken);
                else
                    pending.truncate(length - taken);
            }
            // The model must not show a half-received list: visitors are stored only by Finish.
            QCOMPARE(modGlobals::Visitors->ListCount(), 0);
        }
        // Whatever is still pending is handed over here, so a last record without a separator
        // after it would not be lost by the loop.
        stream->Finish(pending);
        const QStringList streamed = state();
        QCOMPARE(modGlobals::Visitors->ListCount(), 300);

        // Empties the visitors and the recorded calls, so that the same frame handled whole starts
        // as the streamed one did. Without this the calls of both runs would add up and the lists
        // differ.
        modGlobals::Visitors->UpDate(QString());
        n->calls.clear();
        feed(frame);
        QCOMPARE(streamed, state());
    }

    void chatEventsStartOncePerSession()
    {
        feed("@VISITORS:" + chatRecord("c1", 5, 0));
        // The second list sends nothing more, unlike @CV, which asks for its events each time.
        // SessionEnded clears that memory, so the first list of the next session asks again.
        feed("@VISITORS:" + chatRecord("c2", 6, 0));
        QCOMPARE(n->sent, QStringList{"@STARTCHATEVENTS"});
        d->SessionEnded();
        feed("@VISITORS:" + chatRecord("c3", 7, 0));
        QCOMPARE(n->sent, (QStringList{"@STARTCHATEVENTS", "@STARTCHATEVENTS"}));
    }

    void takenChatWithdrawsItsNotifications()
    {
        feed("@CEV:" + chatRecord("c1", 5, 0));
        n->calls.clear();
        // The same chat, now held by operator connection 12. Its notification is withdrawn by the
        // visitor's connection, 5, not by the chat id.
        feed("@CEV:" + chatRecord("c1", 5, 12));
        QCOMPARE(n->calls, (QStringList{"UpdateChatsList()", "NotificationChatRemove(5)"}));
    }

    // A chat of this operator's that a record gives to another operator or back to the queue is
    // handed to the chat events once, whether one record ("@CEV") or a whole list ("@VISITORS")
    // says so.
    void chatsGoneFromMeAreHandedOn_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<qint64>("now");
        QTest::newRow("one record, another operator") << "@CEV:" << qint64(14);
        QTest::newRow("one record, back to the queue") << "@CEV:" << qint64(0);
        QTest::newRow("a whole list, another operator") << "@VISITORS:" << qint64(14);
        QTest::newRow("a whole list, back to the queue") << "@VISITORS:" << qint64(0);
    }
    void chatsGoneFromMeAreHandedOn()
    {
        QFETCH(QString, word);
        QFETCH(qint64, now);
        // Chats whose record names connection 12 now count as this operator's own.
        modGlobals::Globals->MyConnection = 12;
        feed("@VISITORS:" + chatRecord("c1", 5, 12) + ESC + chatRecord("c2", 6, 12));
        n->calls.clear();
        // In the rows with a whole list, c2 is missing from it altogether. It is still not handed
        // on: only a record that names another holder, or none, does that.
        feed(word + chatRecord("c1", 5, now));
        // The two words cause different other calls, so only the one in question is compared.
        QCOMPARE(n->calls.filter(QStringLiteral("ChatGoneFromOperator")),
                 QStringList{"ChatGoneFromOperator(c1)"});
        // By now the stored chat no longer belongs to connection 12, so repeating the record is
        // not a change and causes no second call.
        feed(word + chatRecord("c1", 5, now));
        QCOMPARE(n->calls.filter(QStringLiteral("ChatGoneFromOperator")).size(), 1);
    }

    void serverMessage_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("autoLogin");
        // The recorded call lists the message first and the explanation second, so the header Note
        // comes last. The message is trimmed, and the placeholder takes the AppName set in init.
        QTest::newRow("@MSG: header is the explanation, app name filled in")
            << "@MSG:Note\n  Welcome to %appname%!  "
            << QStringList{"DisplayServerMessage(Welcome to Brelvo!|Note)"} << false;
        QTest::newRow("@MSG without header")
            << "@MSG:Hello" << QStringList{"DisplayServerMessage(Hello|)"} << false;
        // The CR keeps the first line out of the header, so @ERROR receives everything as data and
        // divides it at the CR LF itself.
        QTest::newRow("@ERROR with CR LF: explanation first line, message the rest")
            << "@ERROR:Login failed\r\n  Wrong password  "
            << QStringList{"DisplayServerMessage(Wrong password|Login failed)"} << false;
        QTest::newRow("@ERROR without CR LF: all of it is the explanation")
            << "@ERROR:Bad thing" << QStringList{"DisplayServerMessage(|Bad thing)"} << false;
        // This notice is recognised by its wording, in any letter case and under both words. It
        // concerns one chat and not the session, so no dialog is shown and automatic login stays
        // on.
        QTest::newRow("already chatting: only that notice, AutoLogin kept")
            << "@MSG:Visitor Ann has already started talking to Bob"
            << QStringList{"AlreadyChattingError(Visitor Ann has already started talking to Bob)"} << true;
        QTest::newRow("already chatting in another letter case")
            << "@ERROR:Visitor Ann HAS ALREADY STARTED TALKING TO Bob"
            << QStringList{"AlreadyChattingError(Visitor Ann HAS ALREADY STARTED TALKING TO Bob)"} << true;
    }

    void serverMessage()
    {
        QFETCH(QString, frame);
        // Switched on first, so that the last column shows whether the message turned it off.
        g().AutoLogin = true;
        feed(frame);
        QTEST(n->calls, "calls");
        QTEST(g().AutoLogin, "autoLogin");
    }

    void messageLeftOpenLetsLaterFramesThrough()
    {
        feed(QStringLiteral("@MSG:First"));
        feed(QStringLiteral("@CEND:u1"));
        feed(QStringLiteral("@MSG:Second"));
        feed(QStringLiteral("@CEND:u2"));
        // Neither dialog has been dismissed, yet the frames after each were handled: showing a
        // message must not wait for the user.
        QCOMPARE(n->openDialogs.size(), 2);
        QCOMPARE(n->calls, (QStringList{"DisplayServerMessage(First|)", "EndChat(u1)",
                                        "DisplayServerMessage(Second|)", "EndChat(u2)"}));
    }

    void close_data()
    {
        QTest::addColumn<bool>("initial");
        QTest::addColumn<QStringList>("calls");
        // The reconnect timer starts at once when there is no dialog. In a running session it must
        // wait until the dialog has been dismissed.
        QTest::newRow("while connecting: no dialog")
            << true << QStringList{"ServerDisconnect()", "EnableStartTimer()"};
        QTest::newRow("in session: reconnect after the dialog")
            << false
            << QStringList{"ServerDisconnect()",
                           "DisplayServerMessage(The Brelvo Server Has Closed Your Connection|Not Connected)",
                           "EnableStartTimer()"};
    }

    void close()
    {
        QFETCH(bool, initial);
        n->initialConnecting = initial;
        g().AutoLogin = true;
        feed(QStringLiteral("@CLOSE"));
        // Automatic login is turned off in both rows before any dialog is dismissed.
        QVERIFY(!g().AutoLogin);
        n->DismissDialogs();
        QTEST(n->calls, "calls");
    }

    void refusedSessionHandlesNoFrame()
    {
        hs->refused = true;
        // With the debug window on, a handled frame would leave a row; none may appear, so a
        // refused session drops frames before they are listed. The flag checked last shows that
        // @SESSION had no effect either.
        g().DebugMode = true;
        feed(QStringLiteral("@SESSION:0\t17.3"));
        feed(QStringLiteral("@MSG:x"));
        QVERIFY(n->calls.isEmpty());
        QVERIFY(n->receivedRows.isEmpty());
        QVERIFY(!g().ServerBase64);
    }

    // ------------------------------------------------------------ decoding and the debug rows

    void decodedFrameIsRouted_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QString>("row");
        // The marker byte is followed by four hex digits for each character, so 0040 stands for @
        // and 000A for the LF. The marker has to be a literal of its own: joined to the digits,
        // the \x escape would swallow them as part of its number.
        const QByteArray escaped = QByteArray("\x02") + "0040004D004500530053004100470045003A0031000A00E9";
        QTest::newRow("escape") << escaped << false << QStringLiteral("@MESSAGE:1 \u00e9");
        // Base64 is the outer layer and has to be undone first; only then does the marker byte
        // show.
        QTest::newRow("Base64 then escape")
            << escaped.toBase64() << true << QStringLiteral("@MESSAGE:1 \u00e9");
        QTest::newRow("Base64 of UTF-8") << QStringLiteral("@MESSAGE:1\n\u00e9").toUtf8().toBase64() << true
                                         << QStringLiteral("@MESSAGE:1 \u00e9");
    }

    void decodedFrameIsRouted()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, base64);
        g().ServerBase64 = base64;
        g().DebugMode = true;
        d->ProcessServerData(wire);
        // The handler gets the text split at the LF, while the debug row shows that LF as a blank.
        QCOMPARE(n->calls, QStringList{QStringLiteral("UpdateChatText(1|\u00e9)")});
        QFETCH(QString, row);
        QCOMPARE(n->receivedRows, QStringList{row});
    }

    void noDebugRowsWhenDebugIsOff()
    {
        feed(QStringLiteral("@OK"));
        QVERIFY(n->receivedRows.isEmpty());
    }

    void receivedRowMasksSecrets_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("row");
        // The mask has eight characters whatever it hides, so a row does not give away the length
        // of a password.
        const QString M = QStringLiteral("********");
        // With 25 fields, index 24 is the last one. The neighbouring values at 1 and 21 must stay
        // readable, since only the two passwords are hidden.
        QStringList session(25);
        session[1] = "18.2";
        session[13] = "sesspw";
        session[21] = "mail.example";
        session[24] = "mailpw";
        QStringList masked = session;
        masked[13] = M;
        masked[24] = M;
        QTest::newRow("@PASSWORDCHANGED") << "@PASSWORDCHANGED:secret"
                                          << "@PASSWORDCHANGED:" + M;
        QTest::newRow("@SESSION fields 13 and 24")
            << "@SESSION:" + session.join('\t') << "@SESSION:" + masked.join('\t');
        // A record that ends before the password fields is shown as it came: masking adds neither
        // fields nor stars.
        QTest::newRow("@SESSION short: what is there") << "@SESSION:0\t19.1"
                                                       << "@SESSION:0\t19.1";
        QStringList site(21);
        site[0] = "12";
        site[11] = "transpw";
        site[20] = "cobrowsepw";
        QStringList siteMasked = site;
        siteMasked[11] = M;
        siteMasked[20] = M;
        QTest::newRow("@SD fields 11 and 20") << "@sd:" + site.join('\t') << "@sd:" + siteMasked.join('\t');
        // Keys are compared without regard to case or surrounding blanks, and the value runs from
        // the first equals sign to the end of the line, so a=b is hidden as a whole. The empty
        // VideoChatPassword stays empty and UTUSER is no password.
        QTest::newRow("@SS password keys")
            << "@SS:12\nName=Shop\n utpassword =a=b\nCOBROWSEPASSWORD=c\nVideoChatPassword=\nUTUSER=u"
            << "@SS:12 Name=Shop  utpassword =" + M + " COBROWSEPASSWORD=" + M +
                   " VideoChatPassword=" + " UTUSER=u";
        // An empty secret shows as empty: the operator sees that none was sent.
        QStringList siteEmpty = site;
        siteEmpty[11] = "";
        QStringList siteEmptyMasked = siteEmpty;
        siteEmptyMasked[20] = M;
        QTest::newRow("@SD empty password field")
            << "@SD:" + siteEmpty.join('\t') << "@SD:" + siteEmptyMasked.join('\t');
        QStringList sessionEmpty = session;
        sessionEmpty[13] = "";
        QStringList sessionEmptyMasked = sessionEmpty;
        sessionEmptyMasked[24] = M;
        QTest::newRow("@SESSION empty password field")
            << "@SESSION:" + sessionEmpty.join('\t') << "@SESSION:" + sessionEmptyMasked.join('\t');
        QTest::newRow("@PASSWORDCHANGED empty") << "@PASSWORDCHANGED:"
                                                << "@PASSWORDCHANGED:";
        QTest::newRow("other words unmasked, LF shown as blank") << "@MESSAGE:1\npassword=x"
                                                                 << "@MESSAGE:1 password=x";
        QTest::newRow("unknown word listed too") << "@NOSUCH:x"
                                                 << "@NOSUCH:x";
    }

    void receivedRowMasksSecrets()
    {
        QFETCH(QString, frame);
        // ReceivedRow is static and takes the decoded frame, so masking is tested without a
        // session or the debug flag.
        QTEST(ServerDispatcher::ReceivedRow(frame), "row");
    }

    void handlersGetTheUnmaskedValues()
    {
        g().DebugMode = true;
        feed(QStringLiteral("@PASSWORDCHANGED:secret"));
        // The mask is applied only to the text for the debug row; the stored password has to
        // remain usable.
        QCOMPARE(g().ServerPassword, QStringLiteral("secret"));
        QCOMPARE(n->receivedRows, QStringList{"@PASSWORDCHANGED:********"});
    }

    // ------------------------------------------------------------ end of a session

    void sessionEndResetsTheSessionValues()
    {
        clsGlobals &G = g();
        G.Server2018 = true;
        G.Connected = true;
        G.ChattingVisitorsReceived = true;
        // Turns on the rights, with Admin and CanSeeTickets checked before the session ends. Had
        // they been off already, finding them off afterwards would prove nothing.
        G.SetRights(QStringLiteral("YYYYYYYYYYYYYYS"));
        G.Supervisor = true;
        QVERIFY(G.Admin && G.CanSeeTickets);

        d->SessionEnded();

        QVERIFY(!G.Server2018);
        QVERIFY(!G.Connected);
        QVERIFY(!G.ChattingVisitorsReceived);
        QVERIFY(!G.Admin);
        QVERIFY(!G.Supervisor);
        // Chatting is the one right that is on after the end of a session; the loop below requires
        // the others to be off.
        QVERIFY(G.CanChat);
        for (bool right :
             {G.CanEditProperties, G.CanViewReports, G.CanViewSummary, G.CanEditLocalSettings, G.CanInvite,
              G.CanRespondToMissedChats, G.CanChatToOtherOps, G.CanTrain, G.CanChangeName, G.CanPublish,
              G.CanSeeOtherDepts, G.CanTransferOtherDepts, G.CanSeeTickets})
            QVERIFY(!right);
        QCOMPARE(hs->calls, QStringList{"SessionEnded()"});
    }

    void neighboursNotSetAreNoOps()
    {
        ServerDispatcher bare;
        // Goes through every word the dispatcher knows, with a header and data, on a dispatcher
        // that was given no neighbours. There is nothing to compare: the test passes if no
        // handler, nor the end of the session, uses a missing neighbour and crashes.
        for (const QString &word : ServerDispatcher::Words())
            bare.ProcessServerData((word + QStringLiteral(":1\nx")).toUtf8());
        bare.SessionEnded();
    }
};

BRELVO_TEST_MAIN(TestDispatch)
#include "test_dispatch.moc"
