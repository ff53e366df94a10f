// Clicks on the chats board (with the monitoring question answered by the test, and once with a
// real mouse on the real board), the board made again when its page is lost, and files in chats:
// "@UPLOADED" and "@FILEUPLOAD".
#include <QSignalSpy>
#include <QWebEnginePage>
#include <csignal>
#include <optional>

#include "model/site.h"
#include "model/uploadedfiles.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatsbench.h"
#include "support/fakeserver.h"
#include "support/httpresponder.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/pagescript.h"
#include "support/recordingchatwindow.h"
#include "support/recordingopener.h"
#include "support/testmain.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/pagestore.h"
#include "ui/main/maincommands.h"

using chatevents::cev;
using chatevents::Chat;

namespace {

// "myname": another's chat whose monitored-by field holds my name, not marked as monitored by me.
QString stateFrame(const QString &state, qint64 connection = 17)
{
    return chatevents::inState(state == QLatin1String("myname") ? QStringLiteral("byme") : state, connection,
                               QStringLiteral("Al & Co"));
}

} // namespace

// Server frames go in through feed(), and the results are read back from what the bench, the chat
// window recorder and the fake notification server have noted. The panel's handlers are called
// directly here, without a mouse.
class TestBoardAndFiles : public QObject
{
    Q_OBJECT
    ChatsBench bench;
    // Each entry is the question's text and its button's text joined with " | ", so one comparison
    // covers both.
    QStringList questions;
    // The reply given to the monitoring question. init() does not reset it, so a test whose result
    // depends on it must set it before the click.
    bool answer = false;

    clsGlobals &g() { return *modGlobals::Globals; }
    void feed(const QString &frame) { bench.Feed(frame); }

private Q_SLOTS:
    void initTestCase()
    {
        // Tests close their windows, and Qt would otherwise end the application when the last one
        // goes.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(bench.Start());
    }
    void init()
    {
        bench.Open();
        questions.clear();
        // The hook belongs to the panel of the window just opened, so it is installed again for
        // each test. It answers before it returns, so the click handler sees the reply within its
        // own call.
        bench.w->findChild<ChatsListPanel *>()->SetMonitorQuestion(
            [this](const QString &message, const QString &button, std::function<void(bool)> answered) {
                questions << message + QStringLiteral(" | ") + button;
                answered(answer);
            });
        g().MyName = QStringLiteral("Me");
    }
    void cleanup() { bench.Close(); }

    void boardClicks_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("removed");
        // Four sets of rights, six states and two answers give 48 rows. The expected results start
        // as "nothing happens", and the branches below switch on only what differs.
        for (const QString rights : {"", "chat", "train", "chat train"}) {
            const bool chat = rights.contains("chat"), train = rights.contains("train");
            for (const QString state : {"waiting", "mine", "another", "third", "byme", "myname"}) {
                for (const bool confirm : {true, false}) {
                    QStringList sent;
                    bool opened = false, asked = false, removed = false;
                    // With neither right the click has no effect: nothing is sent, opened or
                    // asked, and the alert stays.
                    if (chat || train) {
                        // Only the chat right sends the request for a waiting chat. With the train
                        // right alone nothing goes out, yet the alert is still taken away.
                        if (state == "waiting") {
                            if (chat)
                                sent << "@CHAT:17";
                            removed = true;
                        } else if (state == "mine") {
                            opened = removed = true;
                        } else if (state != "third") {
                            // "another", "byme" and "myname" arrive here. "third" matches no
                            // branch, so it keeps the "nothing happens" result whatever the
                            // rights.
                            if (!train) {
                                removed = true;
                            } else if (state == "byme") {
                                // A chat already monitored by me opens at once, without a
                                // question.
                                opened = removed = true;
                            } else {
                                // "another" and "myname" both ask: my name in the monitored-by
                                // field does not count as monitoring while the flag is off. Cancel
                                // sends nothing and leaves the alert, so that the chat can still
                                // be taken up from it.
                                asked = true;
                                if (confirm) {
                                    sent << "@MONITOR:17";
                                    removed = true;
                                }
                            }
                        }
                    }
                    // A row is named like "chat train|another|confirm", with "none" in place of
                    // empty rights.
                    QTest::addRow("%s|%s|%s", qPrintable(rights.isEmpty() ? "none" : rights),
                                  qPrintable(state), confirm ? "confirm" : "cancel")
                        << rights << state << confirm << sent << opened << asked << removed;
                }
            }
        }
    }

    void boardClicks()
    {
        QFETCH(QString, rights);
        QFETCH(QString, state);
        QFETCH(bool, confirm);
        QFETCH(QStringList, sent);
        QFETCH(bool, opened);
        QFETCH(bool, asked);
        QFETCH(bool, removed);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        g().CanChat = rights.contains("chat");
        g().CanTrain = rights.contains("train");
        answer = confirm;
        // The question is expected to name operator Bob, and this record is where that name comes
        // from, so it is fed before the click.
        feed(QStringLiteral("@CLIENTS:") + chatfixtures::operatorRecord(9, QStringLiteral("Bob")));
        feed(stateFrame(state));
        // This has to follow the frame, which creates the chat. It is true for "byme" alone and so
        // separates it from "myname".
        ChatsBench::Chat("UID-17")->ChatSession.IsMonitoredByMe = state == QLatin1String("byme");
        // Raises an alert and waits until it is delivered. Without one on show, the check at the
        // end that a click removes it would pass with nothing removed.
        bench.w->findChild<ChatAlertsPanel *>()->NotificationChat(ChatsBench::Chat("UID-17"));
        bench.Settle(1);

        // The handler must report true in all rows, including those where the rights or the state
        // make the click do nothing.
        QVERIFY(
            bench.w->findChild<ChatsListPanel *>()->HTMLChatsList_CancelLoad(QStringLiteral("chat://17")));
        // Many rows expect nothing to be sent, which cannot be waited for, so a late message gets
        // a moment to show up before the comparisons.
        QTest::qWait(30);
        QCOMPARE(bench.sent, sent);
        QCOMPARE(chatWindow.calls.contains(QStringLiteral("StartChat")), opened);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        // The button doubles the ampersand because Qt takes a single one in a button's text as a
        // shortcut mark. The question itself shows the name as it is.
        if (asked)
            QCOMPARE(questions.first(),
                     QStringLiteral("Do you want to monitor the chat session with Al & Co and "
                                    "operator Bob? | Monitor Chat With Al && Co"));
        // Removal may take a while, so the comparison is retried. Where the alert should stay, it
        // passes at the first look and relies on the pause above to have let a wrong removal
        // happen.
        QTRY_COMPARE(bench.server->Open().isEmpty(), removed);
    }

    void linksThatDoNothingOrLeave_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("opened");
        // Zero, text that is no number and a number without a chat must all be swallowed quietly.
        // Of all the rows, only the https address is passed on to the opener; the file address is
        // not.
        QTest::newRow("chat://0") << "chat://0" << QStringList{};
        QTest::newRow("chat://abc") << "chat://abc" << QStringList{};
        QTest::newRow("unknown chat") << "chat://99" << QStringList{};
        QTest::newRow("left chat") << "chat://18" << QStringList{};
        QTest::newRow("web link") << "https://example.com" << QStringList{"https://example.com"};
        QTest::newRow("local file") << "file:///etc/passwd" << QStringList{};
    }

    void linksThatDoNothingOrLeave()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, opened);
        RecordingOpener opener;
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        // Both rights are on, so a missing right cannot be what stops the click: a waiting chat
        // would otherwise send its "@CHAT" request.
        g().CanChat = g().CanTrain = true;
        feed(stateFrame("waiting", 18));
        // The visitor has left, though the chat itself is still known. That differs from the
        // "unknown chat" row, where there is nothing to find.
        ChatsBench::Chat("UID-18")->ChatSession.IsFinishedByVisitor = true;
        QVERIFY(bench.w->findChild<ChatsListPanel *>()->HTMLChatsList_CancelLoad(url));
        QVERIFY(bench.sent.isEmpty());
        QVERIFY(chatWindow.calls.isEmpty());
        QCOMPARE(opener.opened, opened);
    }

    void aChatEndingWhileTheQuestionIsOpen()
    {
        g().CanTrain = true;
        std::function<void(bool)> later;
        // Replaces the hook from init(), which answers at once, with one that keeps the callback,
        // so the chat can end between question and answer.
        bench.w->findChild<ChatsListPanel *>()->SetMonitorQuestion(
            [&later](const QString &, const QString &, std::function<void(bool)> answered) {
                later = answered;
            });
        feed(stateFrame("another"));
        QVERIFY(
            bench.w->findChild<ChatsListPanel *>()->HTMLChatsList_CancelLoad(QStringLiteral("chat://17")));
        // An empty std::function converts to false, so this waits until the question has really
        // been asked. Calling it while empty would throw.
        QTRY_VERIFY(bool(later));
        feed("@CEND:UID-17");
        // A yes given after the chat has ended must not send "@MONITOR:17".
        later(true);
        QVERIFY(bench.sent.isEmpty());
    }

    void uploaded_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("told");
        QTest::newRow("empty list") << ""
                                    << "@UPLOADED:7:report.pdf"
                                    << "report.pdf" << true;
        // Names are compared whole: "old report.pdf" contains "report.pdf" but does not count as
        // the same file, so the new name is added after a "|".
        QTest::newRow("longer name listed") << "old report.pdf"
                                            << "@UPLOADED:7:report.pdf"
                                            << "old report.pdf|report.pdf" << true;
        // Case is ignored when looking for the name. The list keeps its old spelling and gains no
        // second entry, but the chat window is still told.
        QTest::newRow("listed in other case") << "a.png|REPORT.PDF"
                                              << "@UPLOADED:7:report.pdf"
                                              << "a.png|REPORT.PDF" << true;
        // Only the colon after the site's number separates. Later ones belong to the name, so
        // "7:a:b.txt" is site 7 and file "a:b.txt".
        QTest::newRow("name with colon") << ""
                                         << "@UPLOADED:7:a:b.txt"
                                         << "a:b.txt" << true;
        QTest::newRow("no colon") << ""
                                  << "@UPLOADED:report.pdf"
                                  << "" << false;
        // The test adds site 7 only, so number 8 must change no list and reach no window.
        QTest::newRow("unknown site") << ""
                                      << "@UPLOADED:8:report.pdf"
                                      << "" << false;
    }

    void uploaded()
    {
        QFETCH(QString, listed);
        QFETCH(QString, frame);
        QFETCH(QString, after);
        QFETCH(bool, told);
        const auto site = chatfixtures::addSite("7", "Shop", "shop.example");
        site->UploadedFiles = listed;
        {
            // The inner block ends this recorder before the one for the closed window is made. The
            // second argument makes the window count as open.
            RecordingChatWindow chatWindow(bench.w->ChatWindows(), true);
            // Drops whatever was recorded while the window was set up, so that the comparison sees
            // this frame's calls alone.
            chatWindow.calls.clear();
            feed(frame);
            QCOMPARE(site->UploadedFiles, after);
            // section(':', 2) takes everything from the third field on, so "@UPLOADED:7:a:b.txt"
            // gives "a:b.txt" with its colon kept.
            QCOMPARE(chatWindow.calls, told
                                           ? QStringList{"UploadComplete " + frame.section(':', 2) + " false"}
                                           : QStringList{});
        }
        // The chat window closed: the list only, nothing on the wire.
        RecordingChatWindow closed(bench.w->ChatWindows());
        // Puts the list back to its starting value. Otherwise the second run would find the name
        // already added by the first.
        site->UploadedFiles = listed;
        feed(frame);
        QCOMPARE(site->UploadedFiles, after);
        QVERIFY(closed.calls.isEmpty());
        QVERIFY(bench.sent.isEmpty());
    }

    void fileUploadAddress_data()
    {
        QTest::addColumn<QString>("chatUrl");
        QTest::addColumn<bool>("withSite");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("address");
        // The page name at the end of the chat address gives way to the site's domain, and
        // "uploads/" with the file name follows. The .aspx page is treated alike.
        QTest::newRow("chatstart.htm") << "https://c.example/chat/chatstart.htm" << true << "photo.png"
                                       << "https://c.example/chat/shop.example/uploads/photo.png";
        QTest::newRow("chatstart.aspx") << "https://c.example/chat/chatstart.aspx" << true << "photo.png"
                                        << "https://c.example/chat/shop.example/uploads/photo.png";
        // With no page name to replace, the domain is not put in, although the site is known.
        QTest::newRow("neither page") << "https://c.example/chat/" << true << "photo.png"
                                      << "https://c.example/chat/uploads/photo.png";
        QTest::newRow("no site") << "https://c.example/chat/chatstart.htm" << false << "photo.png"
                                 << "https://c.example/chat/chatstart.htmuploads/photo.png";
        // The name is percent-encoded in the address, the space as %20 and "#" as %23. A bare "#"
        // would start a fragment and cut the name short.
        QTest::newRow("name to encode") << "https://c.example/chat/" << true << "my #1.png"
                                        << "https://c.example/chat/uploads/my%20%231.png";
        // A tab separates the name from a link sent with it. An https link is used unchanged in
        // place of the built address.
        QTest::newRow("https link as sent")
            << "https://c.example/chat/" << true << "photo.png\thttps://files.example/p/photo.png"
            << "https://files.example/p/photo.png";
        // A link with a script scheme is ignored, and the address is built from the name as if no
        // link had come.
        QTest::newRow("script link") << "https://c.example/chat/" << true << "photo.png\tjavascript:alert(1)"
                                     << "https://c.example/chat/uploads/photo.png";
    }

    void fileUploadAddress()
    {
        QFETCH(QString, chatUrl);
        QFETCH(bool, withSite);
        QFETCH(QString, data);
        QFETCH(QString, address);
        if (withSite)
            chatfixtures::addSite("7", "Shop", "shop.example");
        g().ChatURL = chatUrl;
        feed(stateFrame("waiting"));
        // The frame is the connection number, a line break, then the name with an optional tab and
        // link.
        feed("@FILEUPLOAD:17\n" + data);
        const clsChat &session = ChatsBench::Chat("UID-17")->ChatSession;
        QCOMPARE(session.ListCount(), 1);
        // The name element holds the name as sent, up to the tab. For "my #1.png" it stays
        // unencoded while the address has "my%20%231.png".
        const QString expected =
            "<link><url>" + address + "</url><name>" + data.section('\t', 0, 0) + "</name></link>";
        QCOMPARE(session.List.first().ChatText, expected);
    }

    void aDocumentLinkAsksForTheDocument()
    {
        HttpResponder responder;
        // The lookup is made to fail, to show that the line in the chat does not depend on its
        // answer.
        responder.SetReply("/CannedResponseService.asmx/DocumentInfo", 500, QByteArray());
        g().WebChartsURL = responder.BaseUrl();
        g().Server2018 = true;
        feed(stateFrame("waiting"));
        feed("@FILEUPLOAD:17\nbrochure.pdf\thttps://s.example/document.aspx?f=ABC");
        // The line is already there before the test has waited for the request.
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.ListCount(), 1);
        // The link's f value, ABC, becomes the HashedFileName of one single request.
        QTRY_COMPARE(responder.Targets(),
                     QStringList{"/CannedResponseService.asmx/DocumentInfo?HashedFileName=ABC"});
        // Time for the failed reply to come back. It must neither add a second line nor take the
        // first away.
        QTest::qWait(100);
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.ListCount(), 1);
    }

    void fileUploadWindowStates_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("notified");
        // An open window on this chat gets the new line and a list update; on another chat it gets
        // the update only. A notification is expected only when the window is closed.
        QTest::newRow("on this chat")
            << "this" << QStringList{"AddNewLine", "UpdateListForChat Al & Co"} << false;
        QTest::newRow("on another chat") << "another" << QStringList{"UpdateListForChat Al & Co"} << false;
        QTest::newRow("closed") << "closed" << QStringList{} << true;
    }

    void fileUploadWindowStates()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, calls);
        QFETCH(bool, notified);
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), window != QLatin1String("closed"));
        feed(stateFrame("waiting"));
        feed(stateFrame("waiting", 18));
        chatWindow.current = ChatsBench::Chat(window == QLatin1String("this") ? "UID-17" : "UID-18");
        // The two chats fed above may have caused calls of their own, which are not part of the
        // expected list.
        chatWindow.calls.clear();
        feed("@FILEUPLOAD:17\nphoto.png");
        QCOMPARE(chatWindow.calls, calls);
        bench.Settle(notified ? 1 : 0);
        if (notified) {
            QCOMPARE(bench.server->notifications.first().summary, QStringLiteral("Al & Co File Uploaded:"));
            QCOMPARE(bench.server->notifications.first().body, QStringLiteral("photo.png"));
            // The notification carries the chat's own key, the same text a click on a waiting chat
            // sends to the server.
            QCOMPARE(bench.w->findChild<ChatAlertsPanel *>()->NotificationM()->DeliveredKeys(),
                     QStringList{"@CHAT:17"});
            QCOMPARE(bench.sounds, QStringList{"chatline"});
        }
    }

    void fileUploadBadInput()
    {
        feed(stateFrame("waiting"));
        // No chat has connection 99, and the next frame has a link but an empty name before the
        // tab. Neither may add a line or raise a notification.
        feed("@FILEUPLOAD:99\nphoto.png");
        feed("@FILEUPLOAD:17\n\thttps://x.example/a");
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.ListCount(), 0);
        bench.Settle(0);
    }

    void aHostileFileNameIsEscapedInTheTranscript()
    {
        feed(stateFrame("waiting"));
        QString name = chatfixtures::HOSTILE;
        // A tab would end the name and turn the rest into a link, so it is removed to keep the
        // whole text in the name.
        name.remove(QLatin1Char('\t'));
        feed("@FILEUPLOAD:17\n" + name);
        const QString page = ChatsBench::Chat("UID-17")->ChatSession.ChatHTML();
        // Checks both sides: the raw characters appear nowhere in the page, and their escaped form
        // does, so the name was not simply dropped.
        QVERIFY(!page.contains(QStringLiteral("<>&")));
        QVERIFY(page.contains(QStringLiteral("&lt;&gt;&amp;")));
    }
};

// The real board in the chats-only view on the fake server: clicked with the mouse, and its page lost.
class TestBoardLive : public QObject
{
    Q_OBJECT
    // Each test's own: the chats-only view's settings, with no main window yet, and the server.
    std::optional<ChatsBench> bench;
    // Held as an optional so that init() can build a fresh server for each test and cleanup() can
    // end it before the bench.
    std::optional<FakeServer> server;

private Q_SLOTS:
    void init()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(bench.emplace().Start());
        bench->Open();
        // Open() has set up the globals. Its window is dropped because each test makes its own,
        // connected to the fake server, through OnServer.
        bench->w.reset();
        // Set after Open() and before the test makes its window, which is to start in the
        // chats-only view.
        modGlobals::Globals->FocusOnChats = true;
        QVERIFY(server.emplace().ListenPlain());
    }
    void cleanup()
    {
        server.reset();
        bench.reset();
    }

    void clickingABoxTakesTheChat_data()
    {
        QTest::addColumn<bool>("rights");
        QTest::newRow("may take") << true;
        QTest::newRow("neither right") << false;
    }

    void clickingABoxTakesTheChat()
    {
        QFETCH(bool, rights);
        FakeScript script = FakeScript::FullLogin();
        // The rights go out before the chat, so they are in force when its box appears. Nothing in
        // the test sends "@NEVER", so the script stays at that last step while the test works.
        script
            .Send(rights ? QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY")
                         : QStringLiteral("@RIGHTS:NNNNNNNNNNNNNN"))
            .Pause(100)
            .Send(cev(Chat{}))
            .Expect(QStringLiteral("@NEVER"));
        const auto window = ChatsBench::OnServer(*server, script);
        MainWindow &w = *window;
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(w.HTMLChatsList()->View(), page, "id=\"chat17\""), 15000);
        QCOMPARE(modGlobals::Globals->CanChat, rights);
        // The box being in the page's text does not mean it is laid out and ready for a click, so
        // its place is measured a little later.
        QTest::qWait(300);
        // Asks the page for the middle of the box, relative to the visible area: a box with left
        // 10 and width 200 gives x = 110.
        const QVariantList box =
            RunScript(*w.HTMLChatsList()->View(),
                      "(function(){var r=document.getElementById('chat17')"
                      ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                .toList();
        // If the script fails, the list is empty. Stopping here keeps box[0] and box[1] from
        // reading past its end.
        QCOMPARE(box.size(), 2);
        // The web view draws in a child widget, its focus proxy, and that child takes the mouse
        // events. A click sent to the view itself might not reach the page.
        QWidget *target = w.HTMLChatsList()->View()->focusProxy() ? w.HTMLChatsList()->View()->focusProxy()
                                                                  : w.HTMLChatsList()->View();
        QTest::mouseClick(target, Qt::LeftButton, {},
                          QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
        // A message that should come can be waited for; one that should not can only be given a
        // fixed time to appear.
        if (rights)
            QTRY_VERIFY_WITH_TIMEOUT(server->AllReceived().contains(QStringLiteral("@CHAT:17")), 5000);
        else
            QTest::qWait(500);
        QCOMPARE(server->AllReceived().contains(QStringLiteral("@CHAT:17")), rights);
        // The board is still there.
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(w.HTMLChatsList()->View(), page, "id=\"chat17\""), 5000);
        w.close();
    }

    // A board whose page is lost, its renderer ended or the page given up by the view, takes no
    // boxes by script, which no page would show: the next change of the chats makes the page
    // again, with every chat as it is then. Also when the page is lost before the board has taken
    // any change since its view was made.
    void aLostPageIsMadeAgain_data()
    {
        QTest::addColumn<bool>("givenUp");      // false: the renderer ends
        QTest::addColumn<bool>("afterAChange"); // the board has taken a change since its view was made
        QTest::newRow("renderer ended") << false << true;
        QTest::newRow("page given up") << true << true;
        QTest::newRow("renderer ended before the board's first change") << false << false;
    }

    void aLostPageIsMadeAgain()
    {
        QFETCH(bool, givenUp);
        QFETCH(bool, afterAChange);
        const Chat alice;
        Chat bea;
        bea.uid = QStringLiteral("UID-18");
        bea.connection = 18;
        bea.name = QStringLiteral("Bea");
        // Same chat as Alice, with only the name changed, so it arrives as a change to an existing
        // box.
        Chat renamed = alice;
        renamed.name = QStringLiteral("Alice Again");
        FakeScript script = FakeScript::FullLogin();
        script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"));
        // The test steps the script on by sending these words over the client's own connection.
        // "@BOARDSHOWN" releases Bea and "@BOARDLOST" releases the last change, so that change
        // cannot arrive before the page is known to be lost.
        if (afterAChange)
            script.Send(cev(alice))
                .Expect(QStringLiteral("@BOARDSHOWN"))
                .Send(cev(bea))
                .Expect(QStringLiteral("@BOARDLOST"))
                .Send(cev(renamed));
        else
            script.Expect(QStringLiteral("@BOARDLOST")).Send(cev(alice));
        script.Expect(QStringLiteral("@NEVER"));
        const auto window = ChatsBench::OnServer(*server, script);
        MainWindow &w = *window;
        // The window makes the board's view itself, once its opening lists are in.
        QTRY_VERIFY_WITH_TIMEOUT(w.HTMLChatsList()->Made(), kStuckMs);
        HtmlView &view = *w.HTMLChatsList()->View();
        QVERIFY(WaitPageUp(view));
        const auto page = std::make_shared<QString>();
        if (afterAChange) {
            // Alice must be on the page before Bea is released, so Bea comes as a change to a page
            // already up.
            QTRY_VERIFY_WITH_TIMEOUT(PageHolds(&view, page, "id=\"chat17\""), 10000);
            QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@BOARDSHOWN")));
            QTRY_VERIFY_WITH_TIMEOUT(PageHolds(&view, page, "id=\"chat18\""), 10000);
        }

        if (givenUp) {
            // The operator comes back to the board, whose page the view cannot get: every page it
            // serves leaves the store before the engine asks for it, and it gives the page up.
            QSignalSpy loaded(&view, &HtmlView::PageLoaded);
            // Ties the connection below to this block. When it ends, pages are no longer dropped,
            // and the one the board makes later can load.
            QObject dropping;
            const auto drop = [&view] { PageStore::Remove(view.PageAddress().path()); };
            connect(view.page(), &QWebEnginePage::loadingChanged, &dropping, drop);
            // Leaving the board and coming back makes the view load its page again.
            w.Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
            w.Commands().RunCommand(QStringLiteral("miFocusOnChats"));
            // Removes the page on offer now, without waiting for the next loading signal to do it.
            drop();
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
            // The signal's first argument tells whether the load succeeded. It must be false, or
            // the page was not lost at all.
            QCOMPARE(loaded.first().first().toBool(), false);
        } else {
            const qint64 renderer = view.page()->renderProcessPid();
            // The number is 0 when no renderer runs, and kill() with 0 would signal the test's own
            // process group.
            QVERIFY(renderer > 0);
            QSignalSpy ended(view.page(), &QWebEnginePage::renderProcessTerminated);
            QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
            // The browser side learns of the end later than kill() returns. Waiting for its signal
            // makes sure the change sent next meets a page known to be lost.
            QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        }

        // One chat changes (or comes): the page is made again, in a renderer started for it. The
        // board's answer is a page of its own (a new address) at once, not boxes handed to the page
        // that is not there, which no wait would ever see shown.
        const QUrl lost = view.PageAddress();
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@BOARDLOST")));
        QVERIFY2(pagescript::WaitRunning([&view, lost] { return view.PageAddress() != lost; }, 10000),
                 "the board did not make its page again after the page was lost");
        const QString name = afterAChange ? QStringLiteral("Alice Again") : QStringLiteral("Alice");
        // The "<" after the name makes the match exact: "Alice" alone does not match "Alice
        // Again".
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(&view, page, "class=\"name\">" + name + "<"), kStuckMs);
        // Looks at the page text fetched by the wait above. Bea was not sent again after the loss,
        // so finding her shows that the new page has all the chats. In the last row she was never
        // sent.
        QCOMPARE(page->contains("id=\"chat18\""), afterAChange);
        w.close();
    }
};

// Both classes are declared in this .cpp, so their moc output has to be included here, after them.
BRELVO_WIDGET_TEST_MAIN2(TestBoardAndFiles, TestBoardLive)
#include "test_boardandfiles.moc"
