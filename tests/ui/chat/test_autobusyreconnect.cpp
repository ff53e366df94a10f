// Automatic busy across a lost connection, in the running client: the real main window on the fake
// server. The busy outlives the silent reconnect, and the chats the new session gives back decide
// whether it stays; a busy the operator chose is left alone.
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

// The first session: Alice's chat and then Ben's accepted, and the connection dropped as soon as
// the operator is busy.
FakeScript TwoChatsThenDropped()
{
    FakeScript script = UpToTheRequest();
    Accepting(script);
    script.Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
        .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
    Accepting(script, 18, QStringLiteral("Ben"));
    script.Expect(QStringLiteral("@STATUS:1")).Close();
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
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<QStringList>("givenBack");
        QTest::addColumn<QStringList>("statusesAfter");
        QTest::addColumn<int>("statusAfter");
        QTest::newRow("automatic, no chat given back")
            << false << QStringList() << QStringList{"@STATUS:0"} << 0;
        // One chat is not fewer than the number of one.
        QTest::newRow("automatic, a chat given back")
            << false << QStringList{inState(QStringLiteral("mine"))} << QStringList() << 1;
        QTest::newRow("chosen by hand, no chat given back") << true << QStringList() << QStringList() << 1;
    }
    void busyAfterTheReconnect()
    {
        QFETCH(bool, byHand);
        QFETCH(QStringList, givenBack);
        QFETCH(QStringList, statusesAfter);
        QFETCH(int, statusAfter);
        clsGlobals &g = *modGlobals::Globals;
        g.AutoBusy = !byHand;
        g.AutoBusyNumber = 1;
        m_chat.server = std::make_unique<FakeServer>();
        QVERIFY(m_chat.server->ListenPlain());
        m_chat.server->SetScripts({TwoChatsThenDropped(), NextSession(givenBack)});
        m_chat.Start();

        m_chat.Take();
        m_chat.Take(18);
        if (byHand) {
            QAction *busy = m_chat.window->MenuItem(QStringLiteral("miStatusBusy"));
            QVERIFY(busy);
            busy->trigger();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_chat.server->ConnectionCount(), 2, 10000);
        QCOMPARE(Statuses(m_chat.server->ConnectionAt(0)), QStringList{"@STATUS:1"});
        QCOMPARE(g.AutoBusyActive, !byHand);

        // The new session is under way once the client asks for chat events; the status goes
        // out (or not) as its chats list is taken in.
        const FakeServer::Connection &next = m_chat.server->ConnectionAt(1);
        QTRY_VERIFY_WITH_TIMEOUT(next.received.contains(QStringLiteral("@STARTCHATEVENTS")), 10000);
        // The silent login carried the busy status.
        QCOMPARE(next.received.filter(QStringLiteral("@LOGIN:")).value(0).split(QLatin1Char('\t')).value(5),
                 QStringLiteral("1"));
        QCOMPARE(modGlobals::ChattingVisitors->MyTotalCurrentChats(), int(givenBack.size()));
        QTest::qWait(300);
        QCOMPARE(Statuses(next), statusesAfter);
        QCOMPARE(g.MyStatus, statusAfter);
        QCOMPARE(g.AutoBusyActive, !byHand && statusAfter == 1);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestAutoBusyReconnect)
#include "test_autobusyreconnect.moc"
