/*
 * Checks how SuggestedResponses ranks canned responses for a chat and shows them as HTML pages.
 * Fill() takes its keywords from typed words or, when there are none, from the chat and its site;
 * the responses are then scored against them, and the two page methods render the result. Score()
 * can also be called directly, without a chat. A list entry reads "score:subject", a tab, then the
 * text, in rising order of score. Sites and responses are set through shared globals, so init()
 * prepares these before each test.
 */
#include "core/stopwords.h"
#include "model/chatcannedresponses.h"
#include "model/suggestions.h"
#include "support/chatfixtures.h"
#include "support/testmain.h"

using namespace chatfixtures;

namespace {

// The chat of the shop scenario: a visitor who asked about delivery, an order and a refund on the
// site "Blue Shop" (shop.example).
std::shared_ptr<clsChattingVisitor> shopChat()
{
    // The domain is the same as the chat's below; that match is what brings the site's domain and
    // name into the keywords.
    addSite("1", "Blue Shop", "shop.example");
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->Name = "Vic";
    chat->Domain = "shop.example";
    chat->ChatSession.AddLineFromVisitor("delivery order refund", "Vic");
    return chat;
}

// Fills the shared collection and the user's own one, both of which Fill() scores. Each string is
// "subject|text".
void useShopResponses()
{
    modGlobals::CannedResponses =
        cannedResponses({"Billing|We can refund your order today.", "Billing|Refunds take 5 days.",
                         "Shipping|Delivery is free at Blue Shop.", "Shipping|Thank you!"});
    modGlobals::Globals->MyCannedResponses = cannedResponses({"Mine|See shop.example/help for your order"});
}

// Keeps the part before the tab, "score:subject", for tests where the response text does not
// matter.
QStringList heads(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries)
        out << e.section('\t', 0, 0);
    return out;
}

} // namespace

class TestSuggestions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { modGlobals::LoadStopWords(); }
    void init()
    {
        modGlobals::CreateObjects();
        // The user's own collection starts out empty, so tests that set only the shared one see no
        // other entries.
        modGlobals::Globals->MyCannedResponses = std::make_shared<clsChatCannedResponses>();
    }

    void chatKeywordsWithSite()
    {
        const auto chat = shopChat();
        useShopResponses();
        SuggestedResponses s;
        QVERIFY(s.Fill(chat.get(), QString()));
        // Words from the chat come first, then the site's domain and its name.
        QCOMPARE(s.ChatKeywords, (QStringList{"Delivery", "Order", "Refund", "shop.example", "Blue Shop"}));
        // The domain is not flagged although "shop.example/help" contains it: the slash after it
        // does not end the word, while the full stop after "Blue Shop" does.
        QCOMPARE(s.ChatKeywordsCanned, (QList<bool>{true, true, true, false, true}));
        // "Refunds" does not count as "Refund", hence the 0. The delivery text scores 2, for
        // "Delivery" and "Blue Shop".
        QCOMPARE(s.ResponseList, (QStringList{"0:Billing\tRefunds take 5 days.", "0:Shipping\tThank you!",
                                              "1:Mine\tSee shop.example/help for your order",
                                              "2:Billing\tWe can refund your order today.",
                                              "2:Shipping\tDelivery is free at Blue Shop."}));
    }

    void goldenPages()
    {
        const auto chat = shopChat();
        useShopResponses();
        SuggestedResponses s;
        s.Fill(chat.get(), QString());
        const QString keywordsPage = s.KeywordsPage();
        const QString responsesPage = s.ResponsesPage();
        // A carriage return is looked for separately, so that a line-ending slip shows up as such
        // and not as a long page difference.
        QVERIFY(!keywordsPage.contains('\r') && !responsesPage.contains('\r'));
        QCOMPARE(keywordsPage, golden("suggestions-keywords.html"));
        QCOMPARE(responsesPage, golden("suggestions-responses.html"));
    }

    void searchWords_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("responses"); // "subject|response"
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QStringList>("heads"); // entry heads in list order

        // The search splits at each single blank, giving "help", "" and "help". A repeated word
        // scores again, so "We help." gets 2, while "Helpful" gets nothing.
        QTest::newRow("two blanks: an empty word that never scores")
            << "help  help" << QStringList{"S|Can I help?", "S|Helpful tips are here", "S|We help."}
            << QStringList{"help", "", "help"} << QList<bool>{true, false, true}
            << QStringList{"0:S", "2:S", "2:S"};
        QTest::newRow("blanks only: all words empty")
            << "  " << QStringList{"S|a b"} << QStringList{"", "", ""} << QList<bool>{false, false, false}
            << QStringList{"0:S"};
        // Flags are looked up in the whole entry, score included: "0" matches the head "0:General"
        // although the response itself scores 0.
        QTest::newRow("the word 0 is found in a head")
            << "0" << QStringList{"General|No match here"} << QStringList{"0"} << QList<bool>{true}
            << QStringList{"0:General"};
        // The subject sets the flag but adds nothing to the score, which comes from the text
        // alone.
        QTest::newRow("a word found only in a subject is flagged")
            << "billing" << QStringList{"Billing help|Ask us"} << QStringList{"billing"} << QList<bool>{true}
            << QStringList{"0:Billing help"};
        // The words x, y and z occur 10, 2 and 1 times, and each occurrence adds a point. Sorted
        // as text, "10:A" would come before "2:B".
        QTest::newRow("scores sort as numbers")
            << "x x x x x x x x x x y y z" << QStringList{"A|x", "B|y", "C|z", "D|none"}
            << QStringList{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "y", "y", "z"}
            << QList<bool>(13, true) << QStringList{"0:D", "1:C", "2:B", "10:A"};
        // "prefund" ends in the word and scores; "refunds" and "refundX" go on after it and do
        // not. In "nonrefundable refund" the first hit fails, so the search has to go on to the
        // second.
        QTest::newRow("whole words: the end of the word decides, the start does not")
            << "refund"
            << QStringList{"a|Refund.", "b|refunds", "c|refundX", "d|nonrefundable refund", "e|prefund"}
            << QStringList{"refund"} << QList<bool>{true} << QStringList{"0:b", "0:c", "1:a", "1:d", "1:e"};
        // Upper case sorts before lower case, so "Z" precedes "a". The heads cannot show the order
        // among the three "a" entries; codePointOrderOfEqualScores() checks that.
        QTest::newRow("equal scores by subject, then text by code point")
            << "q" << QStringList{"b|q z", "a|q", "Z|q", "a|q \U0001F600", "a|q \uFF21"} << QStringList{"q"}
            << QList<bool>{true} << QStringList{"1:Z", "1:a", "1:a", "1:a", "1:b"};
        QTest::newRow("no responses")
            << "refund" << QStringList{} << QStringList{"refund"} << QList<bool>{false} << QStringList{};
    }
    void searchWords()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, responses);
        const auto chat = shopChat();
        modGlobals::CannedResponses = cannedResponses(responses);
        SuggestedResponses s;
        // Whatever an earlier fill left must not survive.
        s.ChatKeywordsCanned = {true, true, true, true};
        s.ResponseList = {"9:old\tstale"};
        QVERIFY(s.Fill(chat.get(), search));
        QTEST(s.ChatKeywords, "keywords");
        QTEST(s.ChatKeywordsCanned, "flags");
        QTEST(heads(s.ResponseList), "heads");
    }

    void codePointOrderOfEqualScores()
    {
        SuggestedResponses s;
        // The last argument is the second collection; null leaves it out.
        s.Score({"q"}, cannedResponses({"a|q \U0001F600", "a|q \uFF21", "a|q z"}).get(), nullptr);
        // U+FF21 is below U+1F600 though its UTF-16 unit is above the surrogate.
        QCOMPARE(s.ResponseList,
                 (QStringList{"1:a\tq z", QString("1:a\tq \uFF21"), QString("1:a\tq \U0001F600")}));
    }

    void siteWords_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<QString>("chatDomain");
        QTest::addColumn<QStringList>("expected");

        // Domains compare without regard to case, both when finding the site and when checking for
        // a repeat, so only the site name is added.
        QTest::newRow("domain in other case already there")
            << "WWW.SHOP.EXAMPLE"
            << "Blue Shop"
            << "www.shop.example" << QStringList{"Refund", "www.shop.example", "Blue Shop"};
        QTest::newRow("blank site name not added")
            << "blue.example"
            << "  "
            << "blue.example" << QStringList{"Refund", "www.shop.example", "blue.example"};
        // The chat's domain belongs to no known site, so not even that domain becomes a keyword.
        QTest::newRow("no site: nothing added")
            << "blue.example"
            << "Blue Shop"
            << "other.example" << QStringList{"Refund", "www.shop.example"};
    }
    void siteWords()
    {
        QFETCH(QString, domain);
        QFETCH(QString, siteName);
        QFETCH(QString, chatDomain);
        addSite("1", siteName, domain);
        clsChattingVisitor chat;
        chat.Domain = chatDomain;
        chat.ChatSession.AddLineFromVisitor("refund www.shop.example", "Vic");
        QTEST(SuggestedResponses::KeywordsFor(chat, QString()), "expected");
        // Typed words are taken alone.
        QCOMPARE(SuggestedResponses::KeywordsFor(chat, "help"), QStringList{"help"});
    }

    void noChatChangesNothing()
    {
        const auto chat = shopChat();
        useShopResponses();
        SuggestedResponses s;
        s.Fill(chat.get(), QString());
        const QStringList keywords = s.ChatKeywords;
        const QStringList list = s.ResponseList;
        // Without a chat Fill() returns false even when words are typed, and the earlier result
        // stays.
        QVERIFY(!s.Fill(nullptr, "anything"));
        QCOMPARE(s.ChatKeywords, keywords);
        QCOMPARE(s.ResponseList, list);
    }

    void chatWithoutKeywords()
    {
        clsChattingVisitor chat;
        modGlobals::CannedResponses = cannedResponses({"S|hello"});
        SuggestedResponses s;
        // No keywords is not a failure: Fill() still returns true and lists each response with
        // score 0.
        QVERIFY(s.Fill(&chat, QString()));
        QVERIFY(s.ChatKeywords.isEmpty());
        QCOMPARE(s.ResponseList, QStringList{"0:S\thello"});
    }

    void sameResponseInBothCollections()
    {
        modGlobals::CannedResponses = cannedResponses({"S|hello there"});
        modGlobals::Globals->MyCannedResponses = cannedResponses({"Own|hello there"});
        clsChattingVisitor chat;
        SuggestedResponses s;
        s.Fill(&chat, "hello");
        // The text is listed once for each collection, and "Own" comes first by subject, as the
        // scores are equal.
        QCOMPARE(s.ResponseList, (QStringList{"1:Own\thello there", "1:S\thello there"}));
    }

    void pagesEscapeKeywordsAndSubjects()
    {
        SuggestedResponses s;
        // The first keyword occurs only in a subject, the second only in a text and the third in
        // neither, so just the first two become links.
        s.Score({HOSTILE, "a'b@c.de", "plain<b>"},
                cannedResponses({HOSTILE + ".|Nothing <i>here</i>", "Mail|write to a'b@c.de"}).get(),
                nullptr);
        QCOMPARE(s.ChatKeywordsCanned, (QList<bool>{true, true, false}));

        const QString keywords = s.KeywordsPage();
        QVERIFY(!keywords.contains(HOSTILE));
        QVERIFY(keywords.contains("<div class='kw'><a href='kw://" + HOSTILE_ESCAPED + "'>" +
                                  HOSTILE_ESCAPED + "</a></div>\n"));
        QVERIFY(keywords.contains("<div class='kw'><a href='kw://a&#39;b@c.de'>a&#39;b@c.de</a></div>\n"));
        QVERIFY(keywords.contains("<div class='kw'>plain&lt;b&gt;</div>\n"));

        const QString responses = s.ResponsesPage();
        QVERIFY(!responses.contains(HOSTILE));
        QVERIFY(responses.contains("<div class='subject'>0:" + HOSTILE_ESCAPED + ".:</div>"));
        // Response texts are the service's HTML and are shown as such.
        QVERIFY(responses.contains("'>Nothing <i>here</i></a>"));
        // The scores are 0 and 1, so this entry is at index 1 of the list, which is the number in
        // its link.
        QVERIFY(responses.contains("<div class='response'><div class='subject'>1:Mail:</div>\n"
                                   "<a href='http://resp1'>write to a'b@c.de</a>\n</div>\n"));
    }

    void emptyPages()
    {
        SuggestedResponses s;
        const QString end = "<div class='container'></div></body>";
        QVERIFY(s.KeywordsPage().endsWith(end));
        QVERIFY(s.ResponsesPage().endsWith(end));
        QVERIFY(!s.ResponsesPage().contains("href"));
    }

    void responseLinksIndexTheList()
    {
        QStringList items;
        // Zero-padded subjects, S00 to S12, make text order agree with number order, so entry i
        // keeps index i when all scores are 0.
        for (int i = 0; i < 13; ++i)
            items << QStringLiteral("S%1|r").arg(i, 2, 10, QLatin1Char('0'));
        SuggestedResponses s;
        s.Score({"q"}, cannedResponses(items).get(), nullptr);
        const QString page = s.ResponsesPage();
        const qsizetype top = page.indexOf("http://resp12'");
        QVERIFY(top > 0);
        QVERIFY(page.indexOf("http://resp0'") > top);
        QCOMPARE(page.count("http://resp"), 13);
    }
};

BRELVO_TEST_MAIN(TestSuggestions)
#include "test_suggestions.moc"
