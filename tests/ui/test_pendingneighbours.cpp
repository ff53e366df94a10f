// The running main window names exactly the neighbours that are not built yet, and each of them
// says so once per method in the debug notes when the server's words reach it.
//
// When you build a neighbour: register it in MainWindow's constructor instead of its stand-in and
// take its name off kPending below.
#include <QApplication>

#include "core/debugnotes.h"
#include "model/chats.h"
#include "model/modglobals.h"
#include "session/pendingneighbours.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/testmain.h"
#include "ui/chat/windowchats.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/main/mainwindow.h"

namespace {

const QStringList kPending{};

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
        QCOMPARE(w.PendingNeighbours(), kPending);

        // The viewer, built, shows the last frame: every frame before it has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(WindowPreviousChat::Existing(), 10000);
        // The acceptance opened the real chat window on the chat.
        QVERIFY(WindowChats::Instance());
        QCOMPARE(WindowChats::Instance()->CurrentChat->ChatSession.ChatUID, QStringLiteral("UID-17"));
        for (const QString &note : notBuiltNotes()) {
            const QString name =
                note.mid(note.indexOf(QLatin1String(": ")) + 2).section(QLatin1String("::"), 0, 0);
            QVERIFY2(kPending.contains(name), qPrintable(note));
        }
        w.close();
    }

    void putsATakenNameOffTheList()
    {
        modGlobals::CreateObjects();
        MainWindow w;
        w.Session().StartTimer.stop();
        class Preferences : public PreferencesWindow
        {
        public:
            int shown = 0;
            void ShowPreferences() override { ++shown; }
        } preferences;
        w.Rewire([&preferences](MainWindow::Neighbours &n) { n.preferences = &preferences; });
        // A fake in place of a built neighbour is no stand-in either.
        QCOMPARE(w.PendingNeighbours(), kPending);
        w.MenuItem_Action(QStringLiteral("miPreferences"));
        QCOMPARE(preferences.shown, 1);
    }

    void notesEachMethodOnce()
    {
        DebugNotes::Clear();
        PendingChatWindowControl control;
        QVERIFY(!control.IsChatWindowOpen());
        QVERIFY(!control.IsChatWindowOpen());
        control.CloseChatWindow();
        QCOMPARE(notBuiltNotes(), (QStringList{"not built yet: ChatWindowControl::IsChatWindowOpen",
                                               "not built yet: ChatWindowControl::CloseChatWindow"}));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestPendingNeighbours)
#include "test_pendingneighbours.moc"
