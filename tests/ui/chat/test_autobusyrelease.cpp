// Automatic busy released, in the running client: the real main window on the fake server. The rule
// ends in two ways, by a close that leaves fewer chats than the number and by a silent reconnect
// whose new session gives back fewer; both undo only the busy the rule set, and a status the
// operator chose (or the server set) stays. One table runs both over the same rows.
#include <QApplication>
#include <QMenu>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "support/chatevents.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/testmain.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/main/mainwindow.h"

using chatevents::inState;
using chatserver::Accepting;
using chatserver::UpToTheRequest;

namespace {

enum class Ending { Close, Reconnect };

QStringList Statuses(const FakeServer::Connection &connection)
{
    return connection.received.filter(QStringLiteral("@STATUS:"));
}

// The first session: Alice's chat and then Ben's accepted; when the test says "@MARK", the frames
// the server then sends, and then either the visitors end their chats (Ben's, and Alice's unless
// hers is kept) and the connection stays, or the connection drops.
FakeScript TwoChats(Ending ending, const QStringList &serverSays, bool aliceKept)
{
    FakeScript script = UpToTheRequest();
    Accepting(script);
    script.Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
        .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
    Accepting(script, 18, QStringLiteral("Ben"));
    script.Expect(QStringLiteral("@MARK"));
    if (!serverSays.isEmpty())
        script.Send(serverSays);
    if (ending == Ending::Reconnect)
        return script.Close();
    script.Send(QStringLiteral("@CEND:UID-18"));
    if (!aliceKept)
        script.Send(QStringLiteral("@CEND:UID-17"));
    return script.Pause(60000);
}

// The session after the silent reconnect: its chats list holds Alice's chat as hers, or nothing.
FakeScript NextSession(bool aliceKept)
{
    const QString alice = inState(QStringLiteral("mine")).mid(QStringLiteral("@CEV:").size());
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")});
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + chatserver::SiteRecord())
        .Send(QStringLiteral("@VISITORS:") + (aliceKept ? alice : QString()))
        .Pause(60000);
    return script;
}

} // namespace

class TestAutoBusyRelease : public QObject
{
    Q_OBJECT

    chatserver::MainWindowOnServer m_chat;

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() { chatserver::FreshOperator(); }
    void cleanup()
    {
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void releaseUndoesOnlyTheRulesBusy_data()
    {
        // The rule is on with a number of one (busy at the second chat) or off; the operator may
        // choose a status from the menu before Ben's chat is accepted or after, and the server may
        // set one. Then the rule is released with Alice's chat kept (one chat, not fewer than the
        // number) or without it (none), by the close of Ben's chat or by a reconnect.
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("beforeTheRule");
        QTest::addColumn<QStringList>("serverSays");
        QTest::addColumn<bool>("aliceKept");
        QTest::addColumn<QStringList>("statusesBefore");
        QTest::addColumn<int>("statusAtTheRelease");
        QTest::addColumn<QStringList>("statusesAfter");
        QTest::addColumn<int>("statusAfter");
        const QStringList busy{"@STATUS:1"};
        const QStringList none;
        const auto row = [](const char *name, bool rule, const QString &chosen, bool beforeTheRule,
                            const QStringList &serverSays, bool aliceKept, const QStringList &before,
                            int atTheRelease, const QStringList &after, int statusAfter) {
            for (const bool reconnect : {false, true})
                QTest::addRow("%s: %s", reconnect ? "reconnect" : "close", name)
                    << reconnect << rule << chosen << beforeTheRule << serverSays << aliceKept << before
                    << atTheRelease << after << statusAfter;
        };
        row("automatic, no chat left", true, {}, false, none, false, busy, 1, {"@STATUS:0"}, 0);
        row("automatic, one chat left", true, {}, false, none, true, busy, 1, none, 1);
        row("Busy by hand, rule off", false, "miStatusBusy", false, none, false, busy, 1, none, 1);
        row("automatic, then Away by hand", true, "miStatusAway", false, none, false,
            {"@STATUS:1", "@STATUS:3"}, 3, none, 3);
        row("automatic, then Online by hand", true, "miStatusOnLine", false, none, false,
            {"@STATUS:1", "@STATUS:0"}, 0, none, 0);
        row("automatic, then Busy by hand", true, "miStatusBusy", false, none, false, busy, 1, none, 1);
        row("Busy by hand before the rule", true, "miStatusBusy", true, none, false, busy, 1, none, 1);
        row("automatic, then Away set by the server", true, {}, false, {"@STATUS:3"}, false, busy, 3, none,
            3);
    }

    void releaseUndoesOnlyTheRulesBusy()
    {
        QFETCH(bool, reconnect);
        const Ending ending = reconnect ? Ending::Reconnect : Ending::Close;
        QFETCH(bool, rule);
        QFETCH(QString, chosen);
        QFETCH(bool, beforeTheRule);
        QFETCH(QStringList, serverSays);
        QFETCH(bool, aliceKept);
        QFETCH(QStringList, statusesBefore);
        QFETCH(int, statusAtTheRelease);
        QFETCH(QStringList, statusesAfter);
        QFETCH(int, statusAfter);
        clsGlobals &g = *modGlobals::Globals;
        g.AutoBusy = rule;
        g.AutoBusyNumber = 1;
        m_chat.server = std::make_unique<FakeServer>();
        QVERIFY(m_chat.server->ListenPlain());
        m_chat.server->SetScripts({TwoChats(ending, serverSays, aliceKept), NextSession(aliceKept)});
        m_chat.Start();
        auto choose = [this, &chosen] {
            QAction *item = m_chat.window->MenuItem(chosen);
            QVERIFY(item);
            item->trigger();
        };

        m_chat.Take();
        if (!chosen.isEmpty() && beforeTheRule)
            choose();
        WindowChats &chat = m_chat.Take(18);
        if (!chosen.isEmpty() && !beforeTheRule)
            choose();
        m_chat.window->TCPSend(QStringLiteral("@MARK"));
        const FakeServer::Connection &first = m_chat.server->ConnectionAt(0);

        if (ending == Ending::Close) {
            // Ben leaves (and Alice, unless hers is kept); the operator closes Ben's chat.
            QTRY_VERIFY_WITH_TIMEOUT(chat.ListChatIndex(QStringLiteral("UID-18")) >= 0 &&
                                         modGlobals::ChattingVisitors->MyTotalCurrentChats() ==
                                             int(aliceKept),
                                     10000);
            QTRY_COMPARE(g.MyStatus, statusAtTheRelease);
            QCOMPARE(g.AutoBusyActive, rule);
            chat.ListChats()->SetListIndex(chat.ListChatIndex(QStringLiteral("UID-18")));
            QCOMPARE(chat.GetCurrentChat()->ChatSession.ChatUID, QStringLiteral("UID-18"));
            QAction *close = chat.MenuItem(QStringLiteral("miCloseChat"));
            QVERIFY(close);
            emit qobject_cast<QMenu *>(close->parent())->aboutToShow();
            close->trigger();
            QVERIFY(!modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-18")));
            // What the release sent has reached the server once a command sent after it has.
            m_chat.window->TCPSend(QStringLiteral("@MARK:released"));
            QTRY_VERIFY_WITH_TIMEOUT(first.received.contains(QStringLiteral("@MARK:released")), 10000);
            QCOMPARE(Statuses(first), statusesBefore + statusesAfter);
        } else {
            // The chat window goes with the connection; the reconnect waits half a second.
            QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
            QCOMPARE(Statuses(first), statusesBefore);
            QCOMPARE(g.MyStatus, statusAtTheRelease);
            QCOMPARE(g.AutoBusyActive, rule);
            QTRY_COMPARE_WITH_TIMEOUT(m_chat.server->ConnectionCount(), 2, 10000);
            // The new session takes its chats list in just before it asks for chat events, and the
            // status goes out (or not) at once: it has reached the server once a command sent after
            // it has.
            const FakeServer::Connection &next = m_chat.server->ConnectionAt(1);
            QTRY_VERIFY_WITH_TIMEOUT(next.received.contains(QStringLiteral("@STARTCHATEVENTS")), 10000);
            // The silent login carried the status the operator had at the drop.
            QCOMPARE(
                next.received.filter(QStringLiteral("@LOGIN:")).value(0).split(QLatin1Char('\t')).value(5),
                QString::number(statusAtTheRelease));
            QCOMPARE(modGlobals::ChattingVisitors->MyTotalCurrentChats(), int(aliceKept));
            m_chat.window->TCPSend(QStringLiteral("@MARK:released"));
            QTRY_VERIFY_WITH_TIMEOUT(next.received.contains(QStringLiteral("@MARK:released")), 10000);
            QCOMPARE(Statuses(next), statusesAfter);
        }
        QCOMPARE(g.MyStatus, statusAfter);
        QCOMPARE(g.AutoBusyActive, rule && aliceKept);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestAutoBusyRelease)
#include "test_autobusyrelease.moc"
