#include "core/debugnotes.h"
#include "support/chatfixtures.h"
#include "support/testmain.h"

using namespace chatfixtures;

namespace {

const QString ESC = QString(QChar(27));

// A past chat as the previous-chat window makes it, lists filled as its record would fill them.
std::shared_ptr<clsChattingVisitor> pastChat(const QString &header)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(header + ESC + "transcript" + ESC + ESC + ESC);
    return chat;
}

std::shared_ptr<clsChattingVisitor> fullPastChat()
{
    auto chat = pastChat("12:203.0.113.5:vic1\tVic\tOlga\t2026-03-01 09:30:05\textra");
    chat->ChatSession.PreChatSurveyLines = {surveyRow("Name", "Vic"), surveyRow("Order", "A-17")};
    chat->ChatSession.PostChatSurveyLines = {surveyRow("Rating", "5"), surveyRow("Comment", "Quick & kind")};
    chat->ChatSession.WrapUpLines = {surveyRow("Outcome", "Resolved")};
    chat->ChatSession.List = {textLine("Hello", false, "9:30 AM"), textLine("Hi Vic", true, "9:31 AM")};
    return chat;
}

QString bodyOf(const QString &page)
{
    const qsizetype start = page.indexOf("<div id='survey'");
    return page.mid(start, page.lastIndexOf("</body></html>") - start);
}

} // namespace

class TestTranscript : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        modGlobals::CreateObjects();
        addSite("12", "Shop & Co", "shop.example");
    }

    void updateForPreviousChat_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("expected"); // Name, operators, IP, user, domain, start
        QTest::newRow("full header") << "12:203.0.113.5:vic1\tVic\tOlga, Bo\t2026-03-01 09:30:05\tmore"
                                     << QStringList{"Vic",  "Olga, Bo",     "203.0.113.5",
                                                    "vic1", "shop.example", "2026-03-01T09:30:05"};
        QTest::newRow("unknown site keeps the domain")
            << "99:10.0.0.2:\tAnn\t\t2026-03-01 09:30:05"
            << QStringList{"Ann", "", "10.0.0.2", "", "kept.example", "2026-03-01T09:30:05"};
        QTest::newRow("IPv6 address taken whole")
            << "12:2001:db8::5:ann\tAnn\tBo\t2026-03-01 09:30:05"
            << QStringList{"Ann", "Bo", "2001:db8::5", "ann", "shop.example", "2026-03-01T09:30:05"};
        QTest::newRow("short header reads as empty")
            << "12:10.0.0.3" << QStringList{"", "", "10.0.0.3", "", "shop.example", ""};
        QTest::newRow("unreadable start")
            << "12:1.2.3.4:u\tV\tO\tyesterday" << QStringList{"V", "O", "1.2.3.4", "u", "shop.example", ""};
    }
    void updateForPreviousChat()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, expected);
        clsChattingVisitor chat;
        chat.Domain = "kept.example";
        chat.UpdateForPreviousChat(header + ESC + "1\tlines");
        const QStringList got = {chat.Name,      chat.TalkingToOperatorName(),
                                 chat.IPAddress, chat.VisitorUserName,
                                 chat.Domain,    chat.ConnectedDate.toString(Qt::ISODate)};
        QCOMPARE(got, expected);
        QCOMPARE(chat.Connection, qint64(0));
        QCOMPARE(chat.TalkingToConnection, qint64(0));
    }

    void shortHeaderIsNoted()
    {
        DebugNotes::Clear();
        clsChattingVisitor chat;
        chat.UpdateForPreviousChat("12:10.0.0.3\tVic");
        QCOMPARE(DebugNotes::Recent().size(), 1);
    }

    void goldenPages()
    {
        const QString email = fullPastChat()->ChatHTMLForEmail();
        const QString expected = golden("transcript-email.html");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(email, expected);
        // The ticket window puts its own lines after the first "<body>".
        QCOMPARE(email.indexOf("<body>"), email.indexOf("<body"));
        QVERIFY(email.startsWith(clsGlobals::WebDocType()));
        QVERIFY(!email.contains("<script"));

        // The same body under the chat page head: survey area for 2 + 2 + 4 rows, no scrolling, padding 10.
        QCOMPARE(fullPastChat()->ChatHTMLForPrevious(),
                 modGlobals::Globals->ChatHTMLHeader(8, false, 10) + bodyOf(expected) + "</body></html>");
    }

    void emptyChatBody()
    {
        clsChattingVisitor chat;
        chat.ConnectedDate = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5));
        QCOMPARE(bodyOf(chat.ChatHTMLForEmail()),
                 "<div id='survey' class='surveybackground'>\n"
                 "<div class='surveyline'><div class='surveyheader'>Started:</div><div "
                 "class='surveyvalue'>Sunday, "
                 "March 1, 2026 9:30:05 AM</div></div>\n"
                 "<div class='surveyline'><div class='surveyheader'>Operator:</div><div "
                 "class='surveyvalue'></div></div>\n"
                 "<div class='surveyline'><div class='surveyheader'>Visitor:</div><div "
                 "class='surveyvalue'></div></div>\n"
                 "</div>\n"
                 "<div id='chatbox' class='chatcontainer'>\n"
                 "<div id='lastelement'>&nbsp;</div></div>\n");
        // The four fact rows count also without the site row.
        QVERIFY(chat.ChatHTMLForPrevious().startsWith(modGlobals::Globals->ChatHTMLHeader(4, false, 10)));
    }

    void surveyBlocks_data()
    {
        QTest::addColumn<int>("pre");
        QTest::addColumn<int>("post");
        QTest::addColumn<int>("wrapUps");
        QTest::newRow("pre only") << 3 << 0 << 0;
        QTest::newRow("post only") << 0 << 1 << 0;
        QTest::newRow("both, wrap-up") << 3 << 2 << 2;
    }
    void surveyBlocks()
    {
        QFETCH(int, pre);
        QFETCH(int, post);
        QFETCH(int, wrapUps);
        clsChattingVisitor chat;
        for (int i = 0; i < pre; ++i)
            chat.ChatSession.PreChatSurveyLines.append(surveyRow("Pre", "x"));
        for (int i = 0; i < post; ++i)
            chat.ChatSession.PostChatSurveyLines.append(surveyRow("Post", "y"));
        for (int i = 0; i < wrapUps; ++i)
            chat.ChatSession.WrapUpLines.append(surveyRow("Wrap", "z"));
        const QString page = chat.ChatHTMLForPrevious();

        QVERIFY(page.startsWith(modGlobals::Globals->ChatHTMLHeader(pre + post + 4, false, 10)));
        QCOMPARE(page.count("border-top:1px Solid #cccccc;padding-top:3px;'><div class='surveyheader'>Post:"),
                 post > 0 ? 1 : 0);
        QCOMPARE(page.count("surveyheader'>Post:"), post);
        QCOMPARE(page.contains("<div id='wrapup' class='wrapupbackground'>\n<div class='surveyline'><div "
                               "class='surveyheader'>Operator Chat Wrap Up</div>"),
                 wrapUps > 0);
        QCOMPARE(page.count("surveyheader'>Wrap:"), wrapUps);
        // The wrap-up block stands between the survey block and the chat box.
        QVERIFY(page.indexOf("id='wrapup'") < page.indexOf("id='chatbox'"));
    }

    void siteRowFollowsTheDomain()
    {
        addSite("14", "Other shop", "SHOP.example");
        auto chat = pastChat("14:10.0.0.2:\tVic\tOlga\t2026-03-01 09:30:05");
        QVERIFY(chat->ChatHTMLForEmail().contains("Site:</div><div class='surveyvalue'>Shop &amp; Co</div>"));
    }

    void emailSubject_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("subject");
        QTest::newRow("with operators, comma kept")
            << "12:1.2.3.4:\tVic <v@x>\tOlga, Bo\t2026-03-01 09:30:05"
            << "Chat With Vic <v@x> And Operator Olga, Bo On Site shop.example";
        QTest::newRow("missed") << "12:1.2.3.4:\tVic\t\t2026-03-01 09:30:05"
                                << "Missed Chat With Vic On Site shop.example";
        QTest::newRow("line breaks in the name stay out of the header")
            << "12:1.2.3.4:\tVic\r\nBcc: all@example.com\tOlga\r\nX: y\t2026-03-01 09:30:05"
            << "Chat With Vic  Bcc: all@example.com And Operator Olga  X: y On Site shop.example";
        QTest::newRow("other control characters")
            << QString("12:1.2.3.4:\tA") + QChar(0) + "B" + QChar(7) + "\t"
            << "Missed Chat With A B  On Site shop.example";
    }
    void emailSubject()
    {
        QFETCH(QString, header);
        clsChattingVisitor chat;
        chat.UpdateForPreviousChat(header);
        QTEST(chat.EmailSubject(), "subject");
    }

    void liveChatSubjectUsesItsOperator()
    {
        setOperators({operatorRecord(9, "Olga")});
        clsChattingVisitor chat;
        chat.Name = "Vic";
        chat.Domain = "SHOP.example";
        chat.TalkingToConnection = 9;
        QCOMPARE(chat.EmailSubject(), "Chat With Vic And Operator Olga On Site SHOP.example");
    }

    void hostileTextThroughBothPages()
    {
        addSite("13", HOSTILE, "evil.example");
        auto chat = pastChat("13:10.0.0.9:\t" + HOSTILE + "\t" + HOSTILE + "\t2026-03-01 09:30:05");
        chat->ChatSession.PreChatSurveyLines = {surveyRow(HOSTILE, HOSTILE)};
        chat->ChatSession.PostChatSurveyLines = {surveyRow(HOSTILE, HOSTILE)};
        chat->ChatSession.WrapUpLines = {surveyRow(HOSTILE, HOSTILE)};
        clsChatLine visitor = textLine(HOSTILE, false, "9:30 AM");
        visitor.VisitorName = HOSTILE;
        clsChatLine link = textLine("<link><url>javascript:alert(1)</url><name>" + HOSTILE + "</name></link>",
                                    false, "9:31 AM");
        chat->ChatSession.List = {visitor, link};

        for (const QString &page : {chat->ChatHTMLForPrevious(), chat->ChatHTMLForEmail()}) {
            QVERIFY(!page.contains("'\"<>&"));
            QVERIFY(!page.contains("href"));
            // Site, operator and visitor rows; three survey rows of two texts; the visitor line's speaker
            // and text; the link's name, shown as text.
            QCOMPARE(page.count("&#39;&quot;&lt;&gt;&amp; javascript:alert(1)"), 3 + 6 + 2 + 1);
            QVERIFY(page.contains("\U0001F600"));
        }
        QVERIFY(!chat->ChatHTMLForEmail().contains("<script"));
    }
};

BRELVO_TEST_MAIN(TestTranscript)
#include "test_transcript.moc"
