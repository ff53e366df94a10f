// The client where the web engine cannot start the process that shows pages: the real main window
// on the fake server, in a program whose address space is limited to 20 GB before the engine starts,
// as under "ulimit -v", where no page process can start. The operator is told once, in words; the
// chats board notes its boxes without making pages that cannot be shown, so that a frame costs what
// it costs with a page; and once pages can be shown again (the limit lifted: the engine is told to
// start each page process afresh, not from one made under the limit) the board is made whole.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <csignal>

#include "core/debugnotes.h"
#include "support/addressspacelimit.h"
#include "support/boardframes.h"
#include "support/chatwindowserver.h"
#include "support/messageboxes.h"
#include "support/records.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/main/maincommands.h"
#include "ui/main/pageprocessnotice.h"

namespace {

constexpr int kChats = 300;

using namespace boardframes;

} // namespace

class TestPageProcess : public QObject
{
    Q_OBJECT
    chatserver::MainWindowOnServer m_client;

    // The main window of the chats-only view logged in to the server running script, the board
    // trying again at these waits.
    MainWindow &LogIn(FakeScript script, int retryFirstMs, int retryLongestMs)
    {
        clsGlobals &g = chatserver::FreshOperator();
        g.FocusOnChats = true;
        MainWindow &w = m_client.LogIn(script.Expect(QStringLiteral("@NEVER")));
        Board(w).SetBoardRetry(retryFirstMs, retryLongestMs);
        if (!WaitLoggedIn(*m_client.server))
            qFatal("the main window did not log in");
        return w;
    }

    // The notice, once it is shown (the web engine's start and its first page come first).
    static QMessageBox *Notice()
    {
        if (!QTest::qWaitFor([] { return ShownMessageBox() != nullptr; }, kStuckMs))
            return nullptr;
        return ShownMessageBox();
    }

    // The chats-only view's script: the rights, and the waiting chats with a visitors list after
    // "@MARK1"; then after "@MARK2", in one write, a change of another chat (the board notes its
    // boxes again after a page given up), the frame given, and an empty sites list, whose answer
    // tells that the frames before it were handled.
    static FakeScript BoardScript(const QString &frame)
    {
        FakeScript script = FakeScript::FullLogin();
        script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
            .Expect(QStringLiteral("@MARK1"))
            .Send({WaitingChats(kChats), OneVisitor()})
            .Expect(QStringLiteral("@MARK2"))
            .Send({QStringLiteral("@CEV:") + records::WaitingChat(5, QStringLiteral("Fifth")), frame,
                   QStringLiteral("@SITES:")});
        return script;
    }

    // The board's boxes once pages can be shown again: its page made whole in a page process started
    // for it, each box as the page holds it ([id, HTML]). The page builds the boxes near its view
    // only; it holds every one's HTML.
    static QString BoardBoxesAfterTheLimit(MainWindow &w, int *boxes)
    {
        LimitAddressSpace(false);
        HtmlView *view = w.HTMLChatsList()->View();
        const auto read = [view] {
            return RunScript(*view,
                             QStringLiteral("window.boxData&&boxData.length&&document.readyState==='complete'"
                                            "?JSON.stringify(boxData):''"),
                             QWebEngineScript::MainWorld, 5000)
                .toString();
        };
        QString shown;
        pagescript::WaitRunning([&] { return !Board(w).BoardWithoutPages() && !(shown = read()).isEmpty(); },
                                kStuckMs);
        *boxes = int(QJsonDocument::fromJson(shown.toUtf8()).array().size());
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator does not run under a limit on the address space");
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        LimitAddressSpace(true);
        DebugNotes::Clear();
    }
    void cleanup()
    {
        DismissAllMessageBoxes();
        m_client.Stop();
    }

    // The board's page cannot be shown: the operator is told, in words, with what to do. The chat
    // window's conversation fails the same way later without another word, and so do the board's
    // tries meanwhile; the operator's typing goes where it went before: the box takes none of it
    // (the main window keeps the keyboard while it is up), the chat input after, whatever the views
    // try behind it.
    void theOperatorIsToldOnce()
    {
        FakeScript script = chatserver::UpToTheRequest();
        chatserver::Accepting(script);
        MainWindow &w = LogIn(script, 300, 300);

        QMessageBox *box = Notice();
        QVERIFY2(box, qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));
        QCOMPARE(box->windowTitle(), PageProcessNotice::Title());
        QCOMPARE(box->text(),
                 QStringLiteral("The chats board, the chat window's conversation and the visit details "
                                "cannot be shown: the web engine could not start the process that "
                                "shows pages."));
        QVERIFY(box->informativeText().contains(QLatin1String("\"ulimit -v\"")));
        QVERIFY(box->informativeText().contains(QLatin1String("start it again without that limit")));
        QVERIFY(box->informativeText().contains(QLatin1String("\"When pages cannot be shown\"")));
        QVERIFY(Board(w).BoardWithoutPages());
        QVERIFY2(DebugNotes::Recent()
                     .join(QLatin1Char('\n'))
                     .contains(QLatin1String("no page process could be started")),
                 qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));

        // The box came by itself: the keyboard stays in the main window, and the operator answers
        // it with a click.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &w, 5000);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ShownMessageBox(), 5000);

        // The chats list of the visitors view still shows the chat; taken from there, its window
        // opens on a conversation that cannot be shown either.
        w.Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
        WindowChats &chat = m_client.Take();
        HtmlView &conversation = *chat.HTMLChat();
        QTRY_VERIFY_WITH_TIMEOUT(conversation.PageProcessFailed(), kStuckMs);
        QSignalSpy tried(w.HTMLChatsList()->View(), &HtmlView::PageLoaded);
        QVERIFY(tried.wait(10000));
        QVERIFY2(!ShownMessageBox(), qPrintable(ShownMessageBox() ? ShownMessageBox()->text() : QString()));

        // What the operator types goes into the chat's input, as before.
        QCOMPARE(QApplication::activeWindow(), &chat);
        QVERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello there"));
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Hello there"));
    }

    // While no page can be shown, a frame hands the board nothing and makes no page: a page made
    // whole for every frame cost seconds with many chats. Once pages can be shown again, the board
    // is made whole with every chat as it is then.
    void framesMakeNoPageUntilPagesCanBeShown_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("shown");    // what the board shows once it has its page
        QTest::addColumn<QString>("notShown"); // what it no longer shows
        QTest::addColumn<int>("chats");        // the chats it shows
        QTest::newRow("a visitors list") << OneVisitor() << ">Visitor 1<" << QString() << kChats;
        QTest::newRow("a changed chat")
            << QStringLiteral("@CEV:") + records::WaitingChat(1, QStringLiteral("Renamed")) << ">Renamed<"
            << ">Visitor 1<" << kChats;
        QTest::newRow("an ended chat") << "@CEND:chat-1"
                                       << ">Visitor 2<"
                                       << ">Visitor 1<" << kChats - 1;
        QTest::newRow("a new chat") << QStringLiteral("@CEV:") +
                                           records::WaitingChat(kChats, QStringLiteral("Newcomer"))
                                    << ">Newcomer<" << QString() << kChats + 1;
    }
    void framesMakeNoPageUntilPagesCanBeShown()
    {
        QFETCH(QString, frame);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        QFETCH(int, chats);
        // The board tries again, in vain, while the frame comes.
        MainWindow &w = LogIn(BoardScript(frame), 300, 300);
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK1")));
        QVERIFY2(Notice(), qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));
        DismissAllMessageBoxes();
        QVERIFY(Board(w).BoardWithoutPages());
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), kChats);

        const qint64 written = Board(w).BoxesWritten();
        const int answers = Count(m_client.server->AllReceived(), QStringLiteral("@GETSKILLS"));
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK2")));
        QTRY_VERIFY_WITH_TIMEOUT(
            Count(m_client.server->AllReceived(), QStringLiteral("@GETSKILLS")) > answers, 10000);
        QCOMPARE(Board(w).BoxesWritten(), written);
        QVERIFY(Board(w).BoardWithoutPages());

        int boxes = 0;
        const QString page = BoardBoxesAfterTheLimit(w, &boxes);
        QVERIFY2(page.contains(shown) && page.contains(QLatin1String(">Fifth<")),
                 qPrintable(page.left(2000)));
        if (!notShown.isEmpty())
            QVERIFY2(!page.contains(notShown), qPrintable(page.left(2000)));
        QCOMPARE(boxes, chats);
        QCOMPARE(Board(w).BoxesWritten(), written + chats);
        // Pages shown again are no news: nothing more is said.
        QVERIFY(!ShownMessageBox());
    }

    // The board tries again with an empty page, waiting twice as long after each try that fails, up
    // to the longest wait; once a page process starts, its next failure waits the first wait again.
    void triesWaitLongerUpToTheLongest()
    {
        MainWindow &w = LogIn(BoardScript(QStringLiteral("@CEND:chat-1")), 200, 500);
        ChatsListPanel &panel = Board(w);
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK1")));
        QVERIFY(Notice());
        DismissAllMessageBoxes();
        HtmlView *view = w.HTMLChatsList()->View();

        QList<int> waits{panel.BoardRetryMs()};
        QSignalSpy loaded(view, &HtmlView::PageLoaded);
        while (waits.size() < 4) {
            QVERIFY2(loaded.wait(10000), qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));
            QCOMPARE(loaded.last().first().toBool(), false);
            waits << panel.BoardRetryMs();
        }
        QCOMPARE(waits, (QList<int>{200, 400, 500, 500}));

        // Pages can be shown: the board comes back. Then none can again (its renderer ends, and no
        // other can start): the first wait.
        int boxes = 0;
        QVERIFY(!BoardBoxesAfterTheLimit(w, &boxes).isEmpty());
        LimitAddressSpace(true);
        QSignalSpy ended(view->page(), &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(pid_t(view->page()->renderProcessPid()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK2")));
        QTRY_VERIFY_WITH_TIMEOUT(panel.BoardWithoutPages(), kStuckMs);
        QCOMPARE(panel.BoardRetryMs(), 200);
        QVERIFY(!ShownMessageBox());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    PageProcessesStartAfresh();
    // Before the web engine starts: it takes the limit its page processes start under.
    if (kAllocationsMayFail)
        LimitAddressSpace(true);
    QApplication app(argc, argv);
    TestPageProcess tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_pageprocess.moc"
