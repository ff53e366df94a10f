// The operator's unsent reply across a lost connection, in the running client: the real main window
// on the fake server. The chat window closes with the connection; when the new session gives the
// chat back and the operator opens it again, the reply he was typing is back in the input, and a
// line he had already sent is not.
#include <QApplication>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "support/chatevents.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/windowchats.h"
#include "ui/main/mainwindow.h"

using chatevents::inState;
using chatserver::Accepting;

namespace {

// The login with the rights to take chats and site 1.
FakeScript LoggedIn()
{
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")});
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + chatserver::SiteRecord());
    return script;
}

// The first session: the visitor asks to chat and the operator takes the chat.
FakeScript ChatTaken(qint64 connection, const QString &name)
{
    FakeScript script = LoggedIn();
    script.Pause(100)
        .Send(inState(QStringLiteral("waiting"), connection, name))
        .Send(QStringLiteral("@CHAT:%1:shop.example:%2:").arg(connection).arg(name));
    Accepting(script, connection, name);
    return script.Pause(60000);
}

// The session after the silent reconnect: the chat is this operator's again.
FakeScript ChatGivenBack(qint64 connection, const QString &name)
{
    FakeScript script = LoggedIn();
    return script
        .Send(QStringLiteral("@VISITORS:") +
              inState(QStringLiteral("mine"), connection, name).mid(QStringLiteral("@CEV:").size()))
        .Pause(60000);
}

} // namespace

class TestDraftReconnect : public QObject
{
    Q_OBJECT

    chatserver::MainWindowOnServer m_chat;

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() { chatserver::FreshOperator(QStringLiteral("Hello %NAME%")); }
    void cleanup()
    {
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void draftAfterTheReconnect_data()
    {
        // A chat of its own for each row: a draft is kept for the whole run.
        QTest::addColumn<qint64>("connection");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("half typed") << qint64(17) << "Alice"
                                    << "Your order left on Mon" << false;
        QTest::newRow("sent before the drop") << qint64(18) << "Ben"
                                              << "Your order left on Monday" << true;
    }
    void draftAfterTheReconnect()
    {
        QFETCH(qint64, connection);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        m_chat.server = std::make_unique<FakeServer>();
        QVERIFY(m_chat.server->ListenPlain());
        m_chat.server->SetScripts({ChatTaken(connection, name), ChatGivenBack(connection, name)});
        m_chat.Start();

        WindowChats &chat = m_chat.Take(connection);
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Hello ") + name);
        chat.txtChat()->selectAll();
        QTest::keyClicks(chat.txtChat(), typed);
        QCOMPARE(chat.txtChat()->toPlainText(), typed);
        if (sent) {
            QTest::keyClick(chat.txtChat(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(m_chat.server->ConnectionAt(0).received.contains(
                                         QStringLiteral("@SENDTO:%1\t").arg(connection) + typed),
                                     10000);
        }

        // The connection drops; the chat window goes with it and the client logs in again.
        m_chat.server->CloseAll();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_chat.server->ConnectionCount(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_chat.server->ConnectionAt(1).received.contains(QStringLiteral("@STARTCHATEVENTS")), 10000);

        WindowChats &again = m_chat.Take(connection);
        const QString input = again.txtChat()->toPlainText();
        if (sent)
            QVERIFY2(!input.contains(typed), qPrintable(input));
        else
            QCOMPARE(input, typed);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestDraftReconnect)
#include "test_draftreconnect.moc"
