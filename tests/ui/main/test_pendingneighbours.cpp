// Every server word of a login reaches a built window: a dispatcher port left unset on the way would
// say so once per port in the debug notes.
#include <QApplication>

#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/windowchats.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainwindow.h"

namespace {

// Reads all that DebugNotes holds at the moment, so a test calls DebugNotes::Clear() before the
// traffic it judges; otherwise notes left by an earlier test would count too.
QStringList notBuiltNotes()
{
    return DebugNotes::Recent().filter(QStringLiteral("not built yet: "));
}

} // namespace

class TestPendingNeighbours : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void runningWindowNamesTheUnbuilt()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin();
        // The order of the answers matters: @CEV brings the chat that the acceptances name by its
        // UID, and @PREVCHAT goes last because its window is what the test waits for. Both later
        // frames are sent twice, so a repeat has to be handled as well.
        script.Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral(
                "@CEV:17\t203.0.113.5\tAlice\tshop.example\t0\t0\tSales\ten\tFalse\tUID-17\t\t\t"))
            .Send(QStringLiteral("@CHATACCEPTED:UID-17"))
            .Send(QStringLiteral("@CHATACCEPTED:UID-17"))
            .Send(QStringLiteral("@PREVCHAT:x\ny"))
            .Send(QStringLiteral("@PREVCHAT:x\ny"));
        server.SetScript(script);
        LogInToFakeServer(server);

        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        QVERIFY(WaitLoggedIn(server));

        // The viewer, built, shows the last frame: every frame before it has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(WindowPreviousChat::Existing(), 10000);
        // The acceptance opened the real chat window on the chat.
        QVERIFY(WindowChats::Instance());
        QCOMPARE(WindowChats::Instance()->GetCurrentChat()->ChatSession.ChatUID, QStringLiteral("UID-17"));
        for (const QString &note : notBuiltNotes())
            QFAIL(qPrintable(note));
        w.close();
    }

    void takesAFakeHandedInAtConstruction()
    {
        modGlobals::CreateObjects();
        // Declared before the window that gets a pointer to it, so it is destroyed after that
        // window. Only this one neighbour is replaced; the other members of Neighbours keep their
        // defaults.
        class Preferences : public PreferencesWindow
        {
        public:
            int shown = 0;
            void ShowPreferences() override { ++shown; }
        } preferences;
        MainWindow::Neighbours replaced;
        replaced.preferences = &preferences;
        MainWindow w(replaced);
        w.TheClient().Session().StartTimer.stop();
        w.Commands().RunCommand(QStringLiteral("miPreferences"));
        QCOMPARE(preferences.shown, 1);
    }

    // The dispatcher stands alone here, with no MainWindow to set its ports. The second @CEND
    // names another chat but needs a port already noted, so it adds nothing: notes are counted by
    // port, not by frame or by chat. Three frames and the session's end leave two notes.
    void notesEachUnsetPortOnce()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        ServerDispatcher dispatcher;
        dispatcher.ProcessDecodedFrame(QStringLiteral("@CEND:UID-17"));
        dispatcher.ProcessDecodedFrame(QStringLiteral("@MESSAGE:17\nHello"));
        dispatcher.ProcessDecodedFrame(QStringLiteral("@CEND:UID-18"));
        dispatcher.SessionEnded();
        QCOMPARE(notBuiltNotes(),
                 (QStringList{"not built yet: ChatTakeEvents", "not built yet: ChatTextEvents"}));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestPendingNeighbours)
#include "test_pendingneighbours.moc"
