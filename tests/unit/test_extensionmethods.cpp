/*
 * Fixes the exact results of the text, number, date and list helpers in ExtensionMethods, edge
 * cases included. Most tests are tables: the _data slot fills rows with an input and its expected
 * results, and the slot of the same name runs once for each row. DateAdd and AddToListIfNew change
 * the object they are given, so in their tests each step builds on the one before and the order of
 * the lines matters. The other helpers are judged by their return value alone.
 */
#include "core/extensionmethods.h"
#include "support/testmain.h"

#include <limits>

using namespace ExtensionMethods;

class TestExtensionMethods : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbersAndBooleansAsText()
    {
        QCOMPARE(ToString(0), QStringLiteral("0"));
        QCOMPARE(ToString(-12), QStringLiteral("-12"));
        // The number does not fit in 32 bits, so narrowing it to int on the way would give other
        // digits.
        QCOMPARE(ToString(qint64(1234567890123)), QStringLiteral("1234567890123"));
        QCOMPARE(ToString(true), QStringLiteral("True"));
        QCOMPARE(ToString(false), QStringLiteral("False"));
        // Only zero itself becomes blank; negative numbers are written as usual.
        QCOMPARE(ToStringBlankIfZero(0), QString());
        QCOMPARE(ToStringBlankIfZero(-3), QStringLiteral("-3"));
    }

    void format_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // The zeros in the pattern set the least number of digits: 5 with "00" becomes 05, while
        // 123 below is longer and is not cut.
        QTest::newRow("padded") << qint64(5) << "00"
                                << "05";
        QTest::newRow("fits") << qint64(12) << "00"
                              << "12";
        QTest::newRow("longer than places") << qint64(123) << "00"
                                            << "123";
        QTest::newRow("zero") << qint64(0) << "00"
                              << "00";
        // The sign is not counted as a place: 7 is padded to 07 and the minus goes in front.
        // Padding the text "-7" to two characters would leave it as it is.
        QTest::newRow("negative keeps sign in front") << qint64(-7) << "00"
                                                      << "-07";
        QTest::newRow("empty pattern") << qint64(5) << ""
                                       << "5";
    }
    void format()
    {
        QFETCH(qint64, n);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(Format(n, pattern), text);
    }

    void toBoolean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        // Case is ignored, and both 1 and -1 count as true.
        for (const char *yes : {"YES", "True", "1", "-1", "y", "tRuE"})
            QTest::newRow(yes) << yes << true;
        // The whole text must match, with no trimming, so " yes" and "true " are false. The
        // brackets in the row name keep blanks and the empty text visible in the test output.
        for (const char *no : {" yes", "true ", "2", "no", "", "False", "0", "on"})
            QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(no))) << no << false;
    }
    void toBoolean()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(ToBoolean(text), value);
    }

    void dateAddStepsTheGivenObject()
    {
        // UTC keeps daylight saving changes out of the day arithmetic.
        QDateTime date(QDate(2024, 3, 1), QTime(10, 30), Qt::UTC);
        QDateTime &back = DateAdd(date, -1);
        // Compares addresses: the reference returned is the argument itself, not a copy.
        QCOMPARE(&back, &date);
        // 2024 is a leap year, so the day before 1 March is 29 February. Adding 366 days to that
        // leads to 1 March 2025.
        QCOMPARE(date, QDateTime(QDate(2024, 2, 29), QTime(10, 30), Qt::UTC));
        DateAdd(date, 366);
        QCOMPARE(date, QDateTime(QDate(2025, 3, 1), QTime(10, 30), Qt::UTC));
        // A step beyond the range of dates leaves the given object invalid instead of wrapping
        // round to some other date.
        DateAdd(date, std::numeric_limits<qint64>::max());
        QVERIFY(!date.isValid());
    }

    void containsAndExtractTag()
    {
        QVERIFY(Contains(u"Visit HTTP://x", u"http://"));
        QVERIFY(!Contains(u"abc", u"abd"));
        // The first pair counts when a tag occurs twice.
        QCOMPARE(ExtractTag(u"<a>1</a><a>2</a>", u"a"), QStringLiteral("1"));
        QCOMPARE(ExtractTag(u"<A>x</a>", u"a"), QStringLiteral("x"));
        QCOMPARE(ExtractTag(u"<a>x", u"a"), QString());
        // Both tags are there, but the closing one comes first, so there is nothing between them
        // to return.
        QCOMPARE(ExtractTag(u"</a><a>", u"a"), QString());
        QCOMPARE(ExtractTag(u"<a></a>", u"a"), QString());
    }

    void characterClasses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<bool>("noneAlpha");
        QTest::addColumn<bool>("emailChar");
        // The empty text counts as not alphanumeric, while the other three checks are false for
        // it.
        QTest::newRow("empty") << "" << false << false << true << false;
        // The tab is the second character, so the check for control characters must look beyond
        // the first.
        QTest::newRow("tab inside") << "a\tb" << true << true << false << true;
        QTest::newRow("digits and dash") << "12-34" << false << false << false << true;
        // Only ASCII letters count as letters here, and the digit behind the é does not change the
        // result for the first character.
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("é1") << false << false << true << false;
        QTest::newRow("hash") << "#" << false << false << true << false;
        // The slash is an exception: it is no letter or digit, yet NoneAlphaNumericChar returns
        // false for it.
        QTest::newRow("slash") << "/" << false << false << false << true;
        QTest::newRow("at sign") << "@" << false << false << true << false;
        QTest::newRow("underscore") << "_" << false << false << true << true;
        QTest::newRow("plus") << "+" << false << false << true << true;
        QTest::newRow("tilde") << "~" << false << false << true << true;
        QTest::newRow("blank") << " " << false << false << true << false;
        QTest::newRow("angle bracket") << "<" << false << false << true << false;
        QTest::newRow("brace") << "{" << false << false << true << false;
        // The # on its own gives the opposite answers in the last two columns, so these show that
        // only the Z was looked at.
        QTest::newRow("only first character counts") << "Z#" << false << true << false << true;
        QTest::newRow("line feed") << "\n" << true << false << true << false;
    }
    void characterClasses()
    {
        QFETCH(QString, text);
        QFETCH(bool, control);
        QFETCH(bool, letters);
        QFETCH(bool, noneAlpha);
        QFETCH(bool, emailChar);
        QCOMPARE(ContainsControlCharacter(text), control);
        QCOMPARE(modGlobals::ContainsLetters(text), letters);
        QCOMPARE(NoneAlphaNumericChar(text), noneAlpha);
        QCOMPARE(OKEmailChar(text), emailChar);
    }

    void listMembership()
    {
        QStringList list{QStringLiteral("Sales"), QStringLiteral("Support")};
        // The text looked for is trimmed and compared without regard to case, but it must equal a
        // whole entry: "Sale" does not match "Sales".
        QVERIFY(InList(list, u"  sales "));
        QVERIFY(!InList(list, u"   "));
        QVERIFY(!InList(list, u"Sale"));
        // Trimmed, this is already in the list, and the blank text after it is no entry at all, so
        // neither call adds anything.
        AddToListIfNew(list, QStringLiteral(" Sales"));
        AddToListIfNew(list, QStringLiteral("   "));
        QCOMPARE(list, (QStringList{"Sales", "Support"}));
        // Trimming serves the comparison only; a new entry is stored as given, with its blank at
        // the end.
        AddToListIfNew(list, QStringLiteral("Billing "));
        QCOMPARE(list, (QStringList{"Sales", "Support", "Billing "}));
        // The entries are trimmed for the comparison as well, not just the text looked for.
        QVERIFY(InList(QStringList{QStringLiteral(" BILLING\t")}, u"billing"));
    }

    void containsWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("found");
        QTest::newRow("before full stop") << "see the cat."
                                          << "cat" << true;
        QTest::newRow("whole text") << "cat"
                                    << "cat" << true;
        QTest::newRow("other case at end") << "the CAT"
                                           << "cat" << true;
        QTest::newRow("longer word") << "cats"
                                     << "cat" << false;
        // A word ends only at the end of the text or at one of the delimiters listed further down,
        // and the dash is not among them.
        QTest::newRow("dash is no boundary") << "cat-like"
                                             << "cat" << false;
        // The match inside "cats" is rejected because an s follows, and the search must go on to
        // the second one.
        QTest::newRow("later occurrence counts") << "cats and cat"
                                                 << "cat" << true;
        QTest::newRow("later occurrence before quote") << "cats, 'cat'"
                                                       << "cat" << true;
        // What stands before the word is not looked at, so the end of "concat" counts as "cat".
        QTest::newRow("only the end is checked") << "concat here"
                                                 << "cat" << true;
        // One row for each delimiter, with a letter right behind it, so that the delimiter alone
        // ends the word.
        for (const char *delimiter : {" ", ",", ".", ";", ":", "?", ")", ">", "]", "'", "\""})
            QTest::newRow(qPrintable(QStringLiteral("delimiter %1").arg(delimiter)))
                << QStringLiteral("a cat%1b").arg(delimiter) << "cat" << true;
        QTest::newRow("tab is no delimiter") << "cat\tb"
                                             << "cat" << false;
        QTest::newRow("absent") << "dog"
                                << "cat" << false;
        QTest::newRow("empty word") << "cat"
                                    << "" << false;
    }
    void containsWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(bool, found);
        QCOMPARE(ContainsWord(text, word), found);
    }

    void countWords()
    {
        // Counts the entries of the list that occur in the text: cat and dog are found, the empty
        // entry and cow are not, which makes 2.
        QCOMPARE(CountWords(u"a cat and a dog", {"cat", "", "dog", "cow"}), 2);
        // An entry is counted each time it is listed, so two spellings of one word give 2 for a
        // single cat in the text.
        QCOMPARE(CountWords(u"a cat", {"cat", "CAT"}), 2);
        QCOMPARE(CountWords(u"", {"cat"}), 0);
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("start");
        // TrimEnd removes blanks and line ends in any mixture; TrimStart leaves the end of the
        // text alone.
        QTest::newRow("line end and blank behind") << "abc\r\n "
                                                   << "abc"
                                                   << "abc\r\n ";
        QTest::newRow("nothing to trim") << "abc"
                                         << "abc"
                                         << "abc";
        QTest::newRow("blank and CR only") << " \r"
                                           << ""
                                           << " \r";
        QTest::newRow("line ends in front") << "\r\nabc"
                                            << "\r\nabc"
                                            << "abc";
        // TrimStart removes control characters only, so unlike TrimEnd it keeps blanks.
        QTest::newRow("leading blanks stay") << "  abc"
                                             << "  abc"
                                             << "  abc";
        // With nothing but control characters TrimStart returns the text unchanged, whereas
        // TrimEnd empties it.
        QTest::newRow("control characters only") << "\r\n"
                                                 << ""
                                                 << "\r\n";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // The NUL is added as a QChar because a plain string literal would be read only up to it.
        QTest::newRow("NUL behind") << QString("ab") + QChar(0) << "ab" << QString("ab") + QChar(0);
    }
    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, end);
        QFETCH(QString, start);
        QCOMPARE(TrimEnd(text), end);
        QCOMPARE(TrimStart(text), start);
    }

    void extractLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("ends at blank") << "go to http://shop.example/a now"
                                       << "http://shop.example/a";
        QTest::newRow("capitals found") << "HTTPS://X.example/b"
                                        << "HTTPS://X.example/b";
        QTest::newRow("www in parentheses") << "(see www.shop.example/c)"
                                            << "www.shop.example/c";
        QTest::newRow("ends at line end") << "http://a.example/x\r\nnext line"
                                          << "http://a.example/x";
        // A blank and a bracket both end a link, and whichever comes first decides: here the
        // blank, in the next row the bracket.
        QTest::newRow("nearest end wins") << "see http://a/b and [note]"
                                          << "http://a/b";
        QTest::newRow("bracket nearer than blank") << "[http://a/b] more"
                                                   << "http://a/b";
        // A full stop may be part of an address, so the one that ends the sentence stays on the
        // link.
        QTest::newRow("full stop kept") << "go to www.a.example. Then"
                                        << "www.a.example.";
        // The text is searched for http before www, so the order in the text does not decide.
        QTest::newRow("http wins over earlier www") << "www.first.example http://second.example"
                                                    << "http://second.example";
        QTest::newRow("link runs to the end") << "http://a.example/?q=1&b=2"
                                              << "http://a.example/?q=1&b=2";
        // Without http or www a page extension marks the link, which then reaches back to the
        // start of the name as well as forward.
        QTest::newRow("page name") << "open index.html now"
                                   << "index.html";
        // The parentheses bound the name on both sides, while the slash and the query belong to
        // it.
        QTest::newRow("page name in parentheses") << "(shop/list.php?id=2) ok"
                                                  << "shop/list.php?id=2";
        QTest::newRow("page name at start and end") << "cart.aspx"
                                                    << "cart.aspx";
        // A line feed bounds the name on the left just as a blank does.
        QTest::newRow("page name after line break") << "x\ny/z.asp"
                                                    << "y/z.asp";
        QTest::newRow("nothing") << "no link here"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void extractLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        QCOMPARE(ExtractLink(text), link);
    }

    void extractEmailAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("no at sign") << "write to me"
                                    << "";
        // The address is what surrounds the at sign, up to the first character on either side that
        // an address may not hold.
        QTest::newRow("cut at blanks") << "mail ann.lee@shop.example today"
                                       << "ann.lee@shop.example";
        QTest::newRow("sentence full stop stays") << "mail ann@shop.example."
                                                  << "ann@shop.example.";
        QTest::newRow("display name and brackets") << "Ann Lee <ann@shop.example>"
                                                   << "ann@shop.example";
        // An address in angle brackets is preferred even when another one stands earlier in the
        // text.
        QTest::newRow("the one in brackets wins") << "bob@a.example <ann@b.example>"
                                                  << "ann@b.example";
        // Neither side of the at sign has to be present, so a caller may get back something that
        // is not a complete address.
        QTest::newRow("at sign last") << "ann@"
                                      << "ann@";
        QTest::newRow("at sign first") << "@home now"
                                       << "@home";
        QTest::newRow("allowed specials") << "x o'neil+tag_1@a-b.example;"
                                          << "o'neil+tag_1@a-b.example";
        // The é is not an allowed character, so nothing is left before the at sign and the result
        // starts with it.
        QTest::newRow("non-ASCII ends it") << QString::fromUtf8("josé@a.example") << "@a.example";
        QTest::newRow("empty") << ""
                               << "";
    }
    void extractEmailAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QCOMPARE(ExtractEmailAddress(text), address);
    }
};

BRELVO_TEST_MAIN(TestExtensionMethods)
#include "test_extensionmethods.moc"
