// The operator's rules in the running client: the real main window logged in to the fake server.
// Automatic busy engages only when a chat is accepted, whatever a leave counts; and what the
// operator's rights do not allow is offered disabled or not at all.
#include <QApplication>
#include <QMenu>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "platform/desktopbus.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/fakeserver.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/common/listbox.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainwindow.h"

using chatevents::inState;
using chatfixtures::operatorRecord;
using chatserver::Accepting;
using chatserver::UpToTheRequest;

namespace {

// This operator (7), Bob (8) and Cy (9).
QString ThreeOperators()
{
    return QStringLiteral("@CLIENTS:") +
           QStringList{operatorRecord(7, "Eve"), operatorRecord(8, "Bob"), operatorRecord(9, "Cy")}.join(
               QChar(27));
}

QStringList Statuses(const FakeServer &server)
{
    return server.AllReceived().filter(QStringLiteral("@STATUS:"));
}

} // namespace

class TestChatRulesServer : public QObject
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

    // One visitor chat accepted and two operator chats opened by their lines: three chats over a
    // number of one, yet leaving one operator chat sends no status; the next acceptance does.
    void leavingNeverSetsBusy()
    {
        clsGlobals &g = *modGlobals::Globals;
        g.AutoBusy = true;
        g.AutoBusyNumber = 1;
        FakeScript script = UpToTheRequest({ThreeOperators()});
        Accepting(script);
        script.Expect(QStringLiteral("@MARK:0"))
            .Send(QStringLiteral("@FROMCLIENT:8\nHello"))
            .Send(QStringLiteral("@FROMCLIENT:9\nHi there"))
            .Expect(QStringLiteral("@MARK:1"))
            .Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
            .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
        Accepting(script, 18, QStringLiteral("Ben"));
        script.Expect(QStringLiteral("@NEVER"));
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        m_chat.window->TCPSend(QStringLiteral("@MARK:0"));
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::ChattingVisitors->MyTotalCurrentChats(), 3, 10000);
        QVERIFY(Statuses(*m_chat.server).isEmpty());

        // Leave Chat (Ctrl+L) on Bob's chat.
        chat.ListChats()->SetListIndex(chat.ListChatIndex(QStringLiteral("O8")));
        QCOMPARE(chat.GetCurrentChat()->ChatSession.ChatUID, QStringLiteral("O8"));
        QAction *leave = chat.MenuItem(QStringLiteral("miLeaveChat"));
        QVERIFY(leave);
        QCOMPARE(leave->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        emit qobject_cast<QMenu *>(leave->parent())->aboutToShow();
        QVERIFY(leave->isEnabled());
        leave->trigger();
        QTRY_COMPARE(modGlobals::ChattingVisitors->MyTotalCurrentChats(), 2);
        QTest::qWait(300);
        QCOMPARE(Statuses(*m_chat.server), QStringList());
        QVERIFY(!g.AutoBusyActive);

        // Ben's chat accepted: three chats, more than one.
        m_chat.window->TCPSend(QStringLiteral("@MARK:1"));
        m_chat.Take(18);
        QTRY_COMPARE_WITH_TIMEOUT(Statuses(*m_chat.server), QStringList{"@STATUS:1"}, 10000);
        QVERIFY(g.AutoBusyActive);
    }

    // Without the rights to take chats and to chat with other operators: the chat request's
    // notification comes without its Take button, and "Start Chatting To:" is there but disabled.
    void whatTheRightsDoNotAllowIsNotOffered()
    {
        PrivateBus bus;
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
        const QDBusConnection client = bus.Connect(QStringLiteral("rules-client"));
        DesktopBus::SetSession(&client);
        FakeNotifications notifications(bus.Connect(QStringLiteral("rules-server")),
                                        {"actions", "body", "body-markup", "sound"});
        QVERIFY(notifications.Register());
        modGlobals::Globals->NotificationChat = true;

        FakeScript script = FakeScript::FullLogin();
        // Rights: no chats (fifth letter), no chats with other operators (eighth).
        script.Send(QStringLiteral("@RIGHTS:YYYYNYYNYYYYYY"))
            .Send(ThreeOperators())
            .Pause(100)
            .Send(inState(QStringLiteral("waiting")))
            .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"))
            .Expect(QStringLiteral("@NEVER"));
        MainWindow &w = m_chat.LogIn(script);
        QVERIFY(WaitLoggedIn(*m_chat.server));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.notifications.size(), 1, 10000);
        QCOMPARE(notifications.notifications.first().summary,
                 QStringLiteral("New Chat Request On shop.example"));
        QCOMPARE(notifications.notifications.first().actions, (QStringList{"default", "Show"}));
        QVERIFY(!modGlobals::Globals->CanChat);
        QVERIFY(!modGlobals::Globals->CanChatToOtherOps);

        QTRY_VERIFY_WITH_TIMEOUT(w.Operators().List()->model()->rowCount() >= 2, 10000);
        int bob = -1;
        for (int row = 0; row < w.Operators().List()->model()->rowCount(); ++row) {
            if (w.Operators().List()->RowTag(row) == QLatin1String("8"))
                bob = row;
        }
        QVERIFY(bob >= 0);
        w.Operators().List()->selectionModel()->setCurrentIndex(w.Operators().List()->model()->index(bob, 0),
                                                                QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
        QMenu menu;
        w.Operators().ListOperators_ConstructContextualMenu(menu);
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions().first()->text(), QStringLiteral("Start Chatting To: Bob"));
        QVERIFY(!menu.actions().first()->isEnabled());
        m_chat.Stop();
        DesktopBus::SetSession(nullptr);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestChatRulesServer)
#include "test_chatrules_server.moc"
