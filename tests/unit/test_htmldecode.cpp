// Character references back to characters: what a canned response written as HTML becomes when it
// is put into the chat input as plain text.
#include "core/htmlescape.h"
#include "support/testmain.h"

// Each row of decode_data() runs decode() once with a whole string compare, so a reference that
// isn't decoded has to come out character for character.
class TestHtmlDecode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("named, decimal, hex") << "&eacute;&#233;&#xE9;&#Xe9;" << QString::fromUtf8("éééé");
        QTest::newRow("unknown name stays") << "&bogus;"
                                            << "&bogus;";
        QTest::newRow("letter case of a name counts") << "&Eacute;&EACUTE;" << QString::fromUtf8("É&EACUTE;");
        QTest::newRow("the five of XML") << "&amp;&lt;&gt;&quot;&apos;"
                                         << "&<>\"'";
        // The & that comes out of &amp; must not start a new reference: replacing &amp; first and
        // &lt; afterwards would give < here.
        QTest::newRow("decoded once") << "&amp;lt;"
                                      << "&lt;";
        QTest::newRow("no semicolon") << "AT&T &amp"
                                      << "AT&T &amp";
        QTest::newRow("semicolon of other text") << "a & b; &nbsp c;"
                                                 << "a & b; &nbsp c;";
        // 128512 is 0x1F600, above 0xFFFF, so each reference has to become a surrogate pair of two
        // QChars.
        QTest::newRow("beyond the BMP") << "&#128512;&#x1F600;" << QString::fromUtf8("😀😀");
        // Zero, a lone surrogate and 1114112 (0x110000, one past the last code point 0x10FFFF)
        // each give one U+FFFD.
        QTest::newRow("nothing no text may hold") << "&#0;&#xD800;&#1114112;" << QString(3, QChar(0xFFFD));
        // QString's number parsing accepts a sign, so a successful toInt() alone would not be
        // enough to keep &#-1; and &#+1; as they are.
        QTest::newRow("not a number") << "&#;&#x;&#-1;&#+1;&#12a;"
                                      << "&#;&#x;&#-1;&#+1;&#12a;";
        QTest::newRow("markup untouched") << "<b>&lt;b&gt;</b>"
                                          << "<b><b></b>";
        QTest::newRow("lone ampersand at the end") << "x&"
                                                   << "x&";
        QTest::newRow("symbols") << "&euro;&hellip;&thetasym;&nbsp;"
                                 << QString::fromUtf8("€…ϑ") + QChar(0xA0);
    }
    void decode()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(HtmlEscape::Decode(html), text);
    }

    void escapedTextComesBack()
    {
        const QString text = QString::fromUtf8("<a href='x'>\"Tom & Jerry\"</a> é");
        QCOMPARE(HtmlEscape::Decode(HtmlEscape::Text(text)), text);
    }
};

BRELVO_TEST_MAIN(TestHtmlDecode)
#include "test_htmldecode.moc"
