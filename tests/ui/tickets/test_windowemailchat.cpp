// The transcript e-mail dialog offscreen: its defaults, the checks of OK, Cancel, a second request,
// and the fields of "@SENDTRANSCRIPT:".
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "support/chatfixtures.h"
#include "support/messageboxes.h"
#include "support/testmain.h"
#include "ui/tickets/windowemailchat.h"

using namespace chatfixtures;

namespace {

// The escape character. Four of them end the record in chatOf, so the parts that follow the time
// are present but empty.
const QString ESC = QString(QChar(27));

// A past chat of Jane on site 12 (or on an unknown site), held by the operator named, if any.
std::shared_ptr<clsChattingVisitor> chatOf(const QString &siteKey, const QString &operatorName)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(siteKey + QStringLiteral(":203.0.113.5:\tJane\t") + operatorName +
                                QStringLiteral("\t2026-03-01 09:30:05") + ESC + ESC + ESC + ESC);
    // The record above carries no e-mail address, so it is set on the session by hand. The dialog
    // takes its default recipient from here.
    chat->ChatSession.LeftMessageEmail = QStringLiteral("jane@example.com");
    return chat;
}

} // namespace

// Opens the dialog over one shared parent window and collects what it hands out in two lists
// instead of sending anything. Only one dialog exists at a time, reached through Instance(), so
// each test has to start without one; init and cleanup see to that.
class TestWindowEmailChat : public QObject
{
    Q_OBJECT

    QWidget opener;
    // Filled by the first callback of open(). The tests here expect it to stay empty; the text of
    // the command is checked through TranscriptCommand instead.
    QStringList sent;
    QList<MailMessage> mailed;

    // The callbacks capture this and write into the lists of the test object. The returned pointer
    // is the dialog that Instance() reports, and it must not be used once that has become null.
    WindowEmailChat *open(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        return WindowEmailChat::Open(
            chat, &opener,
            [this](const QString &command) {
                sent << command;
                return true;
            },
            [this](const MailMessage &m) { mailed << m; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Dialogs are closed again and again between tests; without this, closing the last window
        // could end the application in the middle of the run.
        QApplication::setQuitOnLastWindowClosed(false);
        // A window-modal dialog blocks its parent window, so the parent is shown once and stays up
        // for all tests.
        opener.resize(600, 400);
        opener.show();
    }

    // Qt Test runs this before each test function and also before each data row. The globals are
    // therefore new per row: the row that clears the sender of site 12 does not change the site
    // for the row after it.
    void init()
    {
        modGlobals::CreateObjects();
        auto site = addSite(QStringLiteral("12"), QStringLiteral("Shop"), QStringLiteral("shop.example"));
        site->TicketFromAddress = QStringLiteral("tickets@shop.example");
        sent.clear();
        mailed.clear();
    }

    // This also runs after a failed check, which leaves the test function early with boxes or the
    // dialog still open. Boxes are dismissed before the dialog under them is rejected. The last
    // line runs the event loop until Instance() is null, so that the next open() makes a new
    // dialog.
    void cleanup()
    {
        DismissAllMessageBoxes();
        if (WindowEmailChat *dialog = WindowEmailChat::Instance())
            dialog->reject();
        QTRY_VERIFY(!WindowEmailChat::Instance());
    }

    // The sender comes from MyEmail, else from the site's TicketFromAddress, else stays empty. The
    // subject starts with "Chat With Ann And Jane" when an operator is named and "Missed Chat With
    // Jane" when none is; " On shop.example" follows only if the site is known.
    void defaults_data()
    {
        QTest::addColumn<QString>("myEmail");
        QTest::addColumn<QString>("site"); // "sender", "no sender", "no site"
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::newRow("own address, operator") << "me@ops.example"
                                               << "sender"
                                               << "Ann"
                                               << "me@ops.example"
                                               << "Chat With Ann And Jane On shop.example";
        QTest::newRow("own address, missed, no site") << "me@ops.example"
                                                      << "no site"
                                                      << ""
                                                      << "me@ops.example"
                                                      << "Missed Chat With Jane";
        QTest::newRow("ticket sender") << ""
                                       << "sender"
                                       << "Ann"
                                       << "tickets@shop.example"
                                       << "Chat With Ann And Jane On shop.example";
        QTest::newRow("site without a sender") << ""
                                               << "no sender"
                                               << ""
                                               << ""
                                               << "Missed Chat With Jane On shop.example";
        QTest::newRow("nothing") << ""
                                 << "no site"
                                 << "Ann"
                                 << ""
                                 << "Chat With Ann And Jane";
    }

    void defaults()
    {
        QFETCH(QString, myEmail);
        QFETCH(QString, site);
        QFETCH(QString, operatorName);
        QFETCH(QString, from);
        QFETCH(QString, subject);
        // MyEmail and the site are set before open(), because the dialog fills its fields from
        // them while it opens.
        modGlobals::Globals->MyEmail = myEmail;
        if (site == QLatin1String("no sender"))
            modGlobals::Sites->SiteFromKey(QStringLiteral("12"))->TicketFromAddress.clear();
        // init adds only site 12, so key "99" finds no site, and with it neither a ticket sender
        // nor a domain for the subject.
        WindowEmailChat *dialog = open(chatOf(
            site == QLatin1String("no site") ? QStringLiteral("99") : QStringLiteral("12"), operatorName));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Email Chat Transcript"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->txtFrom()->text(), from);
        QCOMPARE(dialog->txtEmail()->text(), QStringLiteral("jane@example.com"));
        QCOMPARE(dialog->txtSubject()->text(), subject);
    }

    // Clicks OK three times on the same dialog: the sender is checked first, then the recipient,
    // and only the third click passes. Site 99 is unknown and MyEmail is empty, which is why the
    // From field starts out empty.
    void checksOfOk()
    {
        WindowEmailChat *dialog = open(chatOf(QStringLiteral("99"), QString()));
        QCOMPARE(dialog->txtFrom()->text(), QString());
        dialog->btnOK()->click();
        // click() has to return while the message box is still up, since this line closes it. A
        // box that blocked inside the click would hang the test here.
        QCOMPARE(DismissMessageBox(), QStringLiteral("No From Address"));
        QCOMPARE(modGlobals::Globals->MyEmail, QString());

        // The sender is kept even though the recipient is missing; what was typed stays.
        dialog->txtFrom()->setText(QStringLiteral("me@ops.example"));
        dialog->txtEmail()->clear();
        dialog->txtSubject()->setText(QStringLiteral("typed"));
        dialog->btnOK()->click();
        QCOMPARE(DismissMessageBox(), QStringLiteral("No To Address"));
        QCOMPARE(modGlobals::Globals->MyEmail, QStringLiteral("me@ops.example"));
        // Activates the dialog and lets events run for 50 ms. If activation filled the fields
        // anew, the default subject would replace "typed".
        dialog->activateWindow();
        QTest::qWait(50);
        QCOMPARE(dialog->txtSubject()->text(), QStringLiteral("typed"));
        QCOMPARE(WindowEmailChat::Instance(), dialog);
        QVERIFY(sent.isEmpty() && mailed.isEmpty());

        // An empty subject passes.
        dialog->txtEmail()->setText(QStringLiteral("jane@example.com"));
        dialog->txtSubject()->clear();
        dialog->btnOK()->click();
        // The mail is there as soon as click() returns, so it is compared without waiting; only
        // the end of the dialog is waited for.
        QCOMPARE(mailed.size(), 1);
        QCOMPARE(mailed.first().subject, QString());
        QTRY_VERIFY(!WindowEmailChat::Instance());
    }

    // The typed sender differs from the stored one, so a dialog that saved it while typing or on
    // Cancel would be noticed.
    void cancelKeepsMyEmail()
    {
        modGlobals::Globals->MyEmail = QStringLiteral("me@ops.example");
        WindowEmailChat *dialog = open(chatOf(QStringLiteral("12"), QString()));
        dialog->txtFrom()->setText(QStringLiteral("other@ops.example"));
        dialog->btnCancel()->click();
        QTRY_VERIFY(!WindowEmailChat::Instance());
        QCOMPARE(modGlobals::Globals->MyEmail, QStringLiteral("me@ops.example"));
        QVERIFY(sent.isEmpty() && mailed.isEmpty());
    }

    // A request made while the dialog is open returns the same dialog, now set to the newer chat.
    // The fields are filled again, so the typed subject is lost: the newer chat has no operator
    // and yields "Missed Chat With Jane On shop.example".
    void secondRequestTakesTheNewerChat()
    {
        WindowEmailChat *dialog = open(chatOf(QStringLiteral("12"), QStringLiteral("Ann")));
        dialog->txtSubject()->setText(QStringLiteral("typed"));
        auto newer = chatOf(QStringLiteral("12"), QString());
        newer->ChatSession.LeftMessageEmail = QStringLiteral("bob@example.com");
        QCOMPARE(open(newer), dialog);
        QCOMPARE(dialog->ThisChattingVisitor(), newer);
        QCOMPARE(dialog->txtEmail()->text(), QStringLiteral("bob@example.com"));
        QCOMPARE(dialog->txtSubject()->text(), QStringLiteral("Missed Chat With Jane On shop.example"));
    }

    // Six fields follow the colon, parted by TABs. An empty subject leaves two TABs side by side,
    // so "N" remains the sixth field. CR and LF are replaced one by one, so "Hi\r\nthere" gets two
    // blanks.
    void transcriptCommand_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("command");
        QTest::newRow("as typed, outer blanks kept")
            << " jane@example.com"
            << "Chat With Ann  "
            << "@SENDTRANSCRIPT:12\tC-1001\t jane@example.com\tme@ops.example\tChat With Ann  \tN";
        QTest::newRow("empty subject") << "jane@example.com"
                                       << ""
                                       << "@SENDTRANSCRIPT:12\tC-1001\tjane@example.com\tme@ops.example\t\tN";
        QTest::newRow("TAB and CR LF become blanks")
            << "jane@example.com\tx"
            << "Hi\r\nthere"
            << "@SENDTRANSCRIPT:12\tC-1001\tjane@example.com x\tme@ops.example\tHi  there\tN";
    }

    void transcriptCommand()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, command);
        QCOMPARE(WindowEmailChat::TranscriptCommand(QStringLiteral("12"), QStringLiteral("C-1001"), to,
                                                    QStringLiteral("me@ops.example"), subject),
                 command);
        // The result equals this text, so five TABs here mean exactly six fields. A TAB let
        // through from the recipient would make it six TABs and shift the sender and the subject.
        QCOMPARE(command.count(QLatin1Char('\t')), 5);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowEmailChat)
#include "test_windowemailchat.moc"
