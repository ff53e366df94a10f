/*
 * Checks the sheet that pushes a web page to a chat visitor: how typed text becomes an address,
 * which command goes out, what is remembered, and what happens when nothing could be written. The
 * tests that use the sheet open it through Open(), type into its combo box and click OK. Open()
 * puts lambdas in place of the session and the chat display, so results land in sent, messages and
 * newLines. Whether a push succeeds depends on ServerConnected and m_writes, which a test sets
 * before it clicks. Results are also read from the chat's own line list and from LinksSent in the
 * globals that init() creates anew.
 */
#include <QComboBox>
#include <QPushButton>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "support/chatfixtures.h"
#include "support/testmain.h"
#include "ui/dialogs/windowpushpage.h"

using namespace chatfixtures;

class TestWindowPushPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> parent;
    QStringList sent;
    QStringList messages;
    int newLines = 0;
    bool m_writes = true;

    // The two connection numbers differ so that a command shows which one it used. The default
    // domain belongs to the site added in init(); passing another one gives a chat without a site.
    std::shared_ptr<clsChattingVisitor> Chat(const QString &domain = "shop.example")
    {
        auto chat = std::make_shared<clsChattingVisitor>();
        chat->Connection = 1234;
        chat->TalkingToConnection = 56;
        chat->Domain = domain;
        return chat;
    }

    // The callbacks capture this test object and write into its fields. SetShowMessage() comes
    // after ShowWithin(), so only messages raised once the sheet is up are recorded.
    WindowPushPage *Open(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        WindowPushPage::Neighbours n;
        n.send = [this](const QString &c) {
            if (m_writes)
                sent << c;
            return m_writes;
        };
        n.showNewLine = [this] { ++newLines; };
        WindowPushPage *w = WindowPushPage::ShowWithin(parent.get(), chat, n);
        w->SetShowMessage([this](const QString &m) { messages << m; });
        return w;
    }

    static QStringList Rows(const QComboBox *box)
    {
        QStringList rows;
        for (int i = 0; i < box->count(); ++i)
            rows << box->itemText(i);
        return rows;
    }

private Q_SLOTS:
    // Qt Test runs this before each data row too, so the recorders must be reset here or one row's
    // results would leak into the next. CreateObjects() has to come first: the following lines
    // write through the globals it makes.
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->ServerConnected = true;
        modGlobals::Globals->MyName = "Olga";
        addSite("1", "Blue Shop", "shop.example");
        parent = std::make_unique<QWidget>();
        parent->show();
        sent.clear();
        messages.clear();
        newLines = 0;
        m_writes = true;
    }
    void cleanup()
    {
        // The sheet goes while its parent still exists. Deleting a null pointer does nothing, so
        // the tests that never open a sheet can pass through here too.
        delete WindowPushPage::Existing();
        parent.reset();
    }

    void normalise_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("pushed"); // "-" for nothing
        QTest::newRow("empty") << ""
                               << "shop.example"
                               << "-";
        QTest::newRow("WWW.") << "WWW."
                              << "shop.example"
                              << "-";
        QTest::newRow("HTTP://WWW") << "HTTP://WWW"
                                    << "shop.example"
                                    << "-";
        QTest::newRow("absolute") << "http://www.shop.example"
                                  << "shop.example"
                                  << "http://www.shop.example";
        QTest::newRow("www. host") << "WWW.Shop.example/Offer"
                                   << "shop.example"
                                   << "http://WWW.Shop.example/Offer";
        QTest::newRow("https kept") << "HTTPS://pay.example/x"
                                    << "shop.example"
                                    << "HTTPS://pay.example/x";
        QTest::newRow("relative") << "contact.html"
                                  << "shop.example"
                                  << "http://shop.example/contact.html";
        // A domain that brings its own scheme and closing slash gets neither a second time, and
        // its https is kept.
        QTest::newRow("domain with scheme") << "contact.html"
                                            << "https://shop.example/"
                                            << "https://shop.example/contact.html";
        QTest::newRow("leading slash") << "/contact.html"
                                       << "shop.example"
                                       << "http://shop.example//contact.html";
        // A scheme other than http or https does not make the text absolute; it becomes a path
        // under the chat's domain, as the script row below shows as well.
        QTest::newRow("other scheme") << "ftp://files.example/a"
                                      << "shop.example"
                                      << "http://shop.example/ftp://files.example/a";
        QTest::newRow("www without dot") << "www"
                                         << "shop.example"
                                         << "http://shop.example/www";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "shop.example"
                                << "http://shop.example/javascript:alert(1)";
    }
    void normalise()
    {
        QFETCH(QString, typed);
        QFETCH(QString, domain);
        QFETCH(QString, pushed);
        const std::optional<QString> url = WindowPushPage::Normalise(typed, domain);
        QCOMPARE(url.value_or("-"), pushed);
    }

    // The command depends on two flags. An own chat is addressed by Connection (1234), an operator
    // chat by TalkingToConnection (56), and a monitored chat names both, 56 first. The last row
    // fixes the order of the checks: the operator flag is decisive even when the chat is monitored
    // too.
    void commands_data()
    {
        QTest::addColumn<bool>("otherOperator");
        QTest::addColumn<bool>("monitored");
        QTest::addColumn<QString>("command");
        QTest::newRow("own chat") << false << false << "@LINKTO:1234:http://shop.example/a";
        QTest::newRow("operator chat") << true << false << "@LINKTOCLIENT:56:http://shop.example/a";
        QTest::newRow("monitored") << false << true << "@WHISPER:56:1234:http://shop.example/a";
        QTest::newRow("both: operator chat wins") << true << true << "@LINKTOCLIENT:56:http://shop.example/a";
    }
    void commands()
    {
        QFETCH(bool, otherOperator);
        QFETCH(bool, monitored);
        auto chat = Chat();
        chat->ChatSession.IsOtherOperator = otherOperator;
        chat->ChatSession.IsMonitoredByMe = monitored;
        QPointer<WindowPushPage> w = Open(chat);
        w->cmboPage()->setEditText("a");
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        // value(0) gives an empty string when nothing was sent, so that case fails as a plain
        // mismatch instead of reading past the end. The size check then rules out a second
        // command.
        QTEST(sent.value(0), "command");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(chat->ChatSession.List.size(), 1);
        QCOMPARE(chat->ChatSession.List.first().ChatText, QString("Pushed Page: http://shop.example/a"));
        QVERIFY(chat->ChatSession.List.first().Operator);
        QCOMPARE(newLines, 1);
        QCOMPARE(modGlobals::Globals->LinksSent, QString("http://shop.example/a"));
        // A successful push closes the sheet, but its deletion may need the event loop, hence the
        // wait on the QPointer.
        QTRY_VERIFY(!w);
    }

    void unusableTextLeavesItOpen()
    {
        auto chat = Chat();
        WindowPushPage *w = Open(chat);
        w->cmboPage()->setEditText("www.");
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        QVERIFY(sent.isEmpty() && messages.isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(chat->ChatSession.List.isEmpty());
    }

    // LinksSent is one string with bars between the addresses. An address is compared with the
    // stored ones regardless of case and surrounding blanks, and a match leaves the string exactly
    // as it was.
    void remembering_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("first push: no bar") << ""
                                            << "http://shop.example/a"
                                            << "http://shop.example/a";
        QTest::newRow("new address appended") << "http://shop.example/a"
                                              << "b"
                                              << "http://shop.example/a|http://shop.example/b";
        QTest::newRow("case variant not twice") << "http://shop.example/A"
                                                << "HTTP://SHOP.EXAMPLE/a"
                                                << "http://shop.example/A";
        QTest::newRow("blank variant not twice") << " http://shop.example/a |x"
                                                 << "http://shop.example/a"
                                                 << " http://shop.example/a |x";
    }
    void remembering()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        modGlobals::Globals->LinksSent = before;
        auto chat = Chat();
        WindowPushPage *w = Open(chat);
        w->cmboPage()->setEditText(typed);
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        // An address already remembered is still sent; just the remembering is skipped.
        QCOMPARE(sent.size(), 1);
        QTEST(modGlobals::Globals->LinksSent, "after");
    }

    void offeredRows_data()
    {
        QTest::addColumn<QString>("linksSent");
        QTest::addColumn<QString>("chatDomain");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("own site only, empty pieces skipped")
            << "|http://SHOP.example/a||http://other.example/b|http://other.example/?ref=shop.example|"
            << "shop.example"
            << QStringList{"http://SHOP.example/a", "http://other.example/?ref=shop.example"};
        QTest::newRow("no site: the chat's domain") << "http://red.example/a|http://shop.example/b"
                                                    << "red.example" << QStringList{"http://red.example/a"};
    }
    void offeredRows()
    {
        QFETCH(QString, linksSent);
        QFETCH(QString, chatDomain);
        modGlobals::Globals->LinksSent = linksSent;
        WindowPushPage *w = Open(Chat(chatDomain));
        QTEST(Rows(w->cmboPage()), "rows");
        // Rows are offered but none is preselected. The empty text matters, since Normalise()
        // turns it into nothing to push.
        QCOMPARE(w->cmboPage()->currentText(), QString());
    }

    void chatWithoutSiteCompletesWithItsDomain()
    {
        auto chat = Chat("red.example");
        WindowPushPage *w = Open(chat);
        w->cmboPage()->setEditText("offer.html");
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        QCOMPARE(sent, QStringList{"@LINKTO:1234:http://red.example/offer.html"});
    }

    void notWrittenNothingNoted_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("writes");
        QTest::newRow("not connected") << false << true;
        QTest::newRow("the session wrote nothing") << true << false;
    }
    void notWrittenNothingNoted()
    {
        QFETCH(bool, connected);
        QFETCH(bool, writes);
        // Both switches must be set before the click, because init() has just put them back to the
        // succeeding state.
        m_writes = writes;
        modGlobals::Globals->ServerConnected = connected;
        modGlobals::Globals->LinksSent = "http://shop.example/old";
        auto chat = Chat();
        WindowPushPage *w = Open(chat);
        w->cmboPage()->setEditText("new");
        QTest::mouseClick(w->btnOK(), Qt::LeftButton);
        QVERIFY(sent.isEmpty());
        QCOMPARE(messages, QStringList{"Not Connected"});
        QVERIFY(chat->ChatSession.List.isEmpty());
        QCOMPARE(newLines, 0);
        // The address is remembered only after a successful write, so the old list survives
        // untouched.
        QCOMPARE(modGlobals::Globals->LinksSent, QString("http://shop.example/old"));
        QVERIFY(w->isVisible());
    }

    void sheetOnItsParentAndInert()
    {
        WindowPushPage *w = Open(Chat());
        QCOMPARE(w->windowTitle(), QString("Push Page"));
        QCOMPARE(w->windowModality(), Qt::WindowModal);
        QVERIFY(w->btnOK()->isDefault());
        QCOMPARE(w->btnOK()->text(), QString("Send Page"));
        w->cmboPage()->setEditText("typed");
        // Clicking the preview control must have no effect: the sheet stays, the text stays and no
        // command goes out.
        QTest::mouseClick(w->miPreview(), Qt::LeftButton);
        QVERIFY(w->isVisible());
        QCOMPARE(w->cmboPage()->currentText(), QString("typed"));
        QVERIFY(sent.isEmpty());
        // Deactivation and activation keep the typed text.
        parent->activateWindow();
        w->activateWindow();
        QCOMPARE(w->cmboPage()->currentText(), QString("typed"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowPushPage)
#include "test_windowpushpage.moc"
