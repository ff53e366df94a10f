// The previous chat viewer with a real WebEngine view: replies shown, links that leave only for the
// web and mail, the search that stops at the last occurrence, and the toolbar handing on its chat.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

#include "model/chattingvisitor.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "support/pagescript.h"
#include "support/recordingopener.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/tickets/chatfollowup.h"

namespace {

// Character 27 ends the head of a record, and two in a row end the record itself.
const QString ESC = QString(QChar(27));

// Builds a reply holding one message: a tab-separated head, ESC, then time, a flag and the text.
// Neither argument is escaped, so a tab or ESC inside one would shift the fields. The leading 12
// is the key of the site that initTestCase registers.
QString record(const QString &name, const QString &text)
{
    return QStringLiteral("12:203.0.113.5:jdoe\t") + name + QStringLiteral("\tAnn\t2016-12-05 10:15:00\t\t") +
           ESC + QStringLiteral("2016-12-05 10:15:05\t0\t") + text + ESC + ESC;
}

// Takes the place of the real follow-up and opens no form. It keeps the order of the calls, but
// only the last chat and the last parent.
class RecordingFollowUp : public ChatFollowUp
{
public:
    QStringList calls;
    std::shared_ptr<clsChattingVisitor> chat;
    // Not owned and only compared. A test that checks it twice clears it in between, so that a
    // leftover value cannot pass.
    QWidget *parent = nullptr;

    void emailTranscript(const std::shared_ptr<clsChattingVisitor> &c, QWidget *p) override
    {
        calls << QStringLiteral("email");
        chat = c;
        parent = p;
    }
    void raiseTicket(const std::shared_ptr<clsChattingVisitor> &c, QWidget *from) override
    {
        calls << QStringLiteral("ticket");
        chat = c;
        parent = from;
    }
};

// Up for the view and finished for the engine: a search begun before the engine ends the load
// finds nothing.
bool loaded(HtmlView *view)
{
    // Both flags must be clear in the same check. Callers wrap the result in QVERIFY, so a page
    // that never finishes stops the test here and not at a later, less clear failure.
    return pagescript::WaitRunning([view] { return !view->IsLoading() && !view->page()->isLoading(); },
                                   20000);
}

// Null means that no such box exists. A box that is closed but not yet deleted is still found, so
// callers wait for null before they look for a new one.
QMessageBox *notFound(QWidget *window)
{
    return window->findChild<QMessageBox *>(QStringLiteral("NotFound"));
}

} // namespace

class TestWindowPreviousChat : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> main;
    // The viewer is given the address of this member, so init() assigns over it and the address
    // stays the same for the whole run.
    RecordingFollowUp followUp;
    // Turns null by itself when the window is deleted, which lets cleanup() test it safely.
    QPointer<WindowPreviousChat> w;

    // Shows one reply. The header is the site key and the chat's id, as in "12:C-1". A second call
    // within a test puts another chat in place of the first.
    WindowPreviousChat *show(const QString &header, const QString &data)
    {
        w = WindowPreviousChat::ShowWithin(main.get(), &followUp);
        w->Update(header, data);
        return w;
    }

private slots:
    void initTestCase()
    {
        // Each test closes its window. Without this, closing the last one would ask the
        // application to quit in the middle of the run.
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::CreateObjects();
        // The row has 30 tab-separated fields, of which only the first three are filled. The title
        // test relies on key 12 giving the name Shop.
        QStringList site(30);
        site[0] = QStringLiteral("12");
        site[1] = QStringLiteral("Shop");
        site[2] = QStringLiteral("shop.example");
        modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
        // Fixes the order of day and month in the title whatever the machine's own locale:
        // 2016-12-05 has to read 05/12/2016.
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void init()
    {
        main = std::make_unique<QWidget>();
        followUp = RecordingFollowUp();
    }

    void cleanup()
    {
        if (w)
            w->close();
        // A deferred delete normally waits for the event loop. Sending it now removes the closed
        // window before the next check, so the next test starts with a new viewer, and before its
        // parent is destroyed below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowPreviousChat::Existing());
        main.reset();
    }

    void windowAndTitle()
    {
        // Called without show(), because the first checks need a viewer that has not yet been
        // given a chat.
        w = WindowPreviousChat::ShowWithin(main.get(), &followUp);
        QCOMPARE(w->windowTitle(), QStringLiteral("Chat"));
        QCOMPARE(w->parentWidget(), main.get());
        QCOMPARE(w->centralWidget()->size(), QSize(508, 598));
        // The page starts below a strip 30 high and fills the rest of the central widget: 30 + 568
        // = 598.
        QCOMPARE(w->HTMLChat()->geometry(), QRect(0, 30, 508, 568));
        QCOMPARE(w->btnNext()->text(), QStringLiteral("Find Next"));
        QVERIFY(!w->btnNext()->isDefault() && !w->btnSearch()->isDefault() && !w->btnSearch()->autoDefault());
        QStringList captions;
        for (QAction *item : w->ToolbarPrevChat()->actions())
            captions << item->objectName() + QLatin1Char('=') + item->text();
        // Only the first three actions are compared, so further ones may follow them without
        // failing this.
        QCOMPARE(captions.mid(0, 3),
                 (QStringList{"miEmail=Email", "miPrint=Print", "miTicket=Raise Ticket"}));
        // With no chat shown, Email and Raise Ticket do nothing.
        w->ToolbarPrevChat()->miEmail()->trigger();
        w->ToolbarPrevChat()->miTicket()->trigger();
        QVERIFY(followUp.calls.isEmpty());

        w->Update(QStringLiteral("12:C-1001"), record(QStringLiteral("Jane Doe"), QStringLiteral("Hello")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Chat With Jane Doe On Site Shop On 05/12/2016"));
        // The id is the part of the header after the colon.
        QCOMPARE(w->ThisChattingVisitor()->ChatSession.ChatUID, QStringLiteral("C-1001"));
        QVERIFY(loaded(w->HTMLChat()));
        QVERIFY(RunScript(*w->HTMLChat(), QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(u"Hello"));
    }

    void toolbarHandsOnTheChatShown()
    {
        show(QStringLiteral("12:C-1"), record(QStringLiteral("Ann"), QStringLiteral("one")));
        // This copy shares ownership, so the first chat outlives the second reply and can still be
        // examined at the end.
        const auto first = w->ThisChattingVisitor();
        w->ToolbarPrevChat()->miTicket()->trigger();
        QCOMPARE(followUp.chat, first);
        QCOMPARE(followUp.parent, w.data()); // the form stands over the viewer
        followUp.parent = nullptr;
        show(QStringLiteral("12:C-2"), record(QStringLiteral("Bo"), QStringLiteral("two")));
        // The pointers are compared, not the contents: a new reply has to make a new object.
        // Refilling the old one would change the chat under a form that is already open.
        QVERIFY(w->ThisChattingVisitor() != first);
        w->ToolbarPrevChat()->miEmail()->trigger();
        QCOMPARE(followUp.calls, (QStringList{"ticket", "email"}));
        QCOMPARE(followUp.chat, w->ThisChattingVisitor());
        QCOMPARE(followUp.parent, w.data());
        // A form opened from the first reply still holds the first chat.
        QCOMPARE(first->ChatSession.ChatUID, QStringLiteral("C-1"));
    }

    void links_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web in capitals") << "HTTPS://A.EXAMPLE/" << true;
        QTest::newRow("http in the query") << "https://x.example/?u=http://y" << true;
        QTest::newRow("mail") << "mailto:a@b.example" << true;
        QTest::newRow("file with http in it") << "file:///etc/passwd?x=http://y" << false;
        QTest::newRow("script") << "javascript:alert('http://')" << false;
    }

    void links()
    {
        QFETCH(QString, href);
        QFETCH(bool, opened);
        RecordingOpener opener;
        show(QStringLiteral("12:C-1"), record(QStringLiteral("Ann"), QStringLiteral("hi")));
        QVERIFY(loaded(w->HTMLChat()));
        // Swaps the chat for a page with one large link, which is easy to hit. Escaping keeps the
        // address inside its double-quoted attribute.
        w->HTMLChat()->LoadPage(
            QStringLiteral("<html><body><a id='t' href=\"") + href.toHtmlEscaped() +
            QStringLiteral("\" style='font-size:40px'>link</a><p id='keep'>kept</p></body></html>"));
        QVERIFY(loaded(w->HTMLChat()));
        w->resize(600, 700);
        // The click needs a window on screen, and the link is measured only after the resize,
        // which could move it.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Gives the centre of the link as [x, y] within the view. A link reaching from 8 to 68
        // across gives x = 38.
        const QVariantList box =
            RunScript(*w->HTMLChat(), QStringLiteral("(function(){var r=document.getElementById('t')"
                                                     ".getBoundingClientRect();return "
                                                     "[r.left+r.width/2,r.top+r.height/2];})()"))
                .toList();
        QCOMPARE(box.size(), 2);
        // WebEngine takes mouse input in an inner widget, which is the view's focus proxy. A click
        // sent to the view itself would not reach the page.
        QWidget *target = w->HTMLChat()->focusProxy() ? w->HTMLChat()->focusProxy() : w->HTMLChat();
        QTest::mouseClick(target, Qt::LeftButton, {},
                          QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
        if (opened) {
            QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), 1, 10000);
            QCOMPARE(QUrl(opener.opened.first()), QUrl(href));
        } else {
            // There is no signal for "nothing was opened", so a fixed wait gives a wrong opening
            // time to show up.
            QTest::qWait(500);
            QVERIFY(opener.opened.isEmpty());
        }
        // The paragraph is still there only if the view stayed on its page, which must hold for
        // opened and refused links alike.
        QCOMPARE(
            RunScript(*w->HTMLChat(), QStringLiteral("document.getElementById('keep') !== null")).toBool(),
            true);
    }

    // Three occurrences, one in capitals: three steps select them, then "Not Found" without stepping.
    void searchStopsAtTheLast()
    {
        show(QStringLiteral("12:C-1"),
             record(QStringLiteral("Ann"), QStringLiteral("apple pie, APPLE tart, apple")));
        QVERIFY(loaded(w->HTMLChat()));
        w->txtSearch()->setText(QStringLiteral("apple"));
        // Return in the box does not search.
        QTest::keyClick(w->txtSearch(), Qt::Key_Return);
        QTest::qWait(200);
        QVERIFY(w->HTMLChat()->page()->selectedText().isEmpty());

        // Counts the searches the engine has finished. Each step below must add exactly one.
        QSignalSpy found(w->HTMLChat()->page(), &QWebEnginePage::findTextFinished);
        // Step 2 uses Find Next and the others the search button, so both have to carry on the
        // same search. The active match counts from 1 and therefore equals the step.
        for (int step = 1; step <= 3; ++step) {
            (step == 2 ? w->btnNext() : w->btnSearch())->click();
            QTRY_COMPARE_WITH_TIMEOUT(found.size(), step, 10000);
            QCOMPARE(found.last().first().value<QWebEngineFindTextResult>().activeMatch(), step);
            QCOMPARE(found.last().first().value<QWebEngineFindTextResult>().numberOfMatches(), 3);
            QVERIFY(!notFound(w));
        }
        // With match 3 of 3 selected, the box must be up as soon as click() returns. Pressing
        // twice shows that the first refusal does not restart the search at the top.
        for (int press = 0; press < 2; ++press) {
            w->btnNext()->click();
            QMessageBox *box = notFound(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Not Found"));
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            box->close();
            QTRY_VERIFY(!notFound(w));
        }
        QTest::qWait(200);
        // Still 3 after the wait, so neither extra press reached the engine, which would have
        // wrapped round to the first match.
        QCOMPARE(found.size(), 3);

        // A text the page does not hold.
        w->txtSearch()->setText(QStringLiteral("pear"));
        // For a new text only the engine can tell that there is no match, so here the box is
        // waited for.
        w->btnSearch()->click();
        QTRY_VERIFY_WITH_TIMEOUT(notFound(w), 10000);
        notFound(w)->close();
    }

    void printMakesAPdf()
    {
        show(QStringLiteral("12:C-1"), record(QStringLiteral("Ann"), QStringLiteral("printed")));
        QVERIFY(loaded(w->HTMLChat()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chat.pdf"));
        // Set up before printing starts, so the signal cannot be missed.
        QSignalSpy finished(w->HTMLChat(), &QWebEngineView::printFinished);
        w->ToolbarPrevChat()->miPrint()->trigger();
        QPrintDialog *dialog = nullptr;
        // The inner brackets hold an assignment: each retry looks again and keeps the dialog once
        // it is there.
        QTRY_VERIFY((dialog = w->HTMLChat()->findChild<QPrintDialog *>()));
        // Output to a PDF file makes the test independent of any installed printer.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        // Accepted as the operator would, without the dialog's widgets overriding the file.
        dialog->done(QDialog::Accepted);
        // Printing runs in the WebEngine process; on a loaded machine it can take most of a minute.
        // The file is complete, and the engine done with the printer, only once the print has ended.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 90000);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(QFileInfo(file).size() > 0);
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with these four bytes, so this tells a real document from a file that
        // merely is not empty.
        QCOMPARE(pdf.read(4), QByteArray("%PDF"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowPreviousChat)
#include "test_windowpreviouschat.moc"
