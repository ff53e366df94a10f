/*
 * Checks the HTML that clsOperators builds for a list of operators and the parts that a single
 * clsOperator adds to it. Chats go straight into the shared list modGlobals::ChattingVisitors,
 * while operators come in as tab-separated records through Update, or are set up field by field.
 * The two meet only when the HTML or the names are asked for, so chats and operators must both be
 * in place before that. Results are compared with a stored page or with exact fragments.
 */
#include "core/textchars.h"
#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "support/testmain.h"

namespace {

// Stands between two records in the text given to clsOperators::Update, as goldenPage shows.
const QString ESC = QString(QChar(27));
// Outside text that must never reach a page as mark-up.
const QString HOSTILE =
    QStringLiteral("'\"<>& javascript:alert(1)\r\n") + QChar(0) + QStringLiteral("\U0001F600");
// Only the five mark-up characters change. The script text, the line end, the zero character and
// the emoji must come through as they are.
const QString HOSTILE_ESCAPED = QStringLiteral("&#39;&quot;&lt;&gt;&amp; javascript:alert(1)\r\n") +
                                QChar(0) + QStringLiteral("\U0001F600");

// The operators record with the fields the page shows.
QString record(qint64 connection, const QString &name, const QString &dept, qint64 status, qint64 chats,
               const QString &skills = {}, const QString &message = {})
{
    // The place of a field is its meaning: counted from 0, the name is 2, the department 3, the
    // status 4, the chats 7, the skills 10 and the message 12. A tab or ESC inside an argument
    // would shift or split the record; HOSTILE has neither.
    return QStringList{QString::number(connection),
                       "10.0.0.1",
                       name,
                       dept,
                       QString::number(status),
                       "en",
                       "user",
                       QString::number(chats),
                       "4",
                       "r",
                       skills,
                       "grp",
                       message,
                       "Linux",
                       "2.1"}
        .join('\t');
}

void addChat(qint64 operatorConnection, const QString &visitorName)
{
    // Never reset, so numbers run on from case to case: the first chat gets connection 1001 and
    // uid1, the next 1002 and uid2.
    static int next = 0;
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->Connection = 1000 + ++next;
    chat->ChatSession.ChatUID = QStringLiteral("uid%1").arg(next);
    chat->TalkingToConnection = operatorConnection;
    chat->Name = visitorName;
    modGlobals::ChattingVisitors->Append(chat);
}

QString golden(const QString &name)
{
    QFile file(qEnvironmentVariable("BRELVO_TEST_DATA") + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The stored file must have bare LF line ends. A CR in it would stay in front of each EOL and
    // the comparison would fail.
    return QString::fromUtf8(file.readAll()).replace(QLatin1Char('\n'), modGlobals::EOL);
}

} // namespace

class TestOperatorsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. The rows of chattingToNames count on an
    // empty chat list here, since each adds its own chats.
    void init() { modGlobals::CreateObjects(); }

    void chattingToNames_data()
    {
        QTest::addColumn<qint64>("currentChats");
        QTest::addColumn<QStringList>("chats"); // "operator:visitor name" in list order
        QTest::addColumn<QString>("expected");

        const QStringList two = {"7:Vic", "9:Other", "7:Val"};
        QTest::newRow("two chats in list order") << qint64(2) << two << "Vic, Val";
        QTest::newRow("no chats counted: list not read") << qint64(0) << two << "";
        QTest::newRow("negative count") << qint64(-1) << two << "";
        // The count only decides whether the list is read. It does not pad the result: 5 counted
        // and one found gives one name.
        QTest::newRow("count above the chats found") << qint64(5) << QStringList{"7:Vic"} << "Vic";
        QTest::newRow("none of this operator") << qint64(1) << QStringList{"9:Other"} << "";
        // The comma depends on the text gathered so far, not on the name. An empty name in front
        // leaves the text empty, so Val gets no comma; after Vic it still brings one.
        QTest::newRow("empty name first adds nothing") << qint64(2) << QStringList{"7:", "7:Val"} << "Val";
        QTest::newRow("empty name later adds the comma")
            << qint64(2) << QStringList{"7:Vic", "7:"} << "Vic, ";
    }
    void chattingToNames()
    {
        QFETCH(qint64, currentChats);
        QFETCH(QStringList, chats);
        for (const QString &c : chats)
            addChat(c.section(':', 0, 0).toLongLong(), c.section(':', 1));
        clsOperator op;
        op.Connection = 7;
        op.CurrentChats = currentChats;
        QTEST(op.ChattingToNames(), "expected");
    }

    void goldenPage()
    {
        addChat(7, "Vic");
        addChat(9, "Zed"); // Bob's count says 0, so this chat is not shown
        addChat(7, "Val");
        clsOperators ops;
        ops.Update(record(7, "Ann", "Sales", 0, 2, "French") + ESC + record(9, "Bob", "", 1, 0, {}, "lunch"));
        const QString expected = golden("operators-page.html");
        // golden() gives an empty string when the file cannot be opened, so that case stops here
        // and not as a page difference.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ops.HTML(), expected);

        // An empty list: the head, then the body's two tags.
        clsOperators none;
        const qsizetype bodyEnd =
            expected.indexOf("<body>") + QStringLiteral("<body>").size() + modGlobals::EOL.size();
        QCOMPARE(none.HTML(), expected.left(bodyEnd) + "</body></html>" + modGlobals::EOL);
    }

    void onlineClassOnlyForStatusZero_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("classes");
        QTest::newRow("on line") << qint64(0) << "class='operator online'>";
        QTest::newRow("busy") << qint64(1) << "class='operator'>";
        QTest::newRow("away") << qint64(3) << "class='operator'>";
        QTest::newRow("unknown") << qint64(-1) << "class='operator'>";
    }
    void onlineClassOnlyForStatusZero()
    {
        QFETCH(qint64, status);
        QFETCH(QString, classes);
        clsOperator op;
        op.Status = status;
        // Only the first line of the box is looked at. The closing quote belongs to the expected
        // text, so the plain class cannot match an online box.
        QVERIFY(op.HTMLBox().section(modGlobals::EOL, 0, 0).endsWith(classes));
    }

    void outsideTextOnlyEscaped()
    {
        addChat(7, HOSTILE);
        clsOperators ops;
        // The chat count of 1 is needed for the visitor's name to be shown at all.
        ops.Update(record(7, HOSTILE, HOSTILE, 0, 1, HOSTILE, HOSTILE));
        const QString page = ops.HTML();

        QVERIFY(page.contains("<div class='name'>" + HOSTILE_ESCAPED + "</div>"));
        QVERIFY(page.contains("<div class='dept'>" + HOSTILE_ESCAPED + " - " + HOSTILE_ESCAPED + "</div>"));
        QVERIFY(page.contains("<div class='stat'>On Line (" + HOSTILE_ESCAPED + ")</div>"));
        QVERIFY(page.contains("<div class='names'>" + HOSTILE_ESCAPED + "</div>"));
        QVERIFY(!page.contains("'\"<>&"));
        QCOMPARE(page.count("<script"), 1);             // the page's own
        // One in the name, two in the department line, one in the status and one in the names make
        // 5. The equal count of whole escaped texts below leaves no copy over.
        QCOMPARE(page.count("javascript:alert(1)"), 5); // every one inside an escaped text
        QCOMPARE(page.count(HOSTILE_ESCAPED), 5);
    }
};

BRELVO_TEST_MAIN(TestOperatorsPage)
#include "test_operatorspage.moc"
