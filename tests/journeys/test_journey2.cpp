// Journey 2: on a server of build 19.1, which mails no transcripts, the operator opens the day's
// chats, views a missed chat and e-mails its transcript; the client mails it itself, and the main
// window says so ("Sending...", then "Email Sent To: …").
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "journeys/journeybench.h"
#include "model/clsglobals.h"
#include "platform/mailsender.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/history/historytoolbar.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/lists/sitespanel.h"
#include "ui/main/maintoolbar.h"
#include "ui/tickets/windowemailchat.h"

namespace {

// Compares the displayed visitor name exactly and returns the first row that matches, so with rows
// "Ann" and "Jane Doe" the name "Jane Doe" gives 1. An empty model or an unknown name gives -1,
// which lets a caller poll with ">= 0" while the rows are still arriving.
int rowOf(WindowChatsList *list, const QString &name)
{
    QAbstractItemModel *model = list->ListChats()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, ChatsListRow::VisitorName).data().toString() == name)
            return r;
    return -1;
}

} // namespace

class TestJourney2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the mailing from three sides: the mail sink holds the message, the main window's
    // label reports the progress, and the chat server's frames contain no transcript command.
    void transcriptMailedByTheClient()
    {
        // Read once, so that the bench's script, the awaited "@GETCHATS" frame and the comparison
        // with "<today>" share one date.
        const QDate today = QDate::currentDate();
        JourneyBench bench;
        QString error;
        QVERIFY2(bench.Start(journeys::Journey2(today), &error), qPrintable(error));
        // Has to follow Start and precede Launch: the ports and the fingerprint come from the
        // bench, and the client starts with these settings. The stored user, password and
        // certificate pin matter because nothing below answers a login dialog or a certificate
        // question.
        QVERIFY(JourneyBench::WriteSettings({
            {"ServerName", "127.0.0.1"},
            {"ServerPortSSL", QString::number(bench.server.Port())},
            {"ServerUseSSL", "True"},
            {"ServerUserName", "op"},
            {"ServerPassword", "secret"},
            {"AutoLogin", "True"},
            {"TrustedCertificates",
             CertificatePins::WithPin({}, "127.0.0.1", bench.server.Port(), bench.fingerprint)},
            {"SMTPServer", "127.0.0.1"},
            {"SMTPPort", QString::number(bench.mail.port())},
            {"Greeting", ""},
        }));

        MainWindow &w = bench.Launch();
        QTRY_COMPARE_WITH_TIMEOUT(w.lblStatus()->text(), QStringLiteral("Connected To Brelvo 19.1 (Secure)"),
                                  kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.Sites().List()->model()->rowCount(), 1, 20000);
        // The start-up tick's "@GET" follows the canned responses' fetch; waiting for it keeps it
        // in one place among the frames.
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GET"));
        QTRY_VERIFY(w.ToolButton(QStringLiteral("miChatsList"))->isEnabled());
        QVERIFY(!modGlobals::Globals->Server2018);

        // The day's chats from the toolbar; the missed one is viewed.
        ClickRow(w.Sites().List(), 0);
        // The site has to be current before the toolbar is used, since the request awaited next
        // names site 1.
        QTRY_VERIFY(modGlobals::Globals->CurrentSite);
        QVERIFY(ClickToolButton(w.ToolbarMain(), w.ToolButton(QStringLiteral("miChatsList"))));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETCHATS:1:") + today.toString(Qt::ISODate));
        WindowChatsList *list = WindowChatsList::Existing();
        QVERIFY(list);
        // The request has gone out, but its answer fills the list later, hence the polling before
        // the row is kept.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(list, QStringLiteral("Jane Doe")) >= 0, 20000);
        const int missed = rowOf(list, QStringLiteral("Jane Doe"));
        ClickRow(list->ListChats(), missed);
        // Guards the next step: viewing another row would not produce the request for U2.
        QCOMPARE(list->ListChats()->ListIndex(), missed);
        QVERIFY(ClickToolButton(list->ToolbarChatsList(), list->ToolbarChatsList()->miView()));
        JOURNEY_WAIT_FOR_FRAME(bench, QStringLiteral("@GETPREVCHAT:1:U2"));
        QTRY_VERIFY_WITH_TIMEOUT(
            WindowPreviousChat::Existing() && WindowPreviousChat::Existing()->isVisible(), 20000);
        WindowPreviousChat *viewer = WindowPreviousChat::Existing();

        // Email: the dialog, an address typed, OK.
        QVERIFY(ClickToolButton(viewer->ToolbarPrevChat(), viewer->ToolbarPrevChat()->miEmail()));
        QTRY_VERIFY(WindowEmailChat::Instance() && WindowEmailChat::Instance()->isVisible());
        WindowEmailChat *dialog = WindowEmailChat::Instance();
        // Key clicks add to the text already in a field, so each field is emptied first.
        dialog->txtFrom()->clear();
        QTest::keyClicks(dialog->txtFrom(), QStringLiteral("me@shop.example"));
        dialog->txtEmail()->clear();
        QTest::keyClicks(dialog->txtEmail(), QStringLiteral("jane@example.com"));
        // What the main window says once the mail server has answered its greeting.
        QStringList said;
        // "Sending..." is soon replaced by the final text, so polling the label could miss it.
        // Reading it inside the signal catches it, provided the connection is made before OK is
        // clicked.
        QObject::connect(w.MailSocket(), &MailSender::Greeted, &w, [&] { said << w.lblMessage()->text(); });
        QSignalSpy arrived(&bench.mail, &SmtpSink::messageReceived);
        QTest::mouseClick(dialog->btnOK(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 20000);
        // Needs its own wait: the sink can hold the message before the client has handled the
        // server's reply.
        QTRY_COMPARE_WITH_TIMEOUT(w.lblMessage()->text(), QStringLiteral("Email Sent To: jane@example.com"),
                                  20000);
        // A second greeting, or another text at that moment, would fail this as well.
        QCOMPARE(said, QStringList{"Sending..."});
        QCOMPARE(bench.mail.messages.size(), 1);
        // The sink keeps the recipient in the angle brackets of the SMTP envelope.
        QCOMPARE(bench.mail.messages.first().recipients, QStringList{"<jane@example.com>"});
        QVERIFY(bench.mail.messages.first().body().contains(QStringLiteral("Is the rose food in stock? ü")));

        // The chat server saw no transcript command: the golden list ends with the viewer's request.
        const QStringList golden{"@NOENCRYPTION",
                                 "@ENCODING:BASE64UTF8",
                                 "@LOGIN:<masked>",
                                 "@GETSITES",
                                 "@GETSD:1",
                                 "@GETSKILLS",
                                 "@GET",
                                 "@GETCHATS:1:<today>",
                                 "@GETPREVCHAT:1:U2"};
        QString report;
        // Collected before quitting, so nothing the client sends while closing can enter the
        // comparison.
        const QStringList frames = bench.Frames(today);
        QVERIFY2(JourneyBench::SameFrames(frames, golden, &report), qPrintable(report));

        w.MenuItem(QStringLiteral("FileQuit"))->trigger();
        QTRY_VERIFY(!w.isVisible());
        bench.app->Event_Close();
    }
};

int main(int argc, char **argv)
{
    // Declared before the application object and so destroyed after it; the folders are redirected
    // before any Qt application code runs.
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrelvoClient"));
    AppShell::SetDesktopIdentity();
    TestJourney2 tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_journey2.moc"
