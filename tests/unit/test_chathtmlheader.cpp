/*
 * Checks the head that ChatHTMLHeader builds from a survey line count, a scroll flag and a
 * padding. One test compares a whole head with a stored copy, a table test picks single values out
 * of the style sheet, and the last sets a scrolling head against a still one. Each call uses a
 * fresh clsGlobals, so the tests share no state.
 */
#include <QtTest>

#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/testmain.h"

class TestChatHtmlHeader : public QObject
{
    Q_OBJECT
private slots:
    void goldenText();
    void surveyHeightsAndPadding_data();
    void surveyHeightsAndPadding();
    void withoutScrollToBottom();
};

void TestChatHtmlHeader::goldenText()
{
    QFile golden(qEnvironmentVariable("BRELVO_TEST_DATA") +
                 QStringLiteral("/chathtmlheader-3lines-scroll-pad0.html"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QString expected = QString::fromUtf8(golden.readAll());
    // The stored copy has bare \n line ends, which must become EOL before the exact comparison.
    expected.replace(QLatin1Char('\n'), modGlobals::EOL);
    const clsGlobals g;
    QCOMPARE(g.ChatHTMLHeader(3, true, 0), expected);
}

// The survey box heights and the paddings as they appear in the head's style sheet.
void TestChatHtmlHeader::surveyHeightsAndPadding_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("printHeight");
    QTest::addColumn<QString>("screenPadding");
    QTest::addColumn<QString>("printPadding");
    QTest::newRow("no survey") << 0 << 5 << 0 << 0 << "padding-left:5px;padding-right:5px"
                               << "padding-left:5px;padding-right:5px";
    QTest::newRow("three lines") << 3 << 5 << 59 << 54 << "padding-left:5px;padding-right:5px"
                                 << "padding-left:5px;padding-right:5px";
    // On screen the expected height is 18 px a line plus 5, counting at most 8 lines: 8 * 18 + 5 =
    // 149. Print has no cap and no extra: 12 * 18 = 216.
    QTest::newRow("screen box capped at eight")
        << 12 << 5 << 149 << 216 << "padding-left:5px;padding-right:5px"
        << "padding-left:5px;padding-right:5px";
    QTest::newRow("padding 10, print right stays 5")
        << 1 << 10 << 23 << 18 << "padding-left:10px;padding-right:10px"
        << "padding-left:10px;padding-right:5px";
}

void TestChatHtmlHeader::surveyHeightsAndPadding()
{
    QFETCH(int, lines);
    QFETCH(int, padding);
    QFETCH(int, screenHeight);
    QFETCH(int, printHeight);
    QFETCH(QString, screenPadding);
    QFETCH(QString, printPadding);
    const QString head = clsGlobals().ChatHTMLHeader(lines, true, padding);
    const qsizetype printAt = head.indexOf(QStringLiteral("@media print"));
    // With -1, left and mid would both return the whole head, and a print rule could pass for a
    // screen rule.
    QVERIFY(printAt > 0);
    const QString screen = head.left(printAt);
    const QString print = head.mid(printAt);

    // [^}]* keeps the match inside one rule block. Without a match the capture is empty and toInt
    // gives 0.
    static const QRegularExpression survey(QStringLiteral("\\.surveybackground \\{[^}]*height:(\\d+)px"));
    QCOMPARE(survey.match(screen).captured(1).toInt(), screenHeight);
    QCOMPARE(survey.match(print).captured(1).toInt(), printHeight);
    QVERIFY2(screen.contains(QStringLiteral(".chatcontainer {") + screenPadding), qPrintable(screen));
    QVERIFY2(print.contains(QStringLiteral(".chatcontainer {") + printPadding), qPrintable(print));
    const QString p = QString::number(padding);
    QVERIFY(head.contains(QStringLiteral(".wrapupmessage {font-weight:bold;padding-left:%1px;}").arg(p)));
}

void TestChatHtmlHeader::withoutScrollToBottom()
{
    const clsGlobals g;
    const QString scrolled = g.ChatHTMLHeader(2, true, 10);
    const QString still = g.ChatHTMLHeader(2, false, 10);
    // Without scrolling, toBottom stays defined with an empty body, so a call to it still finds a
    // function.
    QVERIFY(still.contains(QStringLiteral(" <script lang='javascript'>function toBottom() {}</script>") +
                           modGlobals::EOL));
    QVERIFY(!still.contains(QStringLiteral("lastelement")));
    QVERIFY(scrolled.contains(QStringLiteral("lastelement")));
    QVERIFY(still.endsWith(QStringLiteral("<body onload='scaleChat()' onresize='scaleChat()'>") +
                           modGlobals::EOL));
}

BRELVO_TEST_MAIN(TestChatHtmlHeader)
#include "test_chathtmlheader.moc"
