// "Submit Ticket" through the real main window, logged in to the fake server: the checks that keep
// the form open, the ticket's text as the server decodes it, and a form closed while its body is
// still being read.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "core/textescape.h"
#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginwithsite.h"
#include "support/messageboxes.h"
#include "support/pagescript.h"
#include "support/testmain.h"
#include "support/windowstack.h"
#include "ui/chat/chatwindowport.h"
#include "ui/common/htmlview.h"
#include "ui/history/toolprevchat.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/chatfollowup.h"
#include "ui/tickets/toolticket.h"
#include "ui/tickets/windowaddticket.h"

namespace {

// Submits tickets through the real form and compares what the fake server received with what was
// entered. All tests share one main window, logged in once by initTestCase(), and the server's
// list of tickets keeps growing, so their order matters: the refusals expect no ticket yet, and
// blanksPassTheCheck() expects the third. raise() opens the form and waits for its HTML body; most
// tests then trigger miSend and look for a message box. notConnected() ends the session and
// shutDownClosesTheForm() closes the main window, so those two have to stay last.
const QString ESC = QString(QChar(27));

// A past chat as the viewer holds it, with a non-ASCII name.
std::shared_ptr<clsChattingVisitor> pastChat()
{
    // The record supplies the site key, IP address, user name, visitor name and operator, which
    // come back in submitted() as X-Brelvo-sitekey, -visitorip, -visitorusername, -name and
    // -takenbyuser.
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(QStringLiteral("12:203.0.113.5:jdoe\tJänë Doe\tAnn\t2026-03-01 09:30:05") +
                                ESC + QStringLiteral("transcript") + ESC + ESC + ESC);
    // The record carries no UID, so it is set separately; the ticket sends it as X-Brelvo-chatuid.
    chat->ChatSession.ChatUID = QStringLiteral("C-1001");
    // The survey answers fill the company, the email address, the From line and both department
    // headers of the ticket.
    chat->ChatSession.PreChatSurveyLines = {
        {QStringLiteral("Company"), QStringLiteral("Acme")},
        {QStringLiteral("Email"), QStringLiteral("jane@example.com")},
        {QStringLiteral("Department"), QStringLiteral("Billing")},
    };
    // Comes after the update, which sets the Name used here. The line is what submitted() looks
    // for in the body.
    chat->ChatSession.AddLineFromVisitor(QStringLiteral("Hello"), chat->Name);
    return chat;
}

// Site 12 with ticketing on and two categories.
QString siteRecord()
{
    // The semicolon separates the categories: index 0 is Billing, index 1 is Tech.
    return TicketSiteRecord(true, QStringLiteral("Billing;Tech"));
}

} // namespace

class TestTicketSubmission : public QObject
{
    Q_OBJECT

    FakeServer server;
    // Declared after the server, so the window is destroyed while the server still exists.
    std::unique_ptr<MainWindow> window;
    // The shared pointer keeps this object alive when notConnected() empties the sites list, so
    // cleanup() can still write to it.
    std::shared_ptr<clsSite> site;

    // As the chat window and the viewer reach it.
    ChatFollowUp &followUp() { return *window->ChatWindows().Neighbours().followUp; }

    // The tickets the server received, the hex escape of non-ASCII text undone.
    QStringList ticketsSent() const
    {
        // Builds the list anew on each call, in order of arrival and including the tickets of
        // earlier tests. Tests therefore compare with a count taken beforehand or rely on their
        // place in the run.
        QStringList tickets;
        const QStringList received = server.AllReceived();
        for (const QString &command : received) {
            const QString text = TextEscape::UDecodeClient(command);
            if (text.startsWith(QLatin1String("@ADDTICKET:")))
                tickets << text;
        }
        return tickets;
    }

    // Returns null both when no form opened and when its body did not finish loading within 20
    // seconds, so a single QVERIFY(form) covers both. Tests that need a form still loading call
    // raiseTicket() directly.
    WindowAddTicket *raise(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        followUp().raiseTicket(chat, window.get());
        WindowAddTicket *form = WindowAddTicket::Instance();
        if (form && !pagescript::WaitRunning([form] { return !form->HTML()->IsLoading(); }, 20000))
            return nullptr;
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        window = LogInWithSite(server, QStringLiteral("18.0.5"), siteRecord());
        QVERIFY(window);
        site = modGlobals::Sites->SiteFromKey(QStringLiteral("12"));
        QVERIFY(modGlobals::Globals->ServerConnected);
        // The chat windows must hold the main window's own ChatFollowUp, since followUp() reaches
        // it through them.
        QCOMPARE(window->ChatWindows().Neighbours().followUp, &window->FollowUp());
    }

    void cleanup()
    {
        // A box left open by a failed test would be taken by the next one for its own. The
        // ticketing switch is restored for the same reason: one data row turns it off on the
        // shared site.
        DismissAllMessageBoxes();
        site->TicketingActive = true;
    }

    void refusalsKeepTheFormOpen_data()
    {
        // Each row breaks one condition and leaves the others valid, so the message shows which
        // check stopped the ticket.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("ticketing");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << ""
                                    << "Help"
                                    << "shop.example" << true << "You must enter a Name & Subject";
        QTest::newRow("empty subject") << "Jane"
                                       << ""
                                       << "shop.example" << true << "You must enter a Name & Subject";
        QTest::newRow("no site") << "Jane"
                                 << "Help"
                                 << "elsewhere.example" << true << "No Site For This Ticket";
        QTest::newRow("ticketing off")
            << "Jane"
            << "Help"
            << "shop.example" << false << "Ticketing is not active for the site: shop.example";
    }

    void refusalsKeepTheFormOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, domain);
        QFETCH(bool, ticketing);
        QFETCH(QString, message);
        site->TicketingActive = ticketing;
        auto chat = pastChat();
        // The form finds its site by the chat's domain: elsewhere.example matches none, although
        // the record still names site 12.
        chat->Domain = domain;
        WindowAddTicket *form = raise(chat);
        QVERIFY(form);
        form->txtName()->setText(name);
        form->txtSubject()->setText(subject);
        form->ToolBarTicket()->miSend()->trigger();

        // trigger() returns while the box is still open, so the box is looked for afterwards and
        // closed by hand.
        QTRY_VERIFY(ShownMessageBox());
        QMessageBox *box = ShownMessageBox();
        QCOMPARE(box->text(), message);
        // The text can contain the chat's domain; as plain text, markup in it is shown and not
        // rendered.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        if (!ticketing) {
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->informativeText(),
                     QStringLiteral("Ask your Brelvo Administrator to enable Ticketing."));
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->buttons().at(0)->text(), QStringLiteral("Ticketing Not Active"));
        }
        box->done(0);
        // Lets a delayed close or send happen before checking that the same form is still there
        // with its entries.
        QTest::qWait(50);
        QCOMPARE(WindowAddTicket::Instance(), form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->txtName()->text(), name);
        // Holds only while no earlier test has sent a ticket, so this test has to run before
        // submitted().
        QVERIFY(ticketsSent().isEmpty());
    }

    void submitted()
    {
        auto chat = pastChat();
        WindowAddTicket *form = raise(chat);
        QVERIFY(form);
        QCOMPARE(form->ThisSite(), site);
        form->ToolBarTicket()->miImportant()->trigger();
        // Index 0 is expected back as X-Brelvo-category: 0 with the description Billing.
        form->cmboCat()->setCurrentIndex(0);
        form->ToolBarTicket()->miSend()->trigger();
        // Sending is blocked as soon as it is triggered, so a second click while the body is being
        // read cannot submit the ticket twice.
        QVERIFY(!form->ToolBarTicket()->miSend()->isEnabled());

        QTRY_COMPARE_WITH_TIMEOUT(ticketsSent().size(), 1, 10000);
        QCOMPARE(DismissMessageBox(), QStringLiteral("New Ticket Submitted"));
        QTRY_VERIFY(!WindowAddTicket::Instance());

        const QString text = ticketsSent().at(0).mid(int(qstrlen("@ADDTICKET:")));
        // The first empty line ends the headers; the body starts four characters later. Comparing
        // the headers as a list checks their order as well as their values.
        const qsizetype end = text.indexOf(QLatin1String("\r\n\r\n"));
        QCOMPARE(text.left(end).split(QLatin1String("\r\n")),
                 (QStringList{"Subject: Chat With Jänë Doe And Operator Ann On Site shop.example",
                              "From: jane@example.com",
                              "X-Mailer: Brelvo Client",
                              "X-Brelvo-Status: 0",
                              "X-Priority: 1",
                              "X-Brelvo-priority: 5",
                              "X-Brelvo-sitekey: 12",
                              "X-Brelvo-source: Chat",
                              "X-Brelvo-createdby: op",
                              "X-Brelvo-category: 0",
                              "X-Brelvo-categorydesc: Billing",
                              "X-Brelvo-requesteddept: Billing",
                              "X-Brelvo-name: Jänë Doe",
                              "X-Brelvo-company: Acme",
                              "X-Brelvo-email: jane@example.com",
                              "X-Brelvo-timezone: Default",
                              "X-Brelvo-visitorip: 203.0.113.5",
                              "X-Brelvo-visitorusername: jdoe",
                              "X-Brelvo-chatuid: C-1001",
                              "X-Brelvo-takenbyuser: Ann",
                              "X-Brelvo-takenbydept: Billing",
                              "Content-type: text/html;",
                              "Content-transfer-encoding: 7bit"}));
        // The body as the page holds it, with its lead-in, every line end CR LF.
        const QString body = text.mid(end + 4);
        QVERIFY2(body.contains(QLatin1String("<p>Chat Transcript:</p>")), qPrintable(body));
        QVERIFY(body.contains(QLatin1String("Hello")));
        // The text ends with a line holding a single dot.
        QVERIFY(body.endsWith(QLatin1String("\r\n.")));
        // Equal counts rule out a bare LF, and the next line a bare CR: "a\r\nb\nc" would have two
        // LF but only one CR LF.
        QCOMPARE(body.count(QLatin1Char('\n')), body.count(QLatin1String("\r\n")));
        QCOMPARE(body.count(QLatin1Char('\r')), body.count(QLatin1String("\r\n")));
    }

    void submittedWhileTheBodyStillLoads()
    {
        // raise() is not used here, because it would wait for the body. The send is triggered
        // during loading, and the ticket must still arrive once, with the lead-in in it.
        const qsizetype before = ticketsSent().size();
        followUp().raiseTicket(pastChat(), window.get());
        WindowAddTicket *form = WindowAddTicket::Instance();
        QVERIFY(form);
        form->ToolBarTicket()->miSend()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ticketsSent().size(), before + 1, 20000);
        QCOMPARE(DismissMessageBox(), QStringLiteral("New Ticket Submitted"));
        QVERIFY(ticketsSent().last().contains(QLatin1String("<p>Chat Transcript:</p>")));
    }

    void blanksPassTheCheck()
    {
        WindowAddTicket *form = raise(pastChat());
        QVERIFY(form);
        // The check refuses only empty fields, so one blank is enough to pass.
        form->txtName()->setText(QStringLiteral(" "));
        form->txtSubject()->setText(QStringLiteral(" "));
        form->ToolBarTicket()->miSend()->trigger();
        // The third ticket of the run, after those of submitted() and
        // submittedWhileTheBodyStillLoads().
        QTRY_COMPARE_WITH_TIMEOUT(ticketsSent().size(), 3, 10000);
        QCOMPARE(DismissMessageBox(), QStringLiteral("New Ticket Submitted"));
        // Two blanks follow the colon: the header's separator and the name itself.
        QVERIFY(ticketsSent().at(2).contains(QLatin1String("\r\nX-Brelvo-name:  \r\n")));
    }

    // A category of a megabyte shows cut in its list (the form froze for seconds) and goes to the
    // server whole.
    void longCategoryShownCutSentWhole()
    {
        const QString categories = site->TicketCategories;
        // 1,048,576 letters and then END, so a category cut anywhere on its way to the server is
        // noticed.
        const QString whole = QString(1 << 20, QLatin1Char('c')) + QStringLiteral("END");
        site->TicketCategories = whole + QStringLiteral(";Tech");
        const qsizetype before = ticketsSent().size();
        WindowAddTicket *form = raise(pastChat());
        // Restored before the first check that could leave the test early. The form already has
        // its own copy, as the whole category is still sent below.
        site->TicketCategories = categories;
        QVERIFY(form);
        // 1000 characters of the category plus the ellipsis, U+2026.
        QCOMPARE(form->cmboCat()->itemText(0).size(), 1001);
        QVERIFY(form->cmboCat()->itemText(0).endsWith(QChar(0x2026)));
        QCOMPARE(form->cmboCat()->itemText(1), QStringLiteral("Tech"));
        form->cmboCat()->setCurrentIndex(0);
        form->ToolBarTicket()->miSend()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ticketsSent().size(), before + 1, 20000);
        QCOMPARE(DismissMessageBox(), QStringLiteral("New Ticket Submitted"));
        QVERIFY(ticketsSent().last().contains(QStringLiteral("X-Brelvo-categorydesc: ") + whole +
                                              QStringLiteral("\r\n")));
    }

    // The form stands over the window it was asked for from, as the window manager stacks it, and
    // "New Ticket Submitted" opens over that window: never over the main window, which would come
    // up with it over the window the operator was working in. The form is the main window's all
    // the same: a viewer closed meanwhile does not take it along, and the confirmation then opens
    // over the main window.
    void formAndConfirmationStandOverTheirWindow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("closed"); // the window it came from closes before the ticket is sent
        QTest::newRow("the previous-chat viewer") << "viewer" << false;
        QTest::newRow("a window of its own, as the chat window is") << "own" << false;
        QTest::newRow("the main window") << "main" << false;
        QTest::newRow("the viewer, closed before the ticket is sent") << "viewer" << true;
        QTest::newRow("a window of its own, closed before the ticket is sent") << "own" << true;
    }
    void formAndConfirmationStandOverTheirWindow()
    {
        QFETCH(QString, from);
        QFETCH(bool, closed);
        WindowStack stack;
        // A plain widget on the stack: closing it only hides it, while the viewer is deleted when
        // closed. The two closed rows cover both cases.
        QWidget own;
        own.setWindowTitle(QStringLiteral("A window of its own"));
        // A QPointer, because it turns null when the viewer is deleted and can then still be
        // tested.
        QPointer<QWidget> opener = window.get();
        if (from == QLatin1String("viewer")) {
            WindowPreviousChat *viewer = WindowPreviousChat::ShowWithin(window.get(), &followUp());
            viewer->Update(QStringLiteral("12:C-1001"),
                           QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2026-03-01 09:30:05\t\t") +
                               ESC + QStringLiteral("2026-03-01 09:30:09\t0\tHello") + ESC + ESC);
            opener = viewer;
            viewer->ToolbarPrevChat()->miTicket()->trigger();
        } else if (from == QLatin1String("own")) {
            own.show();
            opener = &own;
            followUp().raiseTicket(pastChat(), &own);
        } else {
            followUp().raiseTicket(pastChat(), window.get());
        }
        WindowAddTicket *form = WindowAddTicket::Instance();
        QVERIFY(form && form->isVisible());
        QVERIFY(form->windowHandle());
        // The transient parent decides the stacking, the parent widget the lifetime. They differ
        // on purpose: the form stands over its opener but survives the opener's closing.
        QCOMPARE(form->windowHandle()->transientParent(), opener->windowHandle());
        QCOMPARE(form->parentWidget(), window.get());
        QCOMPARE(stack.Top(), form);
        QVERIFY(pagescript::WaitRunning([form] { return !form->HTML()->IsLoading(); }, 20000));
        QPointer<QWidget> over = opener;
        if (closed) {
            opener->close();
            // Carries out the viewer's queued deletion now, so that the ticket is sent when its
            // opener is really gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!opener || !opener->isVisible()); // the viewer is deleted, the other one hidden
            QCOMPARE(WindowAddTicket::Instance(), form);
            QVERIFY(form->isVisible());
            over = window.get();
        }
        const qsizetype before = ticketsSent().size();
        form->ToolBarTicket()->miSend()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ticketsSent().size(), before + 1, 20000);
        QTRY_VERIFY(!WindowAddTicket::Instance());
        QMessageBox *box = nullptr;
        // Looks for the box anew on each try and accepts it only with the expected parent, so box
        // is valid once the wait succeeds.
        QTRY_VERIFY((box = ShownMessageBox()) != nullptr && box->parentWidget() == over.data());
        QCOMPARE(box->text(), QStringLiteral("New Ticket Submitted"));
        QCOMPARE(box->windowHandle()->transientParent(), over->windowHandle());
        QCOMPARE(stack.Top(), box);
        // The main window was not brought up over the window the operator worked in.
        QVERIFY2(!stack.Above(window.get(), over), qPrintable(stack.Names()));
        box->done(0);
        // The main window is left open because the later tests share it.
        if (opener && opener != window.get())
            opener->close();
    }

    void closedWhileTheBodyIsRead()
    {
        WindowAddTicket *form = raise(pastChat());
        QVERIFY(form);
        const int before = int(ticketsSent().size());
        form->ToolBarTicket()->miSend()->trigger();
        // No event loop runs between the trigger and this close, so the body's text has not come
        // back yet.
        form->close();
        // Time for a late result of the reading to arrive; it must neither send a ticket nor show
        // a box.
        QTest::qWait(500);
        QCOMPARE(int(ticketsSent().size()), before);
        QVERIFY(!ShownMessageBox());
        QVERIFY(!WindowAddTicket::Instance());
    }

    void notConnected_data()
    {
        // With false the form can stop at the flag. With true the flag claims a connection, and
        // only the send itself, on the closed session, reveals that nothing was written.
        QTest::addColumn<bool>("connectedFlag"); // what Globals.ServerConnected says afterwards
        QTest::newRow("pre-check") << false;
        QTest::newRow("the send writes nothing") << true;
    }

    void notConnected()
    {
        QFETCH(bool, connectedFlag);
        // The second row finds the session already ended by the first.
        if (window->TheClient().Session().IsConnected())
            window->TheClient().Session().ServerDisconnect();
        // Written after the disconnect, so that the row's value is the one the form meets.
        modGlobals::Globals->ServerConnected = connectedFlag;
        // The session's end emptied the sites list.
        modGlobals::Sites->Update(siteRecord());
        const int before = int(ticketsSent().size());

        WindowAddTicket *form = raise(pastChat());
        QVERIFY(form);
        // A typed value that must survive the failed send, so the operator can try again without
        // entering it twice.
        form->txtPhone()->setText(QStringLiteral("+43 1"));
        form->ToolBarTicket()->miSend()->trigger();
        QCOMPARE(DismissMessageBox(), QStringLiteral("Not Connected: Ticket Not Submitted"));
        QTest::qWait(50);
        QCOMPARE(WindowAddTicket::Instance(), form);
        QCOMPARE(form->txtPhone()->text(), QStringLiteral("+43 1"));
        // submitted() shows the button going off during a send; after a failure it has to come
        // back on.
        QVERIFY(form->ToolBarTicket()->miSend()->isEnabled());
        QCOMPARE(int(ticketsSent().size()), before);
    }

    void shutDownClosesTheForm()
    {
        WindowAddTicket *form = raise(pastChat());
        QVERIFY(form);
        // Checked before closing too, so that the same check turning false afterwards proves
        // something.
        QVERIFY(MainWindow::WindowOpen(QStringLiteral("WindowAddTicket")));
        window->close();
        QTRY_VERIFY(!WindowAddTicket::Instance());
        QVERIFY(!MainWindow::WindowOpen(QStringLiteral("WindowAddTicket")));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestTicketSubmission)
#include "test_ticketsubmission.moc"
