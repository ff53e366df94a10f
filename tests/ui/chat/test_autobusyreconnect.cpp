// Automatic busy across a lost connection, in the running client: the real main window on the fake
// server. The busy outlives the silent reconnect, and the chats the new session gives back decide
// whether it stays; only the busy the rule set is undone: a status the operator chose stays.
#include <QApplication>
#include <QMenu>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "support/chatevents.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/testmain.h"
#include "ui/chat/windowchats.h"
#include "ui/main/mainwindow.h"

using chatevents::inState;
using chatserver::Accepting;
using chatserver::UpToTheRequest;

namespace {

QStringList Statuses(const FakeServer::Connection &connection)
{
    return connection.received.filter(QStringLiteral("@STATUS:"));
}

// The first session: Alice's chat and then Ben's accepted, and the connection dropped when the test
// says "@MARK", after what the operator did and the frames the server then sends.
FakeScript TwoChatsThenDropped(const QStringList &serverSays)
{
    FakeScript script = UpToTheRequest();
    Accepting(script);
    script.Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
        .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
    Accepting(script, 18, QStringLiteral("Ben"));
    script.Expect(QStringLiteral("@MARK"));
    if (!serverSays.isEmpty())
        script.Send(serverSays);
    script.Close();
    return script;
}

// The session after the silent reconnect: its chats list holds the given chats (as "@CEV" frames).
FakeScript NextSession(const QStringList &chats)
{
    QStringList records;
    for (const QString &frame : chats)
        records << frame.mid(QStringLiteral("@CEV:").size());
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")});
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + chatserver::SiteRecord())
        .Send(QStringLiteral("@VISITORS:") + records.join(QChar(27)))
        .Pause(60000);
    return script;
}

} // namespace

class TestAutoBusyReconnect : public QObject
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

    void busyAfterTheReconnect_data()
    {
        // The rule is on with a number of one (busy at the second chat) or off; the operator may
        // choose a status from the menu before Ben's chat is accepted or after, and the server may
        // set one before the drop.
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("beforeTheRule");
        QTest::addColumn<QStringList>("serverSays");
        QTest::addColumn<QStringList>("givenBack");
        QTest::addColumn<QStringList>("statusesBefore");
        QTest::addColumn<int>("statusAtTheDrop");
        QTest::addColumn<QStringList>("statusesAfter");
        QTest::addColumn<int>("statusAfter");
        const QStringList busy{"@STATUS:1"};
        const QStringList none;
        const QString mine = inState(QStringLiteral("mine"));
        QTest::newRow("automatic, no chat given back")
            << true << QString() << false << none << none << busy << 1 << QStringList{"@STATUS:0"} << 0;
        // One chat is not fewer than the number of one.
        QTest::newRow("automatic, a chat given back")
            << true << QString() << false << none << QStringList{mine} << busy << 1 << none << 1;
        QTest::newRow("chosen by hand, no chat given back")
            << false << "miStatusBusy" << false << none << none << busy << 1 << none << 1;
        QTest::newRow("automatic, then Away by hand, no chat given back")
            << true << "miStatusAway" << false << none << none << QStringList{"@STATUS:1", "@STATUS:3"} << 3
            << none << 3;
        QTest::newRow("automatic, then Online by hand, no chat given back")
            << true << "miStatusOnLine" << false << none << none << QStringList{"@STATUS:1", "@STATUS:0"} << 0
            << none << 0;
        QTest::newRow("automatic, then Busy by hand, no chat given back")
            << true << "miStatusBusy" << false << none << none << busy << 1 << none << 1;
        QTest::newRow("Busy by hand before the rule, no chat given back")
            << true << "miStatusBusy" << true << none << none << busy << 1 << none << 1;
        QTest::newRow("automatic, then Away set by the server, no chat given back")
            << true << QString() << false << QStringList{"@STATUS:3"} << none << busy << 3 << none << 3;
    }

    void busyAfterTheReconnect()
    {
        QFETCH(bool, rule);
        QFETCH(QString, chosen);
        QFETCH(bool, beforeTheRule);
        QFETCH(QStringList, serverSays);
        QFETCH(QStringList, givenBack);
        QFETCH(QStringList, statusesBefore);
        QFETCH(int, statusAtTheDrop);
        QFETCH(QStringList, statusesAfter);
        QFETCH(int, statusAfter);
        clsGlobals &g = *modGlobals::Globals;
        g.AutoBusy = rule;
        g.AutoBusyNumber = 1;
        m_chat.server = std::make_unique<FakeServer>();
        QVERIFY(m_chat.server->ListenPlain());
        m_chat.server->SetScripts({TwoChatsThenDropped(serverSays), NextSession(givenBack)});
        m_chat.Start();
        auto choose = [this, &chosen] {
            QAction *item = m_chat.window->MenuItem(chosen);
            QVERIFY(item);
            item->trigger();
        };

        m_chat.Take();
        if (!chosen.isEmpty() && beforeTheRule)
            choose();
        m_chat.Take(18);
        if (!chosen.isEmpty() && !beforeTheRule)
            choose();
        m_chat.window->TCPSend(QStringLiteral("@MARK"));
        // The chat window goes with the connection; the reconnect waits half a second.
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QCOMPARE(Statuses(m_chat.server->ConnectionAt(0)), statusesBefore);
        QCOMPARE(g.MyStatus, statusAtTheDrop);
        QCOMPARE(g.AutoBusyActive, rule);
        QTRY_COMPARE_WITH_TIMEOUT(m_chat.server->ConnectionCount(), 2, 10000);

        // The new session is under way once the client asks for chat events; the status goes
        // out (or not) as its chats list is taken in.
        const FakeServer::Connection &next = m_chat.server->ConnectionAt(1);
        QTRY_VERIFY_WITH_TIMEOUT(next.received.contains(QStringLiteral("@STARTCHATEVENTS")), 10000);
        // The silent login carried the status the operator had at the drop.
        QCOMPARE(next.received.filter(QStringLiteral("@LOGIN:")).value(0).split(QLatin1Char('\t')).value(5),
                 QString::number(statusAtTheDrop));
        QCOMPARE(modGlobals::ChattingVisitors->MyTotalCurrentChats(), int(givenBack.size()));
        QTest::qWait(300);
        QCOMPARE(Statuses(next), statusesAfter);
        QCOMPARE(g.MyStatus, statusAfter);
        QCOMPARE(g.AutoBusyActive, rule && !givenBack.isEmpty());
    }
};

BRELVO_WIDGET_TEST_MAIN(TestAutoBusyReconnect)
#include "test_autobusyreconnect.moc"
