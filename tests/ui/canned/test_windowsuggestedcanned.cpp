// The suggested-responses window on its own, beside a stand-in chat window: where it opens, what a
// response becomes in the chat input, and what the links of its two real pages do.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineScript>

#include "core/debugnotes.h"
#include "core/stopwords.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "support/chatfixtures.h"
#include "support/pagescript.h"
#include "support/recordingopener.h"
#include "support/testmain.h"
#include "ui/canned/windownewcanned.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/common/htmlview.h"

using namespace chatfixtures;

namespace {

const QString LF = QStringLiteral("\n");

// Builds a visitor without a server. An empty line adds nothing to the session, so such a chat
// yields no words of its own and a test has to supply them through the search box.
std::shared_ptr<clsChattingVisitor> chatOf(const QString &name, const QString &domain, const QString &line)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->Name = name;
    chat->Domain = domain;
    if (!line.isEmpty())
        chat->ChatSession.AddLineFromVisitor(line, name);
    return chat;
}

// The view counts its page up once the page itself says so; the engine may still be finishing
// the load then, and a search begun before it ends finds nothing. Both must be done.
bool WaitLoaded(HtmlView &view, const QString &mark)
{
    // Polls the condition for up to a minute. The mark should be text near the end of the page or
    // unique to it, since its presence in the body is what counts as loaded.
    return pagescript::WaitRunning(
        [&] {
            // The cheap flags come first, so the script runs only after both report the load
            // finished. The body check then rules out a view that is idle because it has not been
            // filled yet.
            return !view.IsLoading() && !view.page()->isLoading() &&
                   RunScript(view, QStringLiteral("document.body ? document.body.innerHTML : ''"))
                       .toString()
                       .contains(mark);
        },
        60000);
}

} // namespace

// Each test, and each data row, gets new globals, a new chat window and a new input from init().
// The suggestions window is a single instance reached through statics, so cleanup() has to see it
// gone before the next test opens one.
class TestWindowSuggestedCanned : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> chatWindow;
    // Owned by chatWindow as its child widget, so it dangles from cleanup() until the next init()
    // and must not be deleted by hand.
    QPlainTextEdit *input = nullptr;

    // Returns the one instance: a second call while the window is open gives the same window, and
    // a call after it has closed gives a fresh one.
    WindowSuggestedCanned &OpenBeside()
    {
        WindowSuggestedCanned &w = WindowSuggestedCanned::Open(chatWindow.get(), input);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows are closed after every test; without this, closing the last one would end the
        // application in the middle of the run.
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::LoadStopWords();
    }

    void init()
    {
        // Comes first because the lines below write into the globals it creates. The details set
        // here are the values that the insertion rows expect in place of the tokens.
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        auto &g = *modGlobals::Globals;
        g.MyName = QStringLiteral("Eve");
        g.MyDepartment = QStringLiteral("Sales");
        g.MyTitle = QStringLiteral("Lead");
        g.MyEmail = QStringLiteral("eve@shop.example");
        g.MyPhone = QStringLiteral("555");
        // The greeting holds tokens itself, so the %GREETING% row can show that they are expanded
        // too and not left as typed.
        g.Greeting = QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?");
        g.MyCannedResponses = std::make_shared<clsChatCannedResponses>();
        // Starts from an empty list, so a test that needs responses sets its own before it calls
        // Fill().
        modGlobals::CannedResponses = cannedResponses({});
        chatWindow = std::make_unique<QWidget>();
        chatWindow->setGeometry(10, 60, 200, 400);
        input = new QPlainTextEdit(chatWindow.get());
        chatWindow->show();
        // The placement test compares real geometry, which is settled only once the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(chatWindow.get()));
    }

    void cleanup()
    {
        if (WindowSuggestedCanned *w = WindowSuggestedCanned::Existing())
            w->close();
        if (WindowNewCanned *n = WindowNewCanned::Existing())
            n->close();
        // Waits until the instance is really gone. Otherwise the next test's Open() could hand
        // back this window, still tied to the old input. The chat window goes last because the
        // suggestions window was given pointers to it and to its child.
        QTRY_VERIFY(!WindowSuggestedCanned::Existing());
        chatWindow.reset();
    }

    void placement_data()
    {
        // The window is 362 wide and wants to start 5 past the chat's right edge. With an edge at
        // 700, 705 + 362 passes 800, so left becomes 800 - 362 = 438. With 433, 438 + 362 is
        // exactly 800 and nothing moves. On a screen of 300 the same subtraction gives -62, and
        // left is held at 0.
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("rightEdge");
        QTest::addColumn<int>("left");
        QTest::newRow("sticks out: pushed back") << 800 << 700 << 438;
        QTest::newRow("just fits") << 800 << 433 << 438;
        QTest::newRow("room to spare") << 800 << 100 << 105;
        QTest::newRow("screen narrower than the window") << 300 << 100 << 0;
    }
    void placement()
    {
        QFETCH(int, screen);
        QFETCH(int, rightEdge);
        QFETCH(int, left);
        // The left side is worked back from the right edge, so a row only has to name the edge.
        // Top and height pass through to the result unchanged.
        const QRect chat(rightEdge - 300, 70, 300, 480);
        QCOMPARE(WindowSuggestedCanned::Placement(chat, screen), QRect(left, 70, 362, 480));
    }

    void opensBesideTheChatWindow()
    {
        WindowSuggestedCanned &w = OpenBeside();
        QCOMPARE(w.windowTitle(), QStringLiteral("Suggested Responses"));
        QCOMPARE(w.geometry().top(), chatWindow->geometry().top());
        QCOMPARE(w.geometry().height(), chatWindow->geometry().height());
        // QRect::right() is left + width - 1, so the 1 gives the true edge and the 5 is the gap:
        // 10 + 200 + 5 = 215 for the window set up in init().
        QCOMPARE(w.geometry().left(), chatWindow->geometry().right() + 1 + 5);
        QCOMPARE(w.width(), 362);
        QCOMPARE(w.minimumSize(), QSize(250, 300));
        QVERIFY(!w.FocusTimer().isActive());
        // Single instance.
        QCOMPARE(&OpenBeside(), &w);
        // The search row and the keywords keep their height; the responses take the rest.
        w.resize(500, 700);
        // Retried because the layout follows the resize only as events are handled. Once the width
        // is right, the plain comparisons below can rely on the same pass.
        QTRY_COMPARE(w.Responses()->width(), w.Content()->width() - 22);
        QCOMPARE(w.Keywords()->height(), 86);
        QCOMPARE(w.txtSearch()->height(), 22);
        QCOMPARE(w.Responses()->height(), w.Content()->height() - 155);
        QCOMPARE(w.btnSearch()->x(), w.Content()->width() - 72);
    }

    void insertion_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("withSite");
        QTest::addColumn<QString>("expected");
        // Tokens match in any case, so %name% becomes Ann. %SITENAME% stays as written because no
        // site is known for the domain, and three line feeds shrink to one.
        QTest::newRow("name, entity, no site, three LF")
            << "Hi %name%,&amp; welcome to %SITENAME%" + LF + LF + LF + "Bye" << false
            << "Hi Ann,& welcome to %SITENAME%" + LF + "Bye";
        QTest::newRow("site name with a site")
            << "Welcome to %SiteName% (%DOMAIN%)" << true << "Welcome to Blue Shop (shop.example)";
        // Runs of line feeds shrink but do not all end as one: four give one, while five give two.
        // A change to the collapsing has to keep both counts.
        QTest::newRow("four LF: one") << "a" + QString(4, '\n') + "b" << false << "a\nb";
        QTest::newRow("five LF: two") << "a" + QString(5, '\n') + "b" << false << "a\n\nb";
        QTest::newRow("greeting and what it holds")
            << "%GREETING%" << false << "Hello Ann. My name is Eve how can I help you?";
        QTest::newRow("operator's details") << "%MYNAME% %MYDEPT% %MYTITLE% %MYEMAIL% %MYPHONE%" << false
                                            << "Eve Sales Lead eve@shop.example 555";
        QTest::newRow("blanks only") << "  \n \t " << false << "";
        // The no-break space counts as white space, so trimming after decoding would drop it; the
        // row expects it to survive. The named, decimal and hexadecimal forms all give é, and an
        // unknown name stays as text.
        QTest::newRow("references decoded after the trim")
            << "&nbsp;&eacute;&#233;&#xE9;&bogus;" << false
            << QString(QChar(0xA0)) + QString::fromUtf8("ééé&bogus;");
    }
    void insertion()
    {
        QFETCH(QString, response);
        QFETCH(bool, withSite);
        QFETCH(QString, expected);
        // Must run before InsertionText, which looks for the site name under the chat's domain;
        // shop.example is the domain chatOf is given below.
        if (withSite)
            addSite("1", "Blue Shop", "shop.example");
        const auto chat = chatOf(QStringLiteral("Ann"), QStringLiteral("shop.example"), QString());
        // The entry has the form used in the response list, with a prefix up to the tab. No
        // expected text contains that prefix, so it has to be cut off. T0 is the clock passed in,
        // which keeps the result independent of the real time.
        QCOMPARE(WindowSuggestedCanned::InsertionText("0:S\t" + response, *chat, T0), expected);
    }

    void dateAndTimeAtAFixedClock()
    {
        const auto chat = chatOf(QStringLiteral("Ann"), QStringLiteral("shop.example"), QString());
        const QLocale locale = QLocale::system();
        // The expectation is built from the system locale's short formats, so the test holds on a
        // machine with any regional settings.
        QCOMPARE(WindowSuggestedCanned::InsertionText(QStringLiteral("0:S\t%DATE% %time%"), *chat, T0),
                 locale.toString(T0.date(), QLocale::ShortFormat) + ' ' +
                     locale.toString(T0.time(), QLocale::ShortFormat));
    }

    void nilChatAndSearchText()
    {
        modGlobals::CannedResponses =
            cannedResponses({"Billing|We refund orders.", "Shipping|Delivery is free."});
        WindowSuggestedCanned &w = OpenBeside();
        // With no chat set, Fill() must leave both lists empty and load neither view, which is why
        // the two addresses are still empty.
        w.Fill();
        QVERIFY(w.Suggestions().ResponseList.isEmpty());
        QVERIFY(w.Suggestions().ChatKeywords.isEmpty());
        QCOMPARE(w.Keywords()->url(), QUrl());
        QCOMPARE(w.Responses()->url(), QUrl());

        w.SetThisChat(
            chatOf(QStringLiteral("Ann"), QStringLiteral("shop.example"), QStringLiteral("delivery")));
        w.txtSearch()->setText(QStringLiteral("refund orders"));
        w.btnSearch()->click();
        // Text in the search box replaces the visitor's own words: "delivery" from the chat is
        // absent here. Once the box is cleared, the chat's words are used again, and the keyword
        // is then expected as "Delivery" although the visitor typed it in lower case.
        QCOMPARE(w.Suggestions().ChatKeywords, (QStringList{"refund", "orders"}));
        // The matching response is looked for at the end of the list, so this also pins the order
        // in which suggestions are shown.
        QVERIFY(w.Suggestions().ResponseList.last().endsWith(QStringLiteral("We refund orders.")));
        w.txtSearch()->clear();
        w.btnSearch()->click();
        QCOMPARE(w.Suggestions().ChatKeywords, QStringList{QStringLiteral("Delivery")});
        QVERIFY(w.Suggestions().ResponseList.last().endsWith(QStringLiteral("Delivery is free.")));
    }

    void responseLinksInARealPage()
    {
        // If the image's handler ran, it would replace the whole body, and the wait for "Fourth"
        // below would time out; the title is a second trace of it.
        modGlobals::CannedResponses = cannedResponses({
            "A|First %NAME%",
            "B|Second",
            "C|Third <a href='http://example.com/'>elsewhere</a>",
            "D|Fourth <img src=x onerror=\"document.title='ran';document.body.innerHTML='gone'\">",
        });
        WindowSuggestedCanned &w = OpenBeside();
        w.SetThisChat(chatOf(QStringLiteral("Ann"), QStringLiteral("shop.example"), QStringLiteral("hello")));
        w.Fill();
        QCOMPARE(w.Suggestions().ResponseList.size(), 4);
        QVERIFY(WaitLoaded(*w.Responses(), QStringLiteral("Fourth")));
        // The response's own markup ran nothing.
        QVERIFY(RunScript(*w.Responses(), QStringLiteral("document.title")).toString() !=
                QStringLiteral("ran"));

        // Links carry a position in ResponseList, which need not follow the order above, so the
        // positions are looked up. The pattern has to match the entire entry, hence the ".*" at
        // both ends.
        const int third = int(w.Suggestions().ResponseList.indexOf(QRegularExpression(".*\\tThird.*")));
        const int first = int(w.Suggestions().ResponseList.indexOf(QRegularExpression(".*\\tFirst.*")));
        input->setPlainText(QStringLiteral("typed"));
        // A link inside a response is no response link.
        QVERIFY(ClickLink(*w.Responses(), QStringLiteral("http://example.com/")));
        // There is no signal for something not happening, so the test allows time for a late
        // navigation before it checks that the input is untouched.
        QTest::qWait(500);
        QCOMPARE(input->toPlainText(), QStringLiteral("typed"));

        QVERIFY(ClickLink(*w.Responses(), QStringLiteral("http://resp%1").arg(first)));
        QTRY_COMPARE_WITH_TIMEOUT(input->toPlainText(), QStringLiteral("First Ann"), 10000);
        // The caret belongs at the end, so the operator can go on typing after the inserted text.
        QCOMPARE(input->textCursor().position(), input->toPlainText().size());
        // The focus is handed over by a timer after the click: it must be running now, stop within
        // two seconds, and leave the input with the focus.
        QVERIFY(w.FocusTimer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!w.FocusTimer().isActive(), 2000);
        QTRY_VERIFY(input->hasFocus());

        // Links in the address form a navigation gives them, and indexes that name no entry.
        QVERIFY(w.Responses_CancelLoad(QStringLiteral("http://resp%1/").arg(third)));
        QCOMPARE(input->toPlainText(), QStringLiteral("Third <a href='http://example.com/'>elsewhere</a>"));
        input->setPlainText(QStringLiteral("typed"));
        // Past the end, not a number, and no number at all: each is still cancelled, so the view
        // never leaves its page, but nothing is inserted. The first also leaves a note with the
        // index and the list size.
        QVERIFY(w.Responses_CancelLoad(QStringLiteral("http://resp99")));
        QVERIFY(w.Responses_CancelLoad(QStringLiteral("http://resp1x")));
        QVERIFY(w.Responses_CancelLoad(QStringLiteral("http://resp")));
        QCOMPARE(input->toPlainText(), QStringLiteral("typed"));
        QVERIFY(DebugNotes::Recent().join('\n').contains(QStringLiteral("link to response 99 of 4")));
        // This address is not taken over, so the view is free to load it.
        QVERIFY(!w.Responses_CancelLoad(QStringLiteral("about:blank")));
    }

    void chipsInARealPage()
    {
        modGlobals::CannedResponses = cannedResponses({
            "A|Refund one. Mail john@example.com about $100.",
            "B|Refund two for Café guests",
            "C|Refund three",
        });
        WindowSuggestedCanned &w = OpenBeside();
        w.SetThisChat(chatOf(QStringLiteral("Ann"), QStringLiteral("shop.example"), QString()));
        // These words contain characters that an address treats specially: "@" splits off a user
        // name and "é" may be escaped. The chip must still give back the exact word.
        w.txtSearch()->setText(QString::fromUtf8("Refund john@example.com $100 Café"));
        w.Fill();
        QVERIFY(WaitLoaded(*w.Keywords(), QStringLiteral("kw://")));
        QVERIFY(WaitLoaded(*w.Responses(), QStringLiteral("Refund three")));

        for (const QString &word : {QStringLiteral("john@example.com"), QStringLiteral("$100"),
                                    QString::fromUtf8("Café"), QStringLiteral("Refund")}) {
            // The search finishes some time after the click, so the counter is read first and its
            // rise shows that a new result is in, not the one from the previous word.
            const int before = w.LastFound().searches;
            QVERIFY2(ClickLink(*w.Keywords(), QStringLiteral("kw://") + word), qPrintable(word));
            QTRY_VERIFY_WITH_TIMEOUT(w.LastFound().searches > before, 10000);
            QCOMPARE(w.LastFound().word, word);
            QVERIFY2(w.LastFound().count >= 1, qPrintable(word));
        }
        // "Refund" is in all three: on a fresh page the chip steps through them from the top and
        // stays on the last.
        QSignalSpy loaded(w.Responses(), &HtmlView::PageLoaded);
        w.Fill();
        QVERIFY(loaded.wait(60000));
        QVERIFY(WaitLoaded(*w.Responses(), QStringLiteral("Refund three")));
        QVERIFY(WaitLoaded(*w.Keywords(), QStringLiteral("kw://Refund")));
        // A refill forgets the last search, which is what makes the first click below start at
        // match 1 and not continue from before.
        QVERIFY(w.LastFound().word.isEmpty());
        for (const int expected : {1, 2, 3, 3, 3}) {
            const int before = w.LastFound().searches;
            QVERIFY(ClickLink(*w.Keywords(), QStringLiteral("kw://Refund")));
            // Clicks one to three each search and move to matches 1, 2 and 3. From the fourth on,
            // the last match is already active and no search is made, so waiting for the counter
            // would time out; the test checks instead that it stands still.
            if (expected > 1 && w.LastFound().active == 3) {
                QTest::qWait(300);
                QCOMPARE(w.LastFound().searches, before);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(w.LastFound().searches > before, 10000);
            }
            QCOMPARE(w.LastFound().active, expected);
            QCOMPARE(w.LastFound().count, 3);
        }
    }

    void chipAddresses()
    {
        // Collects the addresses that would otherwise go to the desktop's browser, in the order
        // they are opened.
        RecordingOpener opener;
        WindowSuggestedCanned &w = OpenBeside();
        const auto searchesBefore = w.LastFound().searches;
        QVERIFY(w.Keywords_CancelLoad(QStringLiteral("kw://x")));
        QVERIFY(w.Keywords_CancelLoad(QStringLiteral("kw://")));
        QVERIFY(w.Keywords_CancelLoad(QStringLiteral("kw://http://a.example")));
        QVERIFY(w.Keywords_CancelLoad(QStringLiteral("file:///x?http://y")));
        QVERIFY(w.Keywords_CancelLoad(QStringLiteral("javascript:alert('http://z')")));
        QVERIFY(w.Keywords_CancelLoad(QStringLiteral("https://b.example/p")));
        QVERIFY(!w.Keywords_CancelLoad(QStringLiteral("about:blank")));
        QCOMPARE(opener.opened, (QStringList{"http://a.example", "https://b.example/p"}));
        // Gives a search started by mistake the time to show up in the counter.
        QTest::qWait(100);
        QCOMPARE(w.LastFound().searches, searchesBefore);
        QVERIFY(w.LastFound().word.isEmpty());
    }

    void addNewAndClosing()
    {
        WindowSuggestedCanned &w = OpenBeside();
        input->setPlainText(QStringLiteral("Our hours are 9 to 5."));
        w.miAdd()->trigger();
        WindowNewCanned *added = WindowNewCanned::Existing();
        QVERIFY(added);
        // The new-response window is a child of the suggestions window, so closing the latter
        // below takes it along.
        QCOMPARE(added->parentWidget(), &w);
        QCOMPARE(added->txtResponse()->toPlainText(), QStringLiteral("Our hours are 9 to 5."));
        added->txtSubject()->setEditText(QStringLiteral("Hours"));
        input->setPlainText(QStringLiteral("Open on Sundays."));
        w.miAdd()->trigger();
        // A second trigger reuses the open window: the response text is replaced with the current
        // input, while the subject already typed is kept.
        QCOMPARE(WindowNewCanned::Existing(), added);
        QCOMPARE(added->txtSubject()->currentText(), QStringLiteral("Hours"));
        QCOMPARE(added->txtResponse()->toPlainText(), QStringLiteral("Open on Sundays."));

        w.close();
        QTRY_VERIFY(!WindowNewCanned::Existing());
        QTRY_VERIFY(!WindowSuggestedCanned::Existing());
        // Every opening is a fresh window placed beside the chat window again.
        chatWindow->move(10, 20);
        WindowSuggestedCanned &again = OpenBeside();
        QCOMPARE(again.geometry().top(), chatWindow->geometry().top());
        // The chat belongs to the window instance and is not carried over; after reopening,
        // SetThisChat has to be called again.
        QVERIFY(again.ThisChat() == nullptr);
    }
};

// Supplies the program's main function. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file and not in a header.
BRELVO_WIDGET_TEST_MAIN(TestWindowSuggestedCanned)
#include "test_windowsuggestedcanned.moc"
