/*
 * Drives the dialog through its subject box and OK button while a local HTTP responder plays the
 * web service, then checks the stored responses, the messages shown and the request sent. Each
 * test starts from the same two subjects and a reply that gives the id 42. A response is filed at
 * once with id 0, and a good reply then replaces that id; most tests look at one stage of this
 * path.
 */
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/debugnotes.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/webservices.h"
#include "support/httpresponder.h"
#include "support/scopedclock.h"
#include "support/tabchain.h"
#include "support/testmain.h"
#include "ui/canned/windownewcanned.h"

namespace {

const QString kPath = QStringLiteral("/CannedResponseService.asmx");

// The result goes in as it is, so a test can also reply with something that is no number.
QByteArray resultReply(const QByteArray &result)
{
    return "<soap:Envelope><soap:Body><AddCannedResponseResponse><AddCannedResponseResult>" + result +
           "</AddCannedResponseResult></AddCannedResponseResponse></soap:Body></soap:Envelope>";
}

// The whole store in its own order, one line per response: New answer with id 42 under Billing
// with id 5 gives "Billing(5)|New answer(42)". A subject without responses gives no line.
QStringList filed()
{
    QStringList out;
    for (const auto &s : modGlobals::CannedResponses->Subjects)
        for (const auto &r : s->Responses)
            out << QStringLiteral("%1(%2)|%3(%4)").arg(s->Subject).arg(s->ID).arg(r->Response).arg(r->ID);
    return out;
}

} // namespace

class TestWindowNewCanned : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> parent;
    std::unique_ptr<HttpResponder> http;
    // The dialog gets this as a bare pointer, so it has to outlive the dialog.
    std::unique_ptr<WebServices> services;
    QStringList messages;
    // Optional, so that the fixed time can start in init and end in cleanup.
    std::optional<ScopedClock> clock;

    // Gives back the window already open if there is one, with the new text in it. Messages are
    // collected, including one that comes when the reply arrives.
    WindowNewCanned *Open(const QString &text)
    {
        WindowNewCanned *w = WindowNewCanned::ShowWithin(parent.get(), text, services.get());
        w->SetShowMessage([this](const QString &m) { messages << m; });
        return w;
    }

    void Ok(WindowNewCanned *w, const QString &subject)
    {
        // Sets the text without choosing an entry, so finding the stored subject is left to the
        // dialog.
        w->txtSubject()->setEditText(subject);
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        // Each subject is followed by a bar, its response and a tab. Both subjects and both
        // responses start with id 0.
        modGlobals::CannedResponses->Update("Billing|Old answer\tShipping|Free delivery\t");
        // Makes the id of a stored subject differ from the 0 that goes out for a new one.
        modGlobals::CannedResponses->FindSubject("Billing")->ID = 5;
        DebugNotes::Clear();
        messages.clear();
        parent = std::make_unique<QWidget>();
        parent->resize(400, 600);
        parent->show();
        http = std::make_unique<HttpResponder>();
        http->SetReply(kPath, 200, resultReply("42"));
        services = std::make_unique<WebServices>();
        auto &g = *modGlobals::Globals;
        // The responder must exist by now, as its address is taken from it.
        g.WebChartsURL = http->BaseUrl();
        g.ServerUserName = "ann";
        g.ServerPassword = "s3cret";
        clock.emplace(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)));
    }
    void cleanup()
    {
        // The dialog goes first, while the services and the parent it was given still exist; the
        // services go before the responder they talk to.
        delete WindowNewCanned::Existing();
        services.reset();
        http.reset();
        parent.reset();
        clock.reset();
    }

    void opensWithSubjectsAndText()
    {
        WindowNewCanned *w = Open("Typed in the chat");
        QCOMPARE(w->windowTitle(), QString("New Canned Response"));
        QCOMPARE(w->size(), QSize(572, 254));
        QCOMPARE(w->txtSubject()->count(), 2);
        QCOMPARE(w->txtSubject()->itemText(0), QString("Billing"));
        QCOMPARE(w->txtSubject()->itemText(1), QString("Shipping"));
        QCOMPARE(w->txtSubject()->currentText(), QString());
        QCOMPARE(w->txtResponse()->toPlainText(), QString("Typed in the chat"));
        QVERIFY(w->btnOK()->isDefault());
        // The focus chain is a ring, so after Cancel it comes round to the subject, the control
        // before the response.
        QCOMPARE(tabchain::After(w->txtResponse(), 3), (QStringList{"btnOK", "btnCancel", "txtSubject"}));

        // "Add New" again: only the response text changes.
        w->txtSubject()->setEditText("Mine");
        modGlobals::CannedResponses->AddSubject("Later");
        QCOMPARE(Open("Second text"), w);
        QCOMPARE(w->txtResponse()->toPlainText(), QString("Second text"));
        QCOMPARE(w->txtSubject()->currentText(), QString("Mine"));
        // Still two, although the store now has three subjects: showing the open window again does
        // not refill its list.
        QCOMPARE(w->txtSubject()->count(), 2);
    }

    void emptyFieldsRefused_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("response");
        QTest::newRow("no subject") << ""
                                    << "text";
        QTest::newRow("no response") << "Billing"
                                     << "";
    }
    void emptyFieldsRefused()
    {
        QFETCH(QString, subject);
        QFETCH(QString, response);
        WindowNewCanned *w = Open(response);
        const QStringList before = filed();
        Ok(w, subject);
        QCOMPARE(messages, QStringList{"You must enter a Subject and Response"});
        QCOMPARE(filed(), before);
        QVERIFY(w->isVisible());
        // Leaves time for a request sent by mistake to arrive; checked at once, the list would be
        // empty either way.
        QTest::qWait(50);
        QVERIFY(http->requests.isEmpty());
    }

    void withoutWebServicesFiledOnceAndOpen()
    {
        modGlobals::Globals->WebChartsURL.clear();
        // Blanks count as a response; only an empty text is refused.
        WindowNewCanned *w = Open("   ");
        Ok(w, "New one");
        // Matches the subject and response just filed, whatever the case, so the count is the two
        // from init plus one.
        Ok(w, "new ONE");
        QCOMPARE(filed().last(), QString("New one(0)|   (0)"));
        QCOMPARE(filed().size(), 3);
        QVERIFY(w->isVisible());
        QVERIFY(messages.isEmpty());
        QTest::qWait(50);
        QVERIFY(http->requests.isEmpty());
    }

    void filedAndSent_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("sentSubject");
        QTest::newRow("subject in other case: the stored one")
            << "BILLING"
            << "New answer"
            << QStringList{"Billing(5)|Old answer(0)", "Billing(5)|New answer(42)",
                           "Shipping(0)|Free delivery(0)"}
            << " <Subject>Billing</Subject>\n <ParentCannedID>5</ParentCannedID>";
        // The 42 in the reply becomes the id of the response; the new subject keeps 0.
        QTest::newRow("new subject last, id 0")
            << "Returns"
            << "Send it back"
            << QStringList{"Billing(5)|Old answer(0)", "Shipping(0)|Free delivery(0)",
                           "Returns(0)|Send it back(42)"}
            << " <Subject>Returns</Subject>\n <ParentCannedID>0</ParentCannedID>";
        // The stored spelling stays and only the id changes, from 0 to 42, while the request
        // carries the response as typed.
        QTest::newRow("known response: filed once, id replaced")
            << "billing"
            << "OLD ANSWER" << QStringList{"Billing(5)|Old answer(42)", "Shipping(0)|Free delivery(0)"}
            << " <Subject>Billing</Subject>\n <ParentCannedID>5</ParentCannedID>";
    }
    void filedAndSent()
    {
        QFETCH(QString, subject);
        QFETCH(QString, response);
        QFETCH(QString, sentSubject);
        // The window deletes itself once the reply is in, and the QPointer turns null then.
        QPointer<WindowNewCanned> w = Open(response);
        Ok(w, subject);
        // With both buttons off, a second press cannot send the response again while the reply is
        // awaited.
        QVERIFY(!w->btnOK()->isEnabled() && !w->btnCancel()->isEnabled());
        QTRY_VERIFY(!w);
        // Compares with this row's "expected" column, which is why it is not fetched above.
        QTEST(filed(), "expected");
        QVERIFY(messages.isEmpty());
        QCOMPARE(http->requests.size(), 1);
        const QString body = QString::fromUtf8(http->requests.first().body);
        QVERIFY(body.contains(" <Content>" + response + "</Content>"));
        QVERIFY(body.contains(" <Dated>2026-03-02T14:05:09</Dated>"));
        for (const QString &line : sentSubject.split('\n'))
            QVERIFY2(body.contains(line), qPrintable(line));
    }

    void failedReplyKeepsTheResponse_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("0") << 200 << QByteArray("0");
        QTest::newRow("-3") << 200 << QByteArray("-3");
        QTest::newRow("abc") << 200 << QByteArray("abc");
        // Here the result is a good id, but the failed status decides.
        QTest::newRow("status 500") << 500 << QByteArray("42");
    }
    void failedReplyKeepsTheResponse()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, result);
        http->SetReply(kPath, status, resultReply(result));
        QPointer<WindowNewCanned> w = Open("Kept locally");
        Ok(w, "Billing");
        QTRY_VERIFY(!w);
        QCOMPARE(messages, QStringList{WindowNewCanned::kNotSaved});
        // The response filed before sending stays, with its id still 0.
        QVERIFY(filed().contains("Billing(5)|Kept locally(0)"));
        const QString notes = DebugNotes::Recent().join('\n');
        QVERIFY(notes.contains("AddCannedResponse"));
        // The failure is noted for debugging, but without the password set in init.
        QVERIFY(!notes.contains("s3cret"));
    }

    void closedWhileWaiting()
    {
        QPointer<WindowNewCanned> w = Open("Answer after close");
        Ok(w, "Billing");
        w->close();
        // Closing may hide the window or delete it at once; the reply has to reach the store in
        // both cases.
        QVERIFY(!w || !w->isVisible());
        QTRY_VERIFY(filed().contains("Billing(5)|Answer after close(42)"));

        HttpResponder::Reply silent;
        silent.silent = true;
        http->SetReply(kPath, silent);
        w = Open("Never answered");
        Ok(w, "Billing");
        // The first request is still counted, so two means this one has arrived before the window
        // closes.
        QTRY_COMPARE(http->requests.size(), 2);
        w->close();
        // Ends the session with the request unanswered; the response must stay filed with id 0.
        services->SessionEnded();
        QTest::qWait(50);
        QVERIFY(filed().contains("Billing(5)|Never answered(0)"));
    }
};

// The test makes widgets, so it needs the entry point with a QApplication.
BRELVO_WIDGET_TEST_MAIN(TestWindowNewCanned)
#include "test_windownewcanned.moc"
