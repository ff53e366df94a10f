/*
 * Checks the stop word table, the stop word test, the keywords taken from free text and the search
 * term taken from a referring link. The table is global state in modGlobals, filled once before
 * the first test and then read by index in stopWordTable(). The other three tests are driven by
 * rows, each a _data() slot paired with the slot of the same name. Results are compared whole, so
 * the order of keywords and their letter case count too.
 */
#include "core/extensionmethods.h"
#include "core/stopwords.h"
#include "model/modglobals.h"
#include "support/testmain.h"

using namespace ExtensionMethods;

class TestKeywords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before any test slot, so the table is filled even when a single test is
    // run by name.
    void initTestCase() { modGlobals::LoadStopWords(); }

    void stopWordTable()
    {
        // Word counts per initial letter as the table has always had them; 633 in all.
        const QMap<QChar, int> expected{
            {'a', 56}, {'b', 25}, {'c', 31}, {'d', 21}, {'e', 27}, {'f', 23}, {'g', 15}, {'h', 36}, {'i', 22},
            {'j', 1},  {'k', 6},  {'l', 23}, {'m', 30}, {'n', 32}, {'o', 25}, {'p', 17}, {'q', 5},  {'r', 12},
            {'s', 60}, {'t', 71}, {'u', 18}, {'v', 8},  {'w', 55}, {'y', 13}, {'z', 1}};
        // Index i stands for character 96 + i: 1 to 26 are a to z, while 0 (backtick) and 27
        // (brace) are the neighbours on either side and stay empty, as does 24 for x.
        QCOMPARE(modGlobals::StopWordsAlpha.size(), 28);
        int total = 0;
        for (int i = 0; i < 28; ++i) {
            const QString &entry = modGlobals::StopWordsAlpha.at(i);
            const QChar initial(96 + i);
            // Every word carries its own trailing comma, so commas count words; letters missing
            // from the map expect 0.
            QCOMPARE(int(entry.count(u',')), expected.value(initial, 0));
            QVERIFY(entry.isEmpty() || entry.endsWith(u','));
            QCOMPARE(entry, entry.toLower());
            // The final comma leaves an empty last piece, which must be skipped because front()
            // needs a non-empty string.
            for (const QString &word : entry.split(u',', Qt::SkipEmptyParts))
                QCOMPARE(word.front(), initial);
            total += int(entry.count(u','));
        }
        QCOMPARE(total, 633);
        QCOMPARE(modGlobals::StopWordsAlpha[10], QStringLiteral("just,"));

        // Loading again must replace the entries; appending would double every list.
        const auto before = modGlobals::StopWordsAlpha;
        modGlobals::LoadStopWords();
        QVERIFY(modGlobals::StopWordsAlpha == before);
    }

    void stopWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("stop");
        QTest::newRow("first of its list, title case") << "The" << true;
        QTest::newRow("capitals") << "WOULD" << true;
        QTest::newRow("with dash") << "no-one" << true;
        QTest::newRow("last of its list") << "twice" << true;
        QTest::newRow("only word of z") << "zero" << true;
        QTest::newRow("tail of a longer stop word") << "ts" << true;
        QTest::newRow("head of a stop word") << "thank" << true;
        // "thank" is a stop word and contains "hank", so a match inside a word must not count.
        QTest::newRow("part of a stop word only") << "hank" << false;
        QTest::newRow("ordinary word") << "refund" << false;
        QTest::newRow("x has no list") << "xylophone" << false;
        // Initials outside the table: '1' would give index 49 - 96 = -47 and é 233 - 96 = 137,
        // both beyond 0 to 27. Backtick and brace below hit the empty end entries.
        QTest::newRow("digit initial") << "123abc" << false;
        QTest::newRow("dollar initial") << "$5" << false;
        QTest::newRow("non-ASCII initial") << QString::fromUtf8("élan") << false;
        QTest::newRow("backtick initial") << "`any" << false;
        QTest::newRow("brace initial") << "{any" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two stop words") << "the,any" << false;
    }
    void stopWord()
    {
        QFETCH(QString, word);
        QFETCH(bool, stop);
        QCOMPARE(StopWord(word), stop);
    }

    void getKeywords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("sentence") << "Hello, I need a refund for order ABC123 please"
                                  << QStringList{"Refund", "Order", "Abc123"};
        QTest::newRow("empty") << "" << QStringList{};
        // "007" stays although "123" goes, so leading zeros keep a word from counting as a number.
        // "ox" is too short at two characters, "2pm" passes with three.
        QTest::newRow("numbers and short words dropped")
            << "42 -5 -42 123 2.5 ox 007 2pm boxes" << QStringList{"007", "2pm", "Boxes"};
        QTest::newRow("same word once, first spelling")
            << "Laptop LAPTOP laptop battery" << QStringList{"Laptop", "Battery"};
        // The link and the address follow "Late" although they stand earlier in the text. The link
        // is lower-cased, the address keeps its spelling, and neither is also split into words.
        QTest::newRow("links and addresses after the words")
            << "Order 42 at WWW.Shop.example/Cart or mail Ann.Lee@Shop.example today, parcel 1234 late!"
            << QStringList{
                   "Order", "Mail", "Parcel", "Late", "www.shop.example/cart", "Ann.Lee@Shop.example"};
        QTest::newRow("link stops at query characters")
            << "see http://a.example/x?id=7 invoice" << QStringList{"Invoice", "http://a.example/x"};
        QTest::newRow("long link dropped")
            << "https://very-long-host-name.example/path refund" << QStringList{"Refund"};
        // The dollar sign is not a separator, and with it "$40" survives where a bare 40 would be
        // dropped as a number.
        QTest::newRow("punctuation becomes blanks")
            << "price:$40;colour=red[blue]{green}|dark_grey\\\"x\""
            << QStringList{"Price", "$40", "Colour", "Red", "Blue", "Green", "Dark", "Grey"};
        QTest::newRow("too long word") << "abcdefghijklmnopqrstuvwxyz sofa" << QStringList{"Sofa"};
        QTest::newRow("line breaks and tabs split")
            << "desk\r\nlamp\tchair" << QStringList{"Desk", "Lamp", "Chair"};
    }
    void getKeywords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keywords);
        QCOMPARE(GetKeywords(text), keywords);
    }

    void extractKeywords_data()
    {
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("term");
        QTest::newRow("plus as blank, title case") << "http://search.example/?q=blue+shoes&hl=en"
                                                   << "Blue Shoes";
        QTest::newRow("search key, percent blank") << "?hl=en&search=red%20hat"
                                                   << "Red Hat";
        // Only a term of several words gets title case; a single one is lower-cased.
        QTest::newRow("single word stays lower-case") << "?p=SHOES"
                                                      << "shoes";
        // A key matches by its beginning, so qs wins over the exact q because it comes first.
        QTest::newRow("first key beginning with q") << "?qs=abc&q=shoes"
                                                    << "abc";
        QTest::newRow("term key") << "?term=garden+chair"
                                  << "Garden Chair";
        QTest::newRow("keyword key any case") << "?KEYWORD=lamp"
                                              << "lamp";
        QTest::newRow("kw key") << "?a=1&kw=desk"
                                << "desk";
        QTest::newRow("s key") << "?s=sofa"
                               << "sofa";
        // %C3%A9 is two bytes for one é, so the escapes must be gathered as bytes and then read as
        // UTF-8, not turned into characters one by one.
        QTest::newRow("UTF-8 percent escapes")
            << "?q=caf%C3%A9+cr%C3%A8me" << QString::fromUtf8("Café Crème");
        QTest::newRow("quotes removed, double blanks joined") << "?q=%22big++red%22+'box'"
                                                              << "Big Red Box";
        QTest::newRow("no known key") << "?hl=en&x=shoes"
                                      << "";
        QTest::newRow("no query") << "http://search.example/"
                                  << "";
        QTest::newRow("key without value sign") << "?q"
                                                << "";
        QTest::newRow("no letters") << "?q=12345"
                                    << "";
        QTest::newRow("false") << "?q=false"
                               << "";
        // The brace appears only after decoding, so the check that rejects it has to run on the
        // decoded term.
        QTest::newRow("brace once decoded") << "?q=%7Bx%7D"
                                            << "";
        QTest::newRow("link as term") << "?q=http%3A%2F%2Fx.example"
                                      << "";
        QTest::newRow("31 characters without blank") << "?q=" + QString(31, u'a') << "";
        QTest::newRow("30 characters without blank") << "?q=" + QString(30, u'a') << QString(30, u'a');
        // The blank before b exempts the term from the limit of 30 and gives it title case, though
        // the cut to 150 then removes that blank. Cutting first would leave one long word, which
        // is rejected.
        QTest::newRow("cut to 150") << "?q=" + QString(200, u'a') + "+b"
                                    << "A" + QString(149, u'a');
        // "Text" is capitalised although it ends up alone, unlike "shoes" above: the case is
        // settled while cache:page still stands before it.
        QTest::newRow("cache with text") << "?q=cache:page+text"
                                         << "Text";
        QTest::newRow("cache without text") << "?q=cache:page"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void extractKeywords()
    {
        QFETCH(QString, referrer);
        QFETCH(QString, term);
        QCOMPARE(modGlobals::ExtractKeywords(referrer), term);
    }
};

BRELVO_TEST_MAIN(TestKeywords)
#include "test_keywords.moc"
