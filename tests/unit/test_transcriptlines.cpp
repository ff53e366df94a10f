#include "support/chatfixtures.h"
#include "support/testmain.h"

using namespace chatfixtures;

namespace {

// A line by flags named in the row: operator, whisper, link, email, continuation.
clsChatLine line(const QString &text, const QString &flags,
                 const QString &operatorName = QStringLiteral("Olga"),
                 const QString &visitorName = QStringLiteral("Vic"))
{
    clsChatLine l;
    l.ChatText = text;
    l.Operator = flags.contains("operator");
    l.Whispered = flags.contains("whisper");
    l.IsLink = flags.contains("link");
    l.IsEmail = flags.contains("email");
    l.Continuation = flags.contains("continuation");
    l.OperatorName = operatorName;
    l.VisitorName = visitorName;
    l.Time = QStringLiteral("10:15");
    return l;
}

const QString SAYS_VIC = QStringLiteral("<div class='says'>Vic 10:15</div>\n");
const QString SAYS_OLGA = QStringLiteral("<div class='says'>Olga 10:15</div>\n");
const QString VIC_UPLOADED = QStringLiteral("<div class='says'>Vic Uploaded A File 10:15</div>\n");
const QString OLGA_UPLOADED = QStringLiteral("<div class='says'>Olga Uploaded A File 10:15</div>\n");

} // namespace

class TestTranscriptLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { modGlobals::CreateObjects(); }

    void lineForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("html");

        QTest::newRow("visitor") << "Hello"
                                 << "" << SAYS_VIC + "<div class='linevisitor'>Hello</div>\n";
        QTest::newRow("visitor, continuation") << "Hello"
                                               << "continuation"
                                               << "<div class='linevisitor'>Hello</div>\n";
        QTest::newRow("operator") << "Hi there"
                                  << "operator" << SAYS_OLGA + "<div class='lineoperator'>Hi there</div>\n";
        QTest::newRow("whisper wins over operator")
            << "psst"
            << "operator whisper"
            << "<div class='whispers'>Olga Whispers At 10:15</div>\n<div class='linewhisper'>psst</div>\n";
        QTest::newRow("line coding: LF, TAB, blank runs")
            << "a\nb\tc  d   e    f\rg"
            << ""
            << SAYS_VIC +
                   "<div class='linevisitor'>a</br>b&nbsp;&nbsp;c&nbsp;d&nbsp; e&nbsp;&nbsp;f\rg</div>\n";
        QTest::newRow("visitor translated")
            << "Hola<translated>Hello</translated>"
            << "" << SAYS_VIC + "<div class='linevisitor'>Hola&nbsp;(Hello)</div>\n";
        QTest::newRow("operator translated")
            << "Hello<TRANSLATED>Hola</Translated>"
            << "operator"
            << SAYS_OLGA +
                   "<div class='lineoperator'>Hello</div>\n<div class='linetranslated'>(Hola)</div>\n";
        QTest::newRow("empty translation leaves the tags as text")
            << "Hi<translated></translated>"
            << "" << SAYS_VIC + "<div class='linevisitor'>Hi&lt;translated&gt;&lt;/translated&gt;</div>\n";
        QTest::newRow("unclosed translation")
            << "Hi<translated>x"
            << "" << SAYS_VIC + "<div class='linevisitor'>Hi&lt;translated&gt;x</div>\n";
        QTest::newRow("whisper shows no translation")
            << "a<translated>b</translated>"
            << "whisper"
            << "<div class='whispers'>Olga Whispers At 10:15</div>\n<div class='linewhisper'>a</div>\n";
        QTest::newRow("e-mail wins over every flag")
            << "vic@example.com"
            << "email link whisper operator"
            << "<div class='says'>Vic Left A Message 10:15</div>\n"
               "<div class='linevisitor'><a href='mailto:vic@example.com'>vic@example.com</a></div>\n";
        QTest::newRow("named link from the visitor")
            << "<link><url>https://shop.example/a?b=1&c=2</url><name>Price list</name></link>"
            << ""
            << VIC_UPLOADED + "<div class='linevisitor'><a href='https://shop.example/a?b=1&amp;c=2'>Price "
                              "list</a></div>\n";
        QTest::newRow("operator's file")
            << "<link><url>http://files.example/f.pdf</url><name>f.pdf</name></link>"
            << "operator link"
            << OLGA_UPLOADED +
                   "<div class='lineoperator'><a href='http://files.example/f.pdf'>f.pdf</a></div>\n";
        QTest::newRow("bare URL")
            << "http://shop.example/"
            << "link"
            << VIC_UPLOADED + "<div class='linevisitor'><a href='http://shop.example/'>http://shop.example/"
                              "</a></div>\n";
        QTest::newRow("bare URL of a picture")
            << "HTTP://shop.example/p.png"
            << "link"
            << VIC_UPLOADED + "<div class='linevisitor'><img src='HTTP://shop.example/p.png'></div>\n";
        QTest::newRow("link shows no translation")
            << "<link><url>http://a.example/</url><name>A</name></link><translated>B</translated>"
            << "" << VIC_UPLOADED + "<div class='linevisitor'><a href='http://a.example/'>A</a></div>\n";
    }
    void lineForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, flags);
        clsChatLine l = line(text, flags);
        QTEST(l.LineAsHTML(), "html");
    }

    void imageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::newRow(".JPG") << "P.JPG" << true;
        QTest::newRow(".jpeg") << "p.jpeg" << true;
        QTest::newRow(".bmp") << "p.bmp" << true;
        QTest::newRow(".tiff") << "p.tiff" << true;
        QTest::newRow("just gif") << "gif" << true;
        QTest::newRow(".tif") << "p.tif" << false;
        QTest::newRow(".pdf") << "p.pdf" << false;
        QTest::newRow(".zip after .png") << "p.png.zip" << false;
    }
    void imageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        clsChatLine l = line("<link><url>https://f.example/x</url><name>" + name + "</name></link>", "");
        const QString html = l.LineAsHTML();
        QCOMPARE(html.contains("<img src='https://f.example/x'>"), image);
        QCOMPARE(html.contains("<a href='https://f.example/x'>" + name + "</a>"), !image);
    }

    void linkMarkupMarksTheLine()
    {
        clsChatLine l = line("<LINK><url>http://a.example/</url><name>A</name></LINK>", "");
        QVERIFY(!l.IsLink);
        l.LineAsHTML();
        QVERIFY(l.IsLink);
    }

    // Names, field names and addresses come from visitors, other operators and the site's forms.
    void injection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("html");

        QTest::newRow("operator name <script>") << "hi"
                                                << "operator"
                                                << "<script>alert(1)</script>"
                                                << "<div class='says'>&lt;script&gt;alert(1)&lt;/script&gt; "
                                                   "10:15</div>\n<div class='lineoperator'>hi</div>\n";
        QTest::newRow("whisperer name <img onerror>")
            << "hi"
            << "whisper"
            << "<img src=x onerror='alert(1)'>"
            << "<div class='whispers'>&lt;img src=x onerror=&#39;alert(1)&#39;&gt; Whispers At 10:15</div>\n"
               "<div class='linewhisper'>hi</div>\n";
        QTest::newRow("javascript: link is text")
            << "<link><url>javascript:alert(1)</url><name>click me</name></link>"
            << ""
            << "Olga" << VIC_UPLOADED + "<div class='linevisitor'>click me</div>\n";
        QTest::newRow("javascript: with blanks and case")
            << "<link><url> JavaScript:alert(1)</url><name>x.png</name></link>"
            << ""
            << "Olga" << VIC_UPLOADED + "<div class='linevisitor'>x.png</div>\n";
        QTest::newRow("file: link is text")
            << "<link><url>file:///etc/passwd</url><name>passwd</name></link>"
            << ""
            << "Olga" << VIC_UPLOADED + "<div class='linevisitor'>passwd</div>\n";
        QTest::newRow("data: picture is text")
            << "<link><url>data:text/html,<b>x</b></url><name>p.png</name></link>"
            << ""
            << "Olga" << VIC_UPLOADED + "<div class='linevisitor'>p.png</div>\n";
        QTest::newRow("bare javascript: URL shows the URL")
            << "javascript:alert('x')"
            << "link"
            << "Olga" << VIC_UPLOADED + "<div class='linevisitor'>javascript:alert(&#39;x&#39;)</div>\n";
        QTest::newRow("operator's own link, other scheme")
            << "<link><url>smb://host/share</url><name>share</name></link>"
            << "operator"
            << "Olga" << OLGA_UPLOADED + "<div class='lineoperator'>share</div>\n";
        QTest::newRow("quote in a web address stays inside the attribute")
            << "<link><url>http://a.example/' onmouseover='alert(1)</url><name>a</name></link>"
            << ""
            << "Olga"
            << VIC_UPLOADED + "<div class='linevisitor'><a href='http://a.example/&#39; "
                              "onmouseover=&#39;alert(1)'>a</a></div>\n";
        QTest::newRow("e-mail address breaking out")
            << "x'><script>alert(1)</script>"
            << "email"
            << "Olga"
            << "<div class='says'>Vic Left A Message 10:15</div>\n<div class='linevisitor'><a "
               "href='mailto:x&#39;&gt;&lt;script&gt;alert(1)&lt;/"
               "script&gt;'>x&#39;&gt;&lt;script&gt;alert(1)&lt;/"
               "script&gt;</a></div>\n";
    }
    void injection()
    {
        QFETCH(QString, text);
        QFETCH(QString, flags);
        QFETCH(QString, operatorName);
        clsChatLine l = line(text, flags, operatorName);
        QTEST(l.LineAsHTML(), "html");
    }

    void hostileTextInEveryForm_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::newRow("visitor") << "";
        QTest::newRow("operator") << "operator";
        QTest::newRow("whisper") << "whisper";
        QTest::newRow("link") << "link";
        QTest::newRow("e-mail") << "email";
    }
    void hostileTextInEveryForm()
    {
        QFETCH(QString, flags);
        clsChatLine l = line(HOSTILE, flags, HOSTILE, HOSTILE);
        const QString html = l.LineAsHTML();
        QVERIFY(!html.contains("'\"<>&"));
        QVERIFY(!html.contains("href") || flags == "email");
        QVERIFY(html.contains("&#39;&quot;&lt;&gt;&amp;"));
        QVERIFY(html.contains("\U0001F600"));
    }

    void surveyRows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("borderedRow");
        QTest::newRow("plain, CR LF kept")
            << "Name"
            << "Vic\r\nSmith"
            << "<div class='surveyline'><div class='surveyheader'>Name:</div><div "
               "class='surveyvalue'>Vic\r\nSmith"
               "</div></div>\n"
            << "<div class='surveyline' style='border-top:1px Solid #cccccc;padding-top:3px;'><div "
               "class='surveyheader'>Name:</div><div class='surveyvalue'>Vic\r\nSmith</div></div>\n";
        QTest::newRow("field name <img onerror>, value with mark-up")
            << "<img src=x onerror=alert(1)>"
            << "<b>&</b>"
            << "<div class='surveyline'><div class='surveyheader'>&lt;img src=x "
               "onerror=alert(1)&gt;:</div><div "
               "class='surveyvalue'>&lt;b&gt;&amp;&lt;/b&gt;</div></div>\n"
            << "<div class='surveyline' style='border-top:1px Solid #cccccc;padding-top:3px;'><div "
               "class='surveyheader'>&lt;img src=x onerror=alert(1)&gt;:</div><div "
               "class='surveyvalue'>&lt;b&gt;&amp;&lt;/b&gt;</div></div>\n";
    }
    void surveyRows()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        clsChatSurveyLine row;
        row.FieldName = field;
        row.Value = value;
        QTEST(row.LineAsHTML(), "row");
        QTEST(row.LineAsHTMLWithTopBorder(), "borderedRow");
    }
};

BRELVO_TEST_MAIN(TestTranscriptLines)
#include "test_transcriptlines.moc"
