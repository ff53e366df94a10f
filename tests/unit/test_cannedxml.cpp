/*
 * Checks how canned responses are merged from the service's XML reply and how a response is
 * shortened for a menu. UpdateFromXML accepts two element forms and adds to the collection instead
 * of replacing it, so a repeated reply changes nothing. The helpers build replies out of single
 * elements, and summary turns the result into one line per subject, with IDs and keywords, for
 * comparison.
 */
#include "model/chatcannedresponses.h"
#include "support/testmain.h"

namespace {

// One element of the "clsCannedInfo" form, children in the order the service writes them.
QString info(const QString &id, const QString &subject, const QString &content, const QString &parent = "4")
{
    // The keywords are made from the ID, so the summary shows which element a response came from.
    return "<clsCannedInfo><CannedID>" + id + "</CannedID><SiteKeys>1,3</SiteKeys><ParentCannedID>" + parent +
           "</ParentCannedID><Content>" + content + "</Content><Keywords>kw" + id +
           "</Keywords><SkillID>2</SkillID>"
           "<Subject>" +
           subject + "</Subject></clsCannedInfo>";
}

// One element of the "CannedResponse" form.
QString canned(const QString &id, const QString &subject, const QString &content)
{
    // This form names its sites SiteIDs instead of SiteKeys; both end up in the response's
    // SiteKeys.
    return "<CannedResponse><CannedID>" + id + "</CannedID><ParentCannedID>0</ParentCannedID><Content>" +
           content + "</Content><Keywords>k</Keywords><SkillID>5</SkillID><Subject>" + subject +
           "</Subject><SiteIDs>9</SiteIDs></CannedResponse>";
}

QString reply(const QString &array, const QStringList &elements)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + array + ">\r\n" + elements.join("\r\n") +
           "\r\n</" + array + ">";
}

// "Subject(ID,ParentID): response{Keywords,Skills,ID,SiteKeys}; ..." per subject.
QStringList summary(const clsChatCannedResponses &all)
{
    QStringList out;
    for (const auto &s : all.Subjects) {
        QStringList responses;
        // SiteKeys may hold a comma itself: in "{kw12,2,12,1,3}" the keywords are kw12, the skill
        // 2, the ID 12 and the site keys "1,3".
        for (const auto &r : s->Responses)
            responses << QStringLiteral("%1{%2,%3,%4,%5}")
                             .arg(r->Response, r->Keywords, r->Skills)
                             .arg(r->ID)
                             .arg(r->SiteKeys);
        out << QStringLiteral("%1(%2,%3): %4")
                   .arg(s->Subject)
                   .arg(s->ID)
                   .arg(s->ParentID)
                   .arg(responses.join("; "));
    }
    return out;
}

} // namespace

class TestCannedXml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");

        const QString infoArray = "ArrayOfClsCannedInfo";
        // The second element says "hours" and has parent 6, but it joins the subject made by the
        // first, which keeps its spelling, ID 12 and parent 4. Each response still has the ID and
        // keywords of its own element.
        QTest::newRow("one subject, two responses, first element's ids")
            << reply(infoArray,
                     {info("12", "Hours", "We open at 9."), info("13", "hours", "We close at 5.", "6")})
            << QStringList{"Hours(12,4): We open at 9.{kw12,2,12,1,3}; We close at 5.{kw13,2,13,1,3}"};
        QTest::newRow("CannedResponse form takes SiteIDs")
            << reply("ArrayOfCannedResponse", {canned("7", "Billing", "Please hold.")})
            << QStringList{"Billing(7,0): Please hold.{k,5,7,9}"};
        QTest::newRow("form found in any letter case")
            << reply(infoArray, {info("1", "S", "r").replace("clsCannedInfo", "CLSCANNEDINFO")})
            << QStringList{"S(1,4): r{kw1,2,1,1,3}"};
        // The first element has an empty Content and the second has none at all; both leave a
        // subject without responses.
        QTest::newRow("empty content makes the subject only")
            << reply(infoArray, {info("3", "Empty", ""),
                                 info("4", "Bare", "x").remove(QRegularExpression("<Content>.*</Content>"))})
            << QStringList{"Empty(3,4): ", "Bare(4,4): "};
        // The later duplicate is dropped as a whole, so the response keeps kw1 and ID 1 of the
        // first element.
        QTest::newRow("same text in other letter case is one response")
            << reply(infoArray, {info("1", "S", "Hello"), info("2", "S", "HELLO")})
            << QStringList{"S(1,4): Hello{kw1,2,1,1,3}"};
        QTest::newRow("an empty element does not end the reading")
            << reply(infoArray, {info("1", "A", "a"), "<clsCannedInfo></clsCannedInfo>", info("2", "B", "b")})
            << QStringList{"A(1,4): a{kw1,2,1,1,3}", "B(2,4): b{kw2,2,2,1,3}"};
        // Children are found by name, not by place. Those left out give 0 for a number, as for the
        // parent here, and empty text for keywords and skill.
        QTest::newRow("children in another order")
            << reply(infoArray,
                     {"<clsCannedInfo><Subject>Late</Subject><SiteKeys>8</SiteKeys><Content>c</Content>"
                      "<CannedID>5</CannedID></clsCannedInfo>"})
            << QStringList{"Late(5,0): c{,,5,8}"};
        // What was read before the unclosed element stays, and nothing of subject B is added.
        QTest::newRow("an unclosed element ends the reading")
            << reply(infoArray, {info("1", "A", "a"), "<clsCannedInfo><Subject>B</Subject>"})
            << QStringList{"A(1,4): a{kw1,2,1,1,3}"};
        QTest::newRow("no element adds nothing")
            << QStringLiteral("<html>Service unavailable</html>") << QStringList();
        QTest::newRow("empty text adds nothing") << QString() << QStringList();
        // Entities are not decoded and outer blanks are not trimmed, so "&amp;" appears in the
        // result as it stood in the XML.
        QTest::newRow("values are taken raw")
            << reply(infoArray, {info("1", "A&amp;B", " Fish &amp; chips ")})
            << QStringList{"A&amp;B(1,4):  Fish &amp; chips {kw1,2,1,1,3}"};
    }
    void fromXml()
    {
        QFETCH(QString, xml);
        clsChatCannedResponses all;
        all.UpdateFromXML(xml);
        QTEST(summary(all), "expected");
    }

    void addsToWhatIsThere()
    {
        clsChatCannedResponses all;
        // Responses from plain text have ID 0 and neither keywords nor site keys, which tells them
        // from those of the reply.
        all.Update("Hours|We open at 9.\tGreetings|Hello\t");
        const QString xml = reply("ArrayOfClsCannedInfo", {info("12", "HOURS", "we open at 9."),
                                                           info("13", "Hours", "We close at 5."),
                                                           info("20", "Billing", "Please hold.")});
        all.UpdateFromXML(xml);
        const QStringList once = summary(all);
        // "we open at 9." is known in other letters, so the old entry stays and does not take over
        // ID 12 or its keywords. The second response is appended to the old subject, and the new
        // subject goes last.
        QCOMPARE(once,
                 (QStringList{"Hours(0,0): We open at 9.{,,0,}; We close at 5.{kw13,2,13,1,3}",
                              "Greetings(0,0): Hello{,,0,}", "Billing(20,4): Please hold.{kw20,2,20,1,3}"}));

        // The same reply again (the next login) lists nothing twice.
        all.UpdateFromXML(xml);
        QCOMPARE(summary(all), once);
    }

    void responseForMenu_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("menu");

        // The differing last letter shows that the hundredth character itself is kept. With one
        // more, 97 characters and three dots make 100 again.
        const QString hundred = QString(99, 'a') + "b";
        QTest::newRow("100 characters whole") << hundred << hundred;
        QTest::newRow("101 characters cut to 100") << hundred + "c" << QString(97, 'a') + "...";
        QTest::newRow("CR LF becomes one blank") << "Hello\r\nWorld"
                                                 << "Hello World";
        QTest::newRow("lone LF joins") << "Hello\nWorld"
                                       << "HelloWorld";
        QTest::newRow("TAB and lone CR become blanks") << "a\tb\rc"
                                                       << "a b c";
        // The raw text has 50 + 2 + 49 = 101 characters, but CR LF shrinks to one blank first, so
        // 100 remain and nothing is cut.
        QTest::newRow("line ends before counting")
            << QString(50, 'x') + "\r\n" + QString(49, 'y') << QString(50, 'x') + " " + QString(49, 'y');
        // This emoji takes two UTF-16 units in a QString. After 99 letters the text has 101 units
        // but 100 characters, so it stays whole.
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("emoji counts once") << QString(99, 'a') + emoji << QString(99, 'a') + emoji;
        // 96 letters, two emoji and three letters are 101 characters, so 97 are kept: the letters
        // and one emoji. Cutting at 97 units would leave half of the pair.
        QTest::newRow("emoji never split")
            << QString(96, 'a') + emoji + emoji + "bcd" << QString(96, 'a') + emoji + "...";
    }
    void responseForMenu()
    {
        QFETCH(QString, response);
        clsChatCannedResponse r;
        r.Response = response;
        QTEST(r.ResponseForMenu(), "menu");
        // The menu text is a shortened copy; the stored response must keep its line ends and full
        // length.
        QCOMPARE(r.Response, response);
    }
};

BRELVO_TEST_MAIN(TestCannedXml)
#include "test_cannedxml.moc"
