// The operator's unsent reply across the end of a session, in the running client: the real main
// window on the fake server (over TLS, as the login dialog always connects). The chat window closes
// with the connection; when the next session gives the chat back and the operator opens it again,
// the reply he was typing is back in the input only after a lost connection, when he is logged in
// again to the same server as the same operator. A line already sent, a greeting he left as it was,
// the reply of a chat that ended and one to another operator are not kept, and nothing is held
// once the next session's chats are in.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "model/unsentdrafts.h"
#include "session/certificatepins.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/mainwindowstart.h"
#include "support/messageboxes.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"

using chatevents::inState;
using chatserver::Accepting;

namespace {

const QString kTyped = QStringLiteral("Your order left on Mon");

// The login with the rights to take chats and site 1; this operator (7) and Cy (9) are logged in.
FakeScript LoggedIn()
{
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")});
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + chatserver::SiteRecord())
        .Send(QStringLiteral("@CLIENTS:") +
              QStringList{chatfixtures::operatorRecord(7, QStringLiteral("Eve")),
                          chatfixtures::operatorRecord(9, QStringLiteral("Cy"))}
                  .join(QChar(27)));
    return script;
}

// The chats list of a session: empty, or Alice's chat in the state given.
QString ChatsList(const QString &alice = QString())
{
    return QStringLiteral("@VISITORS:") +
           (alice.isEmpty() ? QString() : inState(alice).mid(QStringLiteral("@CEV:").size()));
}

// The first session: no chat at the login; Alice asks to chat and the operator takes the chat.
// Then, on "@MARK", Alice leaves once Ben's chat is taken too, or Cy writes to the operator.
FakeScript ChatTaken(const QString &typing)
{
    FakeScript script = LoggedIn();
    script.Send(ChatsList())
        .Pause(100)
        .Send(inState(QStringLiteral("waiting")))
        .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"));
    Accepting(script);
    if (typing == QLatin1String("ended")) {
        script.Send(inState(QStringLiteral("waiting"), 18, QStringLiteral("Ben")))
            .Send(QStringLiteral("@CHAT:18:shop.example:Ben:"));
        Accepting(script, 18, QStringLiteral("Ben"));
        script.Expect(QStringLiteral("@MARK")).Send(QStringLiteral("@CEND:UID-17"));
    } else if (typing == QLatin1String("to another operator")) {
        script.Expect(QStringLiteral("@MARK")).Send(QStringLiteral("@FROMCLIENT:9\nAre you free at noon?"));
    }
    return script.Pause(60000);
}

// The next session: Alice's chat is this operator's again.
FakeScript ChatGivenBack()
{
    FakeScript script = LoggedIn();
    return script.Send(ChatsList(QStringLiteral("mine"))).Pause(60000);
}

// The next session: Alice's chat went to another operator meanwhile; on "@MARK" it waits again
// and the operator takes it.
FakeScript ChatGivenToAnother()
{
    FakeScript script = LoggedIn();
    script.Send(ChatsList(QStringLiteral("another")))
        .Expect(QStringLiteral("@MARK"))
        .Send(inState(QStringLiteral("waiting")))
        .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"));
    Accepting(script);
    return script.Pause(60000);
}

// A session lost again after the login, before its chats list.
FakeScript LostBeforeTheChats()
{
    FakeScript script = LoggedIn();
    return script.Close();
}

// A session that the server closes after the login, before its chats list.
FakeScript ClosedBeforeTheChats()
{
    FakeScript script = LoggedIn();
    return script.Send(QStringLiteral("@CLOSE")).Pause(60000);
}

} // namespace

class TestDraftReconnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certificates;
    QString m_certificate, m_key;
    std::unique_ptr<QTemporaryDir> m_settings;
    chatserver::MainWindowOnServer m_chat;
    quint16 m_port = 0;     // the first server's
    bool m_stopped = false; // the first server stopped listening
    int m_nextSession = 1;  // the first server's connection that gives the chat back
    std::unique_ptr<FakeServer> m_otherServer;

    std::unique_ptr<FakeServer> ServerWith(const QList<FakeScript> &scripts, quint16 port = 0)
    {
        auto server = std::make_unique<FakeServer>();
        if (!server->ListenTls(m_certificate, m_key, port))
            qFatal("the fake server does not listen");
        server->SetScripts(scripts);
        return server;
    }

    // The main window logging in to the server over TLS, with its certificate trusted.
    void Start()
    {
        clsGlobals &g = *modGlobals::Globals;
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUseSSL = true;
        m_port = m_chat.server->Port();
        g.ServerPortSSL = m_port;
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;
        QFile certificate(m_certificate);
        QVERIFY(certificate.open(QIODevice::ReadOnly));
        g.TrustedCertificates = CertificatePins::WithPin(
            {}, g.ServerName, m_port,
            CertificatePins::Fingerprint(QSslCertificate(certificate.readAll(), QSsl::Pem)));
        m_chat.window = std::make_unique<MainWindow>();
        StartSessionPromptly(*m_chat.window);
        m_chat.window->SetupWindow();
        m_chat.window->show();
    }

    // The session ends as the row says; returns once the chat window has gone with it.
    void EndTheSession(const QString &ending)
    {
        if (ending == QLatin1String("reconnected from the preferences")) {
            // A changed department makes the preferences log in again when they close.
            m_chat.window->Commands().RunCommand(QStringLiteral("miPreferences"));
            QPointer<WindowPreferences> preferences = WindowPreferences::Existing();
            QVERIFY(preferences);
            preferences->findChild<QLineEdit *>(QStringLiteral("txtDepartment"))
                ->setText(QStringLiteral("Sales"));
            preferences->close();
        } else if (ending.startsWith(QLatin1String("lost"))) {
            m_chat.server->CloseAll();
        } else if (ending.startsWith(QLatin1String("socket error"))) {
            // A failure the connection reports other than its loss: the login dialog asks.
            m_chat.window->TheClient().Session().TCPSSL_Error(QAbstractSocket::SslInternalError);
        } else {
            // The server goes away: the silent reconnect is refused and the login dialog asks.
            m_chat.server->Stop();
            m_stopped = true;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
    }

    // After a refused reconnect, a socket error or the server's close: the operator logs in from the
    // login dialog, to the server (another one, or the first one back) as the user.
    static bool AsksTheLogin(const QString &ending)
    {
        return ending.startsWith(QLatin1String("logged in")) ||
               ending.startsWith(QLatin1String("socket error")) ||
               ending.endsWith(QLatin1String("closed by the server"));
    }
    void LogInAgain(const QString &ending)
    {
        QString said = QStringLiteral("Unable to connect to ");
        if (ending.endsWith(QLatin1String("closed by the server")))
            said = QStringLiteral("The Brelvo Server Has Closed Your Connection");
        else if (ending.startsWith(QLatin1String("socket error")))
            said = QStringLiteral("Connection Error With Brelvo Server On 127.0.0.1");
        QString user = QStringLiteral("op");
        quint16 to = m_port;
        if (ending == QLatin1String("logged in to another server")) {
            m_otherServer = ServerWith({ChatGivenBack()});
            to = m_otherServer->Port();
        } else if (ending == QLatin1String("logged in as another operator")) {
            user = QStringLiteral("ann");
        }
        const QString message = DismissMessageBox(kStuckMs);
        QVERIFY2(message.startsWith(said), qPrintable(message));
        WindowConnect *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = LoginDialog()) != nullptr, kStuckMs);
        if (m_stopped && to == m_port && !m_chat.server->ListenTls(m_certificate, m_key, m_port))
            QFAIL("the first server does not listen again");
        login->findChild<QLineEdit *>(QStringLiteral("txtServerName"))
            ->setText(QStringLiteral("127.0.0.1:%1").arg(to));
        login->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(user);
        login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("secret"));
        login->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    }

    static WindowConnect *LoginDialog()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *login = qobject_cast<WindowConnect *>(window); login && login->isVisible())
                return login;
        }
        return nullptr;
    }

    // True once the next session's chats list is in: the client then asks for chat events.
    bool NextSessionHasItsChats() const
    {
        const FakeServer &server = m_otherServer ? *m_otherServer : *m_chat.server;
        const int next = m_otherServer ? 0 : m_nextSession;
        return server.ConnectionCount() > next &&
               server.ConnectionAt(next).received.contains(QStringLiteral("@STARTCHATEVENTS"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QString error;
        QVERIFY2(FakeServer::GenerateCertificate(m_certificates.path(), QStringLiteral("localhost"),
                                                 &m_certificate, &m_key, &error),
                 qPrintable(error));
    }

    void init()
    {
        clsGlobals &g = chatserver::FreshOperator(QStringLiteral("Hello %NAME%"));
        // The preferences save where the test can throw the file away.
        m_settings = std::make_unique<QTemporaryDir>();
        g.SettingsFolder = m_settings->path();
        m_stopped = false;
    }
    void cleanup()
    {
        DismissAllMessageBoxes();
        m_chat.Stop();
        m_otherServer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void draftAfterTheSession_data()
    {
        // What the operator does in the first session, how it ends, how many replies are put aside
        // then, and what the input holds when the chat given back is opened in the next one.
        QTest::addColumn<QString>("typing");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("putAside");
        QTest::addColumn<QString>("input");
        const QString greeting = QStringLiteral("Hello Alice");
        QTest::newRow("half typed, connection lost") << "half typed"
                                                     << "lost" << 1 << kTyped;
        QTest::newRow("half typed, lost, and lost again before the chats list")
            << "half typed"
            << "lost twice" << 1 << kTyped;
        // Answered before the drop: no second greeting.
        QTest::newRow("sent before the drop") << "sent"
                                              << "lost" << 0 << QString();
        QTest::newRow("half typed, lost, the chat given to another operator meanwhile")
            << "half typed"
            << "lost, the chat given to another operator" << 1 << greeting;
        QTest::newRow("half typed, socket error, logged in again as the same operator")
            << "half typed"
            << "socket error, logged in again" << 1 << kTyped;
        QTest::newRow("half typed, lost, then the next session closed by the server")
            << "half typed"
            << "lost, then closed by the server" << 1 << greeting;
        QTest::newRow("half typed, reconnected from the preferences")
            << "half typed"
            << "reconnected from the preferences" << 0 << greeting;
        QTest::newRow("half typed, logged in again as the same operator")
            << "half typed"
            << "logged in again as the same operator" << 1 << kTyped;
        QTest::newRow("half typed, logged in as another operator")
            << "half typed"
            << "logged in as another operator" << 1 << greeting;
        QTest::newRow("half typed, logged in to another server")
            << "half typed"
            << "logged in to another server" << 1 << greeting;
        QTest::newRow("the chat ended before the drop") << "ended"
                                                        << "lost" << 0 << greeting;
        QTest::newRow("typed to another operator") << "to another operator"
                                                   << "lost" << 0 << greeting;
        // The greeting is written anew, as it now reads, rather than kept as it was.
        QTest::newRow("greeting left as it was") << "greeting"
                                                 << "lost" << 0 << QStringLiteral("Welcome Alice");
    }
    void draftAfterTheSession()
    {
        QFETCH(QString, typing);
        QFETCH(QString, ending);
        QFETCH(int, putAside);
        QFETCH(QString, input);
        const bool toAnother = ending.endsWith(QLatin1String("given to another operator"));
        QList<FakeScript> sessions{ChatTaken(typing), toAnother ? ChatGivenToAnother() : ChatGivenBack()};
        if (ending == QLatin1String("lost twice"))
            sessions.insert(1, LostBeforeTheChats());
        else if (ending.endsWith(QLatin1String("closed by the server")))
            sessions.insert(1, ClosedBeforeTheChats());
        m_nextSession = int(sessions.size()) - 1;
        m_chat.server = ServerWith(sessions);
        Start();

        WindowChats &chat = m_chat.Take();
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Hello Alice"));
        if (typing != QLatin1String("greeting") && typing != QLatin1String("to another operator")) {
            chat.txtChat()->selectAll();
            QTest::keyClicks(chat.txtChat(), kTyped);
            QCOMPARE(chat.txtChat()->toPlainText(), kTyped);
        }
        if (typing == QLatin1String("sent")) {
            QTest::keyClick(chat.txtChat(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(
                m_chat.server->ConnectionAt(0).received.contains(QStringLiteral("@SENDTO:17\t") + kTyped),
                10000);
        } else if (typing == QLatin1String("ended")) {
            // Ben's chat is shown; then Alice leaves.
            m_chat.Take(18);
            m_chat.window->TCPSend(QStringLiteral("@MARK"));
            QTRY_VERIFY_WITH_TIMEOUT(
                modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-17"))
                    ->IsFinished(),
                10000);
        } else if (typing == QLatin1String("to another operator")) {
            m_chat.window->TCPSend(QStringLiteral("@MARK"));
            QTRY_VERIFY_WITH_TIMEOUT(chat.ListChatIndex(QStringLiteral("O9")) >= 0, 10000);
            chat.ListChats()->SetListIndex(chat.ListChatIndex(QStringLiteral("O9")));
            QCOMPARE(chat.GetCurrentChat()->ChatSession.ChatUID, QStringLiteral("O9"));
            QTest::keyClicks(chat.txtChat(), QStringLiteral("Yes, see you at noon"));
        }

        EndTheSession(ending);
        QCOMPARE(UnsentDrafts::Waiting(), putAside);
        if (AsksTheLogin(ending))
            LogInAgain(ending);
        if (typing == QLatin1String("greeting"))
            modGlobals::Globals->Greeting = QStringLiteral("Welcome %NAME%");

        QTRY_VERIFY_WITH_TIMEOUT(NextSessionHasItsChats(), kStuckMs);
        QCOMPARE(UnsentDrafts::Waiting(), 0);
        if (toAnother) {
            m_chat.window->TCPSend(QStringLiteral("@MARK"));
            QTRY_VERIFY_WITH_TIMEOUT(
                modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-17"))
                    ->IsWaiting(),
                10000);
        }
        WindowChats &again = m_chat.Take();
        QCOMPARE(again.txtChat()->toPlainText(), input);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestDraftReconnect)
#include "test_draftreconnect.moc"
