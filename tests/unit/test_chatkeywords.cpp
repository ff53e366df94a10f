/*
 * Checks the words that Keywords picks from a chat's visitor lines. The stop words are loaded
 * once; before each row the global objects are created and two operators set, since operator names
 * affect which words are left out. Each row then fills a new chat line by line and compares the
 * blank-separated result.
 */
#include "core/stopwords.h"
#include "support/chatfixtures.h"
#include "support/testmain.h"

using namespace chatfixtures;

class TestChatKeywords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { modGlobals::LoadStopWords(); }
    void init()
    {
        modGlobals::CreateObjects();
        // The chat's operator is Olga Brennan; Margarethe is logged in too, with user name "mags".
        setOperators({operatorRecord(9, "Olga Brennan", "olga"), operatorRecord(11, "Margarethe", "mags")});
    }

    void keywords_data()
    {
        QTest::addColumn<QStringList>("lines"); // "V:" visitor line, "O:" operator line
        QTest::addColumn<qint64>("talkingTo");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no lines") << QStringList{} << qint64(9) << "";
        QTest::newRow("operator lines only") << QStringList{"O:printer refund"} << qint64(9) << "";
        // A line counts as a note when the bracket is its very first character. In the next row a
        // blank comes first, so the line is read and the bracket is dropped from the word.
        QTest::newRow("bracketed lines are notes")
            << QStringList{"V:[printer refund]", "V:[Visitor left]"} << qint64(9) << "";
        QTest::newRow("a blank before the bracket counts")
            << QStringList{"V: [printer"} << qint64(9) << "Printer";
        // PRINTER and printer merge into one Printer, and the operator's invoice is ignored.
        QTest::newRow("sorted, each once, first spelling")
            << QStringList{"V:Refund for my PRINTER", "V:printer refund delivery", "O:invoice"} << qint64(9)
            << "Delivery Printer Refund";
        QTest::newRow("parts of the visitor's name left out")
            << QStringList{"V:annabel anna printer"} << qint64(9) << "Printer";
        QTest::newRow("parts of the chat's operator left out")
            << QStringList{"V:olga brenn printer"} << qint64(9) << "Printer";
        // With connection 0, no single operator is excluded by parts. Olga, margarethe and mags
        // match whole names and go, while brenn and marga stay. With connection 9 above, brenn
        // goes as a part of Brennan.
        QTest::newRow("waiting: only whole operator names and user names left out")
            << QStringList{"V:olga brenn margarethe mags marga printer"} << qint64(0)
            << "Brenn Marga Printer";
        QTest::newRow("links and addresses") << QStringList{"V:see www.Shop.example or mail Vic@Example.com",
                                                            "V:http://very-long-address.example/with/a/path"}
                                             << qint64(9) << "Mail Vic@Example.com www.shop.example";
        QTest::newRow("numbers and stop words are no keywords")
            << QStringList{"V:the 12345 and printer 99"} << qint64(9) << "Printer";
    }
    void keywords()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, talkingTo);
        clsChattingVisitor chat;
        chat.Name = "Annabel Vic";
        chat.TalkingToConnection = talkingTo;
        for (const QString &l : lines) {
            // mid(2) cuts just the two-character mark, so a blank after "V:" stays in the line.
            // Without "V:" a line goes to the operator.
            if (l.startsWith("V:"))
                chat.ChatSession.AddLineFromVisitor(l.mid(2), chat.Name);
            else
                chat.ChatSession.AddLineFromOperator(l.mid(2), "Olga Brennan");
        }
        const QString keywords = chat.Keywords();
        QTEST(keywords, "expected");
        QVERIFY(!keywords.startsWith(' ') && !keywords.endsWith(' ') && !keywords.contains("  "));
    }

    // Checks only the shape of the result for words that start with signs, digits or accented
    // letters, in a chat with no visitor name set.
    void anyTextReturns()
    {
        clsChattingVisitor chat;
        chat.ChatSession.AddLineFromVisitor(HOSTILE + " $cost -dash @at 9lives \u00e9t\u00e9 \u00fcber", "V");
        const QString keywords = chat.Keywords();
        QVERIFY(!keywords.contains("  "));
        QVERIFY(!keywords.contains('<'));
    }
};

BRELVO_TEST_MAIN(TestChatKeywords)
#include "test_chatkeywords.moc"
