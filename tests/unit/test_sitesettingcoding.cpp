/*
 * Checks how stored setting text is turned into display text and back. Decoding accepts several
 * spellings of a line break, plus a hex form that starts with a control character; encoding writes
 * one spelling. Most tests are a table and a function of the same name: Qt Test calls the _data
 * function first, then runs the test once for each row. The last test calls the hex step directly,
 * without the line break step around it.
 */
#include "core/extensionmethods.h"
#include "core/textchars.h"
#include "model/modglobals.h"
#include "support/testmain.h"

using namespace ExtensionMethods;

namespace {
// Character code 2 in front is what makes the hex digits count as code points; the same digits
// without it are plain text.
const QString STX = QString(QChar(2));
const QString &EOL = modGlobals::EOL;
} // namespace

class TestSiteSettingCoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("display");
        QTest::newRow("marker") << "Hello%CRLF%World"
                                << "Hello" + EOL + "World";
        QTest::newRow("marker small letters") << "Hello%crlf%World"
                                              << "Hello" + EOL + "World";
        QTest::newRow("br capitals") << "Hello<BR>World"
                                     << "Hello" + EOL + "World";
        // Two adjacent tags give two line ends, so an empty line between paragraphs is kept.
        QTest::newRow("all break forms") << "a<br /><br/>b<Br>c"
                                         << "a" + EOL + EOL + "b" + EOL + "c";
        QTest::newRow("code points") << STX + "00480069"
                                     << "Hi";
        // The groups are 0000, 0048 and 0069. The first is dropped rather than becoming a null
        // character in front of "Hi".
        QTest::newRow("zero group adds nothing") << STX + "000000480069"
                                                 << "Hi";
        // Digits are taken four at a time: 0048 is H, and the two left over, 42, are read as a
        // number of their own, B.
        QTest::newRow("short last group") << STX + "004842"
                                          << "HB";
        QTest::newRow("marker alone") << STX << "";
        QTest::newRow("hex without marker unchanged") << "00480069"
                                                      << "00480069";
        QTest::newRow("code points with line end") << STX + "0061000A0062"
                                                   << "a\nb";
        QTest::newRow("plain text unchanged")
            << QString::fromUtf8("Grüße & <b>") << QString::fromUtf8("Grüße & <b>");
        QTest::newRow("empty") << ""
                               << "";
    }
    void decode()
    {
        QFETCH(QString, stored);
        QFETCH(QString, display);
        QCOMPARE(DecodeBrelvoSetting(stored), display);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line end") << "one" + EOL + "two"
                                  << "one<br />two";
        // Encoding treats the marker as a line end as well, so display text that contains it
        // literally does not keep it.
        QTest::newRow("marker written as tag") << "a%CRLF%b"
                                               << "a<br />b";
        // CR and LF are replaced one by one, so text with CR LF line ends doubles its breaks when
        // encoded.
        QTest::newRow("CR LF pair gives two tags") << "a\r\nb"
                                                   << "a<br /><br />b";
        QTest::newRow("lone CR") << "a\rb"
                                 << "a<br />b";
        QTest::newRow("no line end") << QString::fromUtf8("café") << QString::fromUtf8("café");
        QTest::newRow("empty") << ""
                               << "";
    }
    void encode()
    {
        QFETCH(QString, display);
        QFETCH(QString, stored);
        QCOMPARE(EncodeBrelvoSetting(display), stored);
    }

    // Decoding and encoding again keeps the meaning but not the spelling: whichever break form was
    // stored, the result has the long tag, and the hex form becomes plain text.
    void storedFormsComeBackAsTags_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("short tag") << "x<br>y"
                                   << "x<br />y";
        QTest::newRow("marker") << "x%CRLF%y"
                                << "x<br />y";
        QTest::newRow("code points") << STX + "0078000A0079"
                                     << "x<br />y";
    }
    void storedFormsComeBackAsTags()
    {
        QFETCH(QString, stored);
        QFETCH(QString, rewritten);
        QCOMPARE(EncodeBrelvoSetting(DecodeBrelvoSetting(stored)), rewritten);
    }

    void decodeUnicodeOnItsOwn()
    {
        QCOMPARE(DecodeBrelvoUnicode(QString()), QString());
        // The hex step leaves tags alone; turning them into line ends belongs to
        // DecodeBrelvoSetting.
        QCOMPARE(DecodeBrelvoUnicode(u"a<br>b"), QStringLiteral("a<br>b"));
        // D83D and DE00 are a surrogate pair: two groups, two UTF-16 units, one character.
        QCOMPARE(DecodeBrelvoUnicode(STX + "D83DDE00"), QString::fromUtf8("\U0001F600"));
    }
};

BRELVO_TEST_MAIN(TestSiteSettingCoding)
#include "test_sitesettingcoding.moc"
