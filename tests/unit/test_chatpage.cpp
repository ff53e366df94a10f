/*
 * Checks the wrap-up form from WrapUpHTML and the whole chat page from ChatHTML, which contains
 * that form. Helpers build a chat from the words of a test row, hold the markup that the expected
 * forms have in common, and read options back out of the generated links. The form tests work on
 * exact strings with \n line ends, while the page tests expect \r\n. The global objects are
 * created anew before each test and row, because the page tests also ask modGlobals::Globals for
 * the expected head.
 */
#include "support/chatfixtures.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QUrl>

using namespace chatfixtures;

namespace {

// A wrap-up form by the words of a test row: done, finished, closing.
clsChat wrapUpChat(const QString &type, const QString &show, const QString &options,
                   const QString &state = {})
{
    // The chat starts with the form enabled and a fixed message that OPEN repeats, so a change to
    // the message must be made in both places. The state words are found by contains, so "done
    // closing" sets two flags. WrapUpValue is filled in every case, but the expected form shows it
    // only once the wrap-up is done.
    clsChat chat;
    chat.WrapUpEnabled = true;
    chat.WrapUpMessage = QStringLiteral("How did it go?");
    chat.WrapUpType = type;
    chat.WrapUpShow = show;
    chat.WrapUpOptions = options;
    chat.WrapUpDone = state.contains("done");
    chat.WrapUpValue = QStringLiteral("Sale & more");
    chat.IsFinishedByVisitor = state.contains("finished");
    chat.IsClosing = state.contains("closing");
    return chat;
}

// OPEN leaves the outer div open and CONTROLS opens a second one, so CLOSE ends both. The done
// form has no CONTROLS block and therefore can't use CLOSE.
const QString OPEN = QStringLiteral("<div id='wrapup' class='wrapupbackground'>\n"
                                    "<div class='wrapupmessage'>How did it go?</div>\n");
const QString CONTROLS = QStringLiteral("<div style='padding-top:5px;padding-left:5px;'>\n");
const QString CLOSE = QStringLiteral("</div>\n</div>\n");
// These are the buttons for "Yes||No Sale|": the empty options yield none, and the blank becomes
// %20 in the link but stays a blank in the label.
const QString BUTTONS =
    QStringLiteral("<button onclick=\"window.open('wrap://Yes','_self')\">Yes</button>\n"
                   "<button onclick=\"window.open('wrap://No%20Sale','_self')\">No Sale</button>\n");

// The options as the page hands them back through its wrap:// and wrapurl:// links.
QStringList linkedOptions(const QString &html)
{
    // The capture runs up to the next quote of either kind. It gets a whole option only if quotes
    // inside the option are percent-encoded.
    static const QRegularExpression link(QStringLiteral("wrap(?:url)?://([^'\"]*)"));
    QStringList out;
    // Links are collected in page order and repeats are kept, so callers can compare both the
    // order and the number of options. Percent-encoded text is plain ASCII, so toLatin1 loses
    // nothing before the bytes are decoded as UTF-8.
    for (auto it = link.globalMatch(html); it.hasNext();)
        out << QUrl::fromPercentEncoding(it.next().captured(1).toLatin1());
    return out;
}

} // namespace

class TestChatPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the default locale, so that text formatted with it doesn't depend on the machine
    // running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { modGlobals::CreateObjects(); }

    void wrapUpVariants_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("html");

        const QString options = "Yes||No Sale|";
        const QString buttons = OPEN + CONTROLS + BUTTONS + CLOSE;
        // Being disabled outweighs everything else: the form stays empty even though the chat is
        // both done and closing.
        QTest::newRow("off") << "buttons"
                             << ""
                             << "done closing" << false << "";
        QTest::newRow("at once: empty show") << "buttons"
                                             << ""
                                             << "" << true << buttons;
        // An unknown show value acts like an empty one, and the type is matched without regard to
        // case.
        QTest::newRow("at once: other show") << "BUTTONS"
                                             << "whenever"
                                             << "" << true << buttons;
        QTest::newRow("session end, still chatting") << "buttons"
                                                     << "Session End"
                                                     << "" << true << "";
        // "Session end" is met when the visitor has left or the chat is closing. "Window close"
        // below needs closing; a visitor who has left isn't enough.
        QTest::newRow("session end, visitor left") << "buttons"
                                                   << "SESSION END"
                                                   << "finished" << true << buttons;
        QTest::newRow("session end, closing") << "buttons"
                                              << "session end"
                                              << "closing" << true << buttons;
        QTest::newRow("window close, visitor left") << "buttons"
                                                    << "Window Close"
                                                    << "finished" << true << "";
        QTest::newRow("window close, closing") << "buttons"
                                               << "window close"
                                               << "closing" << true << buttons;
        // The chat is neither finished nor closing, so "window close" alone would give an empty
        // form. Done comes first and shows the chosen value, escaped, in place of the controls.
        QTest::newRow("done shows whatever the show value")
            << "buttons"
            << "window close"
            << "done" << true
            << OPEN +
                   "<div "
                   "style='font-weight:bold;float:left;min-width:120px;padding-top:5px;padding-left:5px;'>"
                   "Wrap "
                   "Up Complete:</div><div style='float:left;padding-left:10px;padding-top:5px;'>Sale &amp; "
                   "more</div>\n</div>\n";
        QTest::newRow("list, empty options skipped")
            << "List"
            << ""
            << "" << true
            << OPEN + CONTROLS +
                   "<select id='wrapupselect'>\n<option value='wrap://Yes'>Yes</option>\n"
                   "<option value='wrap://No%20Sale'>No Sale</option>\n</select>\n"
                   "<button onclick='wrapValue()'>Select</button>\n" +
                   CLOSE;
        // A hyperlink reads its options by position and doesn't skip empty ones. In "Yes||No
        // Sale|" the address is Yes and the text is the empty second part, so the link has no
        // text.
        QTest::newRow("hyperlink: address then text")
            << "hyperlink"
            << ""
            << "" << true << OPEN + CONTROLS + "<a href='wrapurl://Yes'></a>" + CLOSE;
        QTest::newRow("unknown type: message and empty controls") << "radio"
                                                                  << ""
                                                                  << "" << true << OPEN + CONTROLS + CLOSE;
    }
    void wrapUpVariants()
    {
        QFETCH(QString, type);
        QFETCH(QString, show);
        QFETCH(QString, state);
        QFETCH(bool, enabled);
        clsChat chat = wrapUpChat(type, show, "Yes||No Sale|", state);
        // wrapUpChat enables the form in every case, so the row's own value has to be set
        // afterwards.
        chat.WrapUpEnabled = enabled;
        QTEST(chat.WrapUpHTML(), "html");
    }

    void hyperlinkOptions_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("link");
        QTest::newRow("address and text")
            << "https://crm.example/x?a=1|Open the CRM"
            << "<a href='wrapurl://https%3A%2F%2Fcrm.example%2Fx%3Fa%3D1'>Open the "
               "CRM</a>";
        // Without a separator the one option serves as address and text. That differs from
        // "Yes||No Sale|" above, where the second part exists but is empty.
        QTest::newRow("one option is both") << "Done"
                                            << "<a href='wrapurl://Done'>Done</a>";
        QTest::newRow("no address: no link") << "|Text"
                                             << "";
        QTest::newRow("no options") << ""
                                    << "";
    }
    void hyperlinkOptions()
    {
        QFETCH(QString, options);
        QFETCH(QString, link);
        QCOMPARE(wrapUpChat("hyperlink", "", options).WrapUpHTML(), OPEN + CONTROLS + link + CLOSE);
    }

    // "||" splits into three empty options. All are skipped, but the select element and its button
    // are still written.
    void listOfEmptyOptions()
    {
        QCOMPARE(
            wrapUpChat("list", "", "||").WrapUpHTML(),
            OPEN + CONTROLS +
                "<select id='wrapupselect'>\n</select>\n<button onclick='wrapValue()'>Select</button>\n" +
                CLOSE);
    }

    // The chat window percent-decodes what follows the scheme: every option must come back exactly.
    void optionsComeBackExactly_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("list") << "list";
        QTest::newRow("buttons") << "buttons";
    }
    void optionsComeBackExactly()
    {
        QFETCH(QString, type);
        // The options cover what encoding can damage: letter case, a literal percent sign, quotes,
        // URL delimiters, accented letters and a character beyond 16 bits. None may contain |,
        // which separates the options.
        const QStringList options = {"Sale Done", "MiXeD Case", "R&D + Support", "Ça été ünïcode ✓",
                                     "50% off",   "a'b\"c<d>",  "x~y#z?w=1/2",   "\U0001F600"};
        const QString html = wrapUpChat(type, "", options.join('|')).WrapUpHTML();
        QCOMPARE(linkedOptions(html), options);
        QVERIFY(!html.contains("'\"<>"));
        // The visible label is HTML-escaped while the link is percent-encoded, so the escaped
        // spelling appears once per option, not twice.
        QCOMPARE(html.count("a&#39;b&quot;c&lt;d&gt;"), 1);
        QVERIFY(html.contains(">R&amp;D + Support<"));
        // The plus sign stays as it is and blanks become %20. Percent-decoding doesn't turn a plus
        // into a blank, so both come back unchanged.
        QVERIFY(html.contains("wrap://R%26D%20+%20Support'"));
    }

    // The address must keep its capital C, its query and its Ü, since it is compared as a whole
    // after decoding.
    void hyperlinkAddressComesBackExactly()
    {
        const QString address = "https://Crm.example/Case?id=7&who=Ünal";
        const QString html = wrapUpChat("hyperlink", "", address + "|Open").WrapUpHTML();
        QCOMPARE(linkedOptions(html), QStringList{address});
    }

    void goldenPage()
    {
        clsChat chat;
        // The survey answer holds \r\n and a later chat line a bare \n, so the page has to cope
        // with both kinds of line break in its input.
        chat.PreChatSurveyLines = {surveyRow("Name", "Vic"), surveyRow("Question", "Where is\r\nmy order?")};
        chat.List = {textLine("Hello", false, "10:15"), textLine("Hi Vic,  how can I help?", true, "10:16"),
                     textLine("Order 12\nwas late", false, "10:17")};
        chat.List[2].Continuation = true;
        chat.WrapUpEnabled = true;
        chat.WrapUpMessage = "Outcome";
        chat.WrapUpType = "buttons";
        chat.WrapUpOptions = "Resolved|Escalated";
        chat.PreviewMessage = "thank";
        const QString page = chat.ChatHTML();

        // Matches a \r with no \n after it or a \n with no \r before it, so each line break in the
        // page must be a full \r\n.
        QVERIFY(!page.contains(QRegularExpression("\r(?!\n)|(?<!\r)\n")));
        // The head is the chat page head for two survey rows, scrolling, padding 5.
        const QString body = golden("chatpage-body.html");
        QVERIFY(!body.isEmpty());
        // The page is folded to \n first, so the head and the stored body must hold bare \n here.
        // The replacement works on a copy because it changes the string in place.
        QCOMPARE(QString(page).replace("\r\n", "\n"), modGlobals::Globals->ChatHTMLHeader(2, true, 5) + body);
    }

    void pageParts_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("survey");
        QTest::addColumn<bool>("wrapUp");
        QTest::newRow("no survey, own chat") << "" << false << true;
        // The form is enabled and would show at once in an own chat, so its absence in this row
        // and the next comes from the chat's state alone.
        QTest::newRow("monitored: no wrap-up") << "monitored" << true << false;
        QTest::newRow("operator-to-operator: no wrap-up") << "o2o" << true << false;
    }
    void pageParts()
    {
        QFETCH(QString, state);
        QFETCH(bool, survey);
        QFETCH(bool, wrapUp);
        clsChat chat = wrapUpChat("buttons", "", "Yes");
        chat.IsMonitoredByMe = state.contains("monitored");
        chat.IsOtherOperator = state.contains("o2o");
        if (survey)
            chat.PreChatSurveyLines = {surveyRow("Name", "Vic")};
        const QString page = chat.ChatHTML();
        // The survey div is there with or without rows; without them it is empty and has no class.
        // The two checks together rule out both forms appearing at once.
        QCOMPARE(page.contains("<div id='survey'></div>\r\n"), !survey);
        QCOMPARE(page.contains("<div id='survey' class='surveybackground'>\r\n"), survey);
        QCOMPARE(page.contains("id='wrapup'"), wrapUp);
        QVERIFY(page.contains(
            "<div id='preview'></div>\r\n<div id='lastelement'></div>\r\n</div></body></html>"));
        QVERIFY(page.endsWith("</body></html>"));
    }

    void hostileTextThroughThePage()
    {
        // HOSTILE goes into each text the page shows: options, message, survey, names, chat lines
        // and preview. It must not contain |, or the two options would split into more.
        clsChat chat = wrapUpChat("list", "", HOSTILE + "|" + HOSTILE);
        chat.WrapUpMessage = HOSTILE;
        chat.PreChatSurveyLines = {surveyRow(HOSTILE, HOSTILE)};
        clsChatLine visitor = textLine(HOSTILE, false, "10:15");
        visitor.VisitorName = HOSTILE;
        clsChatLine op = textLine(HOSTILE, true, "10:16");
        op.OperatorName = HOSTILE;
        chat.List = {visitor, op};
        chat.PreviewMessage = HOSTILE;
        const QString page = chat.ChatHTML();

        QVERIFY(!page.contains("'\"<>&"));
        QVERIFY(!page.contains("javascript:alert(1)'") && !page.contains("href='javascript"));
        // The head brings its own script elements, so the page is compared with the count in a
        // head for one survey row. Chat text must add none.
        QCOMPARE(page.count("<script"), modGlobals::Globals->ChatHTMLHeader(1, true, 5).count("<script"));
        // The ten places are two option labels, the message, the survey name and answer, two chat
        // lines, two names and the preview. The option values don't count, as they are
        // percent-encoded.
        QCOMPARE(page.count("&#39;&quot;&lt;&gt;&amp; javascript:alert(1)"), 10);
        QVERIFY(page.contains("\U0001F600"));
        QCOMPARE(linkedOptions(page), (QStringList{HOSTILE, HOSTILE}));

        // The page above shows the select list, so the chosen value of a done wrap-up needs a chat
        // of its own.
        clsChat done = wrapUpChat("list", "", "", "done");
        done.WrapUpValue = HOSTILE;
        QVERIFY(done.WrapUpHTML().contains(">" + HOSTILE_ESCAPED + "</div>"));
    }
};

// The .moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same unit.
BRELVO_TEST_MAIN(TestChatPage)
#include "test_chatpage.moc"
