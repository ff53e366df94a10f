// The client where every page process ends as it starts, as when the web engine's helper program
// cannot run: the real main window on the fake server, each page process started through a script
// that ends at once while told to, and runs the helper program otherwise. No limit on the address
// space is set. Such a page process is one that cannot start: the operator is told once, naming the
// helper program; the chats board gives up its pages after the first ones, even when the engine
// names each process before it ends or a frame makes a page anew each time one ends, and then makes
// no pages; its tries wait longer each time, and the renderers they start leave the boxes noted as
// they are; once the helper program runs, the board is made whole, and a page process that ends once
// after that is only one more try.
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <csignal>
#include <sys/resource.h>

#include "core/debugnotes.h"
#include "support/boardframes.h"
#include "support/chatwindowserver.h"
#include "support/messageboxes.h"
#include "support/pagescript.h"
#include "support/records.h"
#include "support/testmain.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/main/pageprocessnotice.h"

namespace {

constexpr int kChats = 300;

// The folder of the script every page process starts through, and of the helper program's name.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The helper program as QTWEBENGINEPROCESS_PATH names it: the engine's own, under a name with
// mark-up, which the notice shows as written.
QString namedHelper()
{
    return scratch().path() + QStringLiteral("/<b>engine</b>/QtWebEngineProcess");
}

// How many of the page processes started from now on end at once: a count, or "always".
void PageProcessesEnd(const QByteArray &count)
{
    QFile file(scratch().path() + QStringLiteral("/ends"));
    if (!file.open(QIODevice::WriteOnly) || file.write(count + '\n') < 0)
        qFatal("the page processes cannot be told");
}

// Started before each page process with the process's own command line.
constexpr char kStarter[] = R"SH(#!/bin/sh
ends=$(cat "$(dirname "$0")/ends")
case "$ends" in
always) exit 1 ;;
0) exec "$@" ;;
*) echo $((ends - 1)) > "$(dirname "$0")/ends"; exit 1 ;;
esac
)SH";

using namespace boardframes;

} // namespace

class TestPageProcessDies : public QObject
{
    Q_OBJECT
    chatserver::MainWindowOnServer m_client;

    // The main window of the chats-only view logged in to the server, the board trying again at
    // these waits; made is called with the board's view as it is made. The server sends the waiting
    // chats and a visitors list after "@MARK1"; after "@MARK2" and "@MARK3" each a change of one chat
    // and an empty sites list, whose answer tells that the change was handled.
    MainWindow &LogIn(int retryFirstMs, int retryLongestMs, const std::function<void(HtmlView &)> &made = {})
    {
        FakeScript script = FakeScript::FullLogin();
        script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
            .Expect(QStringLiteral("@MARK1"))
            .Send({WaitingChats(kChats), OneVisitor()})
            .Expect(QStringLiteral("@MARK2"))
            .Send({QStringLiteral("@CEV:") + records::WaitingChat(5, QStringLiteral("Fifth")),
                   QStringLiteral("@SITES:")})
            .Expect(QStringLiteral("@MARK3"))
            .Send({QStringLiteral("@CEV:") + records::WaitingChat(6, QStringLiteral("Sixth")),
                   QStringLiteral("@SITES:")})
            .Expect(QStringLiteral("@NEVER"));
        clsGlobals &g = chatserver::FreshOperator();
        g.FocusOnChats = true;
        MainWindow &w = m_client.LogIn(script);
        Board(w).SetBoardRetry(retryFirstMs, retryLongestMs);
        if (made)
            w.HTMLChatsList()->WhenMade(made);
        if (!WaitLoggedIn(*m_client.server))
            qFatal("the main window did not log in");
        return w;
    }

    // Sends the mark and waits until the client has handled the change the server sends after it.
    void Mark(MainWindow &w, const char *mark)
    {
        const int answers = Count(m_client.server->AllReceived(), QStringLiteral("@GETSKILLS"));
        QVERIFY(w.TheClient().Session().TCPSend(QLatin1String(mark)));
        QTRY_VERIFY_WITH_TIMEOUT(
            Count(m_client.server->AllReceived(), QStringLiteral("@GETSKILLS")) > answers, 10000);
    }

    // The notice, once it is shown (the web engine's start and its first pages come first).
    static QMessageBox *Notice()
    {
        pagescript::WaitRunning([] { return ShownMessageBox() != nullptr; }, kStuckMs);
        return ShownMessageBox();
    }

private Q_SLOTS:
    void initTestCase()
    {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        if (limit.rlim_cur != RLIM_INFINITY)
            QSKIP("the address space is limited: the notice would name the limit");
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        PageProcessesEnd("always");
        DebugNotes::Clear();
    }
    void cleanup()
    {
        DismissAllMessageBoxes();
        m_client.Stop();
    }

    // Page processes that end as they start have the board's page given up after the first ones,
    // and the operator told once, naming the helper program that cannot run, as written. Then a
    // change of the chats makes no page.
    void theBoardGivesUpItsPageAfterTheFirstEnds_data()
    {
        QTest::addColumn<bool>("named");    // the engine names each process before it ends
        QTest::addColumn<bool>("pageEach"); // the board is given a change each time a process ends
        QTest::newRow("processes end unnamed") << false << false;
        QTest::newRow("the engine names each one first") << true << false;
        QTest::newRow("a change comes as each one ends") << false << true;
    }
    void theBoardGivesUpItsPageAfterTheFirstEnds()
    {
        QFETCH(bool, named);
        QFETCH(bool, pageEach);
        QObject listening;
        MainWindow *window = nullptr;
        MainWindow &w = LogIn(kStuckMs, kStuckMs, [&](HtmlView &view) {
            // The engine names each process before its end, as it may when the process was
            // started before the load reached it.
            if (named)
                connect(view.page(), &QWebEnginePage::loadingChanged, &listening,
                        [&view](const QWebEngineLoadingInfo &info) {
                            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                                emit view.page()->renderProcessPidChanged(QCoreApplication::applicationPid());
                        });
            // A change of the chats handled as each end is reported, before the view hears more:
            // the page is made anew each time.
            if (pageEach)
                connect(view.page(), &QWebEnginePage::renderProcessTerminated, &listening,
                        [&] { Board(*window).UpdateChatsList(); });
        });
        window = &w;
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK1")));

        QMessageBox *box = Notice();
        QVERIFY2(box, qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));
        QCOMPARE(box->windowTitle(), PageProcessNotice::Title());
        const QString remedy = box->informativeText();
        QVERIFY2(remedy.contains(QStringLiteral("runs %1 for its pages, as QTWEBENGINEPROCESS_PATH names it")
                                     .arg(namedHelper())),
                 qPrintable(remedy));
        QVERIFY2(!remedy.contains(QLatin1String("ulimit")), qPrintable(remedy));
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        DismissAllMessageBoxes();
        QVERIFY(Board(w).BoardWithoutPages());
        QVERIFY(w.HTMLChatsList()->View()->PageProcessFailed());
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(notes.contains(QLatin1String("no page process could be started")), qPrintable(notes));

        // The chats are held; a change makes no page.
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::ChattingVisitors->ListCount(), kChats, 10000);
        const qint64 written = Board(w).BoxesWritten();
        Mark(w, "@MARK2");
        QCOMPARE(Board(w).BoxesWritten(), written);
        QVERIFY(Board(w).BoardWithoutPages());
        QVERIFY(!ShownMessageBox());
    }

    // The board tries again with an empty page, waiting twice as long after each try, up to the
    // longest wait. The processes its tries start end too: a change after them notes no box anew.
    void triesWaitLongerAndLeaveTheBoxesNoted()
    {
        // The wait before the next try, as each page is given up.
        QObject listening;
        QList<int> waits;
        ChatsListPanel *panel = nullptr;
        MainWindow &w = LogIn(200, 500, [&](HtmlView &view) {
            connect(&view, &HtmlView::PageLoaded, &listening, [&](bool ok) {
                if (!ok && panel)
                    waits << panel->BoardRetryMs();
            });
        });
        panel = &Board(w);
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK1")));
        QVERIFY(Notice());
        DismissAllMessageBoxes();
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::ChattingVisitors->ListCount(), kChats, 10000);
        // The boxes are noted again once after the page was given up.
        Mark(w, "@MARK2");
        const qint64 noted = panel->BoxesNoted();

        QSignalSpy ended(w.HTMLChatsList()->View()->page(), &QWebEnginePage::renderProcessTerminated);
        QTRY_VERIFY_WITH_TIMEOUT(waits.size() >= 5, 10000);
        QCOMPARE(waits.mid(0, 5), (QList<int>{200, 400, 500, 500, 500}));
        QVERIFY(!ended.isEmpty());

        Mark(w, "@MARK3");
        QCOMPARE(panel->BoxesNoted(), noted);
        QVERIFY(panel->BoardWithoutPages());
        QVERIFY(!ShownMessageBox());
    }

    // Once the helper program runs, the board's next try loads and the board is made whole. A page
    // process that then ends as it starts, once, is tried again like any other: the page shows.
    void theBoardComesBackOnceTheHelperRuns()
    {
        MainWindow &w = LogIn(300, 300);
        ChatsListPanel &panel = Board(w);
        QVERIFY(w.TheClient().Session().TCPSend(QStringLiteral("@MARK1")));
        QVERIFY(Notice());
        DismissAllMessageBoxes();
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::ChattingVisitors->ListCount(), kChats, 10000);

        PageProcessesEnd("0");
        HtmlView *view = w.HTMLChatsList()->View();
        const auto boxes = [view] {
            return QJsonDocument::fromJson(
                       RunScript(*view,
                                 QStringLiteral("window.boxData&&document.readyState==='complete'"
                                                "?JSON.stringify(boxData):''"),
                                 QWebEngineScript::MainWorld, 1000)
                           .toString()
                           .toUtf8())
                .array();
        };
        QVERIFY(pagescript::WaitRunning(
            [&] { return !panel.BoardWithoutPages() && boxes().size() == kChats; }, kStuckMs));

        // The board's process ends (it had shown the page); the next one ends as it starts. A page
        // given up now would not be tried again within the test.
        panel.SetBoardRetry(10 * kStuckMs, 10 * kStuckMs);
        DebugNotes::Clear();
        PageProcessesEnd("1");
        QSignalSpy ended(view->page(), &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(pid_t(view->page()->renderProcessPid()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        Mark(w, "@MARK2");
        const auto shows = [&] {
            const QJsonArray shown = boxes();
            return shown.size() == kChats && QJsonDocument(shown).toJson().contains(">Fifth<");
        };
        const bool shown = pagescript::WaitRunning(shows, kStuckMs);
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(shown, qPrintable(notes));
        QVERIFY2(notes.contains(QLatin1String("loaded again")), qPrintable(notes));
        QVERIFY2(!notes.contains(QLatin1String("given up")), qPrintable(notes));
        QVERIFY(!panel.BoardWithoutPages());
        QVERIFY(!ShownMessageBox());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir folders;
    brelvo_test::isolateUserFolders(folders);
    if (!scratch().isValid() || !QDir().mkpath(QFileInfo(namedHelper()).path()) ||
        !QFile::link(PageProcessNotice::EngineHelper(), namedHelper()))
        qFatal("the helper program cannot be named");
    QFile starter(scratch().path() + QStringLiteral("/starter"));
    if (!starter.open(QIODevice::WriteOnly) || starter.write(kStarter) < 0 ||
        !starter.setPermissions(starter.permissions() | QFileDevice::ExeOwner))
        qFatal("the page processes' starter cannot be written");
    starter.close();
    PageProcessesEnd("always");
    // Before the web engine starts: it starts every page process through the starter, and runs the
    // helper program under the name given.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINEPROCESS_PATH", namedHelper().toUtf8());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --renderer-cmd-prefix=" + starter.fileName().toUtf8());
    QApplication app(argc, argv);
    TestPageProcessDies tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_pageprocessdies.moc"
