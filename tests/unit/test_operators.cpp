/*
 * Checks the operator list from the server's text to the strings shown for an operator. Records
 * built by record() go through clsOperators::Update, which replaces the list, and the results are
 * read back by position, by connection number or as a list of departments. The status and
 * department texts are tested on single operators filled in by hand, so they do not depend on the
 * parsing. Update also writes to the debug notes, which are shared by the whole process and have
 * to be cleared before they are counted.
 */
#include "core/debugnotes.h"
#include "model/operators.h"
#include "support/testmain.h"

namespace {

// Separates the records in the text given to Update; TAB separates the fields within a record.
const QString ESC = QString(QChar(27));
const QString TAB = QStringLiteral("\t");

// A record of `count` fields: connection, IP, name, department, status, language, user, current
// chats, max chats, rights, skills, group, then message, platform, version and spares.
QString record(const QString &connection, const QString &name, int count = 12, const QString &status = "0",
               const QString &chats = "1", const QString &maxChats = "4")
{
    const QStringList all = {connection, "10.0.0.1", name, "Sales", status, "en",  "u" + connection,
                             chats,      maxChats,   "r",  "sk",    "grp",  "msg", "Linux",
                             "2.1",      "spare"};
    // Cuts from the end, so a shorter record loses its last fields first: 12 fields stop at "grp",
    // 15 reach the version "2.1" and 16 include the spare.
    return all.mid(0, count).join(TAB);
}

// One line per operator with the properties the record table varies.
QString summary(const clsOperator &op)
{
    // The last three values are empty unless the record was long enough, which is why a 12-field
    // record ends in bare bars: "5|Ann|0|1|4|||".
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(op.Connection)
        .arg(op.Name)
        .arg(op.Status)
        .arg(op.CurrentChats)
        .arg(op.MaxChats)
        .arg(op.StatusMessage, op.ClientPlatform, op.ClientVersion);
}

QStringList summaries(const clsOperators &ops)
{
    QStringList out;
    // Positions run from 1 up to and including ListCount(). Starting at 0 would dereference an
    // empty result.
    for (qint64 i = 1; i <= ops.ListCount(); ++i)
        out << summary(*ops.Item(i));
    return out;
}

// Fills just the properties that the text functions use and bypasses Update, so a status such as
// -1 can be set directly.
clsOperator makeOperator(qint64 status, const QString &name, const QString &dept, const QString &skills = {},
                         const QString &message = {})
{
    clsOperator op;
    op.Status = status;
    op.Name = name;
    op.Department = dept;
    op.Skills = skills;
    op.StatusMessage = message;
    return op;
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void update_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty data") << QString() << QStringList();
        // Separators at the start, in the middle and at the end produce empty records. They must
        // leave no gaps, so Bob is at position 2 and Cy at 3.
        QTest::newRow("empty records take no place")
            << ESC + record("1", "Ann") + ESC + ESC + record("2", "Bob") + ESC + record("3", "Cy") + ESC
            << QStringList{"1|Ann|0|1|4|||", "2|Bob|0|1|4|||", "3|Cy|0|1|4|||"};
        QTest::newRow("12 fields") << record("5", "Ann", 12) << QStringList{"5|Ann|0|1|4|||"};
        // The thirteenth field holds "msg", yet the message stays empty: message, platform and
        // version are read together once a record has 15 fields.
        QTest::newRow("13 fields read as 12") << record("5", "Ann", 13) << QStringList{"5|Ann|0|1|4|||"};
        QTest::newRow("14 fields read as 12") << record("5", "Ann", 14) << QStringList{"5|Ann|0|1|4|||"};
        QTest::newRow("15 fields: platform before version")
            << record("5", "Ann", 15) << QStringList{"5|Ann|0|1|4|msg|Linux|2.1"};
        QTest::newRow("16 fields read as 15")
            << record("5", "Ann", 16) << QStringList{"5|Ann|0|1|4|msg|Linux|2.1"};
        // Numbers are read from the start of the field and stop at the first letter: "12ab" gives
        // connection 12, "2x" status 2 and "3 chats" 3.
        QTest::newRow("number followed by letters")
            << record("12ab", "Ann", 12, "2x", "3 chats") << QStringList{"12|Ann|2|3|4|||"};
        QTest::newRow("letters and empty read as 0")
            << record("abc", "Ann", 12, "", "x") << QStringList{"0|Ann|0|0|4|||"};
        // Truncation drops the fraction on both sides of zero: -2.5 becomes -2, not -3, and a
        // maximum of -0.5 becomes 0.
        QTest::newRow("fractions truncate toward zero")
            << record("3.9", "Ann", 12, "-2.5", "1.99", "-0.5") << QStringList{"3|Ann|-2|1|0|||"};
        // An unknown status is stored as it came. The text functions later give it an empty name,
        // as statusTexts shows.
        QTest::newRow("status outside 0..3 kept")
            << record("4", "Ann", 12, "7") << QStringList{"4|Ann|7|1|4|||"};
        QTest::newRow("texts kept as sent") << record("6", " aNN ") << QStringList{"6| aNN |0|1|4|||"};
        // Five fields are too few for an operator. Cy moves up to position 2, and the records
        // around the short one are not lost with it.
        QTest::newRow("a short record is skipped, the others stay")
            << record("1", "Ann") + ESC + record("2", "Short", 5) + ESC + record("3", "Cy")
            << QStringList{"1|Ann|0|1|4|||", "3|Cy|0|1|4|||"};
        QTest::newRow("a record of blanks is short") << QStringLiteral("   ") << QStringList();
    }
    void update()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, expected);
        clsOperators ops;
        ops.Update(record("99", "Old")); // every update starts from an empty list
        ops.Update(data);
        QCOMPARE(summaries(ops), expected);
        QCOMPARE(ops.ListCount(), ops.List().size());
        // Positions outside 1 to ListCount() give an empty result. With an empty list this covers
        // 0 and 1.
        QVERIFY(!ops.Item(0));
        QVERIFY(!ops.Item(ops.ListCount() + 1));
    }

    void shortRecordIsNoted()
    {
        // Earlier tests in this process also feed in short records and may leave notes, so the
        // count of 1 holds only after clearing.
        DebugNotes::Clear();
        clsOperators ops;
        ops.Update(record("2", "Short", 5));
        QCOMPARE(DebugNotes::Recent().size(), 1);
    }

    void lookupByConnection()
    {
        clsOperators ops;
        QVERIFY(!ops.OperatorFromConnection(7));

        // Connection 7 occurs twice. Both entries stay in the list, and the lookup must settle on
        // the first.
        ops.Update(record("7", "First") + ESC + record("3", "Other") + ESC + record("7", "Second"));
        QCOMPARE(ops.ListCount(), 3);
        QCOMPARE(ops.Item(1)->Name, QStringLiteral("First"));
        QCOMPARE(ops.Item(3)->Name, QStringLiteral("Second"));
        QCOMPARE(ops.OperatorFromConnection(7), ops.Item(1));
        QCOMPARE(ops.OperatorFromConnection(3), ops.Item(2));
        QVERIFY(!ops.OperatorFromConnection(8));

        // The lookup follows the list after a replacement, also for the same operators.
        const auto before = ops.OperatorFromConnection(3);
        ops.Update(record("3", "Other"));
        QVERIFY(!ops.OperatorFromConnection(7));
        // Equal data still makes a new entry. The old one is kept alive by before, so its address
        // cannot be reused and the comparison is reliable.
        QVERIFY(ops.OperatorFromConnection(3) != before);
        QCOMPARE(before->Name, QStringLiteral("Other")); // a kept entry stays usable
        ops.Update(QString());
        QVERIFY(!ops.OperatorFromConnection(3));
    }

    void statusTexts_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("fullText");
        QTest::addColumn<QString>("nameDeptStatus");

        QTest::newRow("on line") << qint64(0) << ""
                                 << "On Line"
                                 << "On Line"
                                 << "Ann (Sales) - On Line";
        QTest::newRow("busy with message") << qint64(1) << "at lunch"
                                           << "Busy"
                                           << "Busy (at lunch)"
                                           << "Ann (Sales) - Busy";
        QTest::newRow("be right back") << qint64(2) << ""
                                       << "Be Right Back"
                                       << "Be Right Back"
                                       << "Ann (Sales) - Be Right Back";
        QTest::newRow("away") << qint64(3) << ""
                              << "Away"
                              << "Away"
                              << "Ann (Sales) - Away";
        QTest::newRow("unknown 4") << qint64(4) << ""
                                   << ""
                                   << ""
                                   << "Ann (Sales) - ";
        // The message is appended to whatever the status text is. With an empty text that leaves "
        // (m)", whose leading blank is expected.
        QTest::newRow("unknown -1 with message") << qint64(-1) << "m"
                                                 << ""
                                                 << " (m)"
                                                 << "Ann (Sales) - ";
    }
    void statusTexts()
    {
        QFETCH(qint64, status);
        QFETCH(QString, message);
        const clsOperator op = makeOperator(status, "Ann", "Sales", {}, message);
        // QTEST fetches the expected value from the named column itself, which is why these
        // columns have no QFETCH.
        QTEST(op.StatusText(), "statusText");
        QTEST(op.StatusFullText(), "fullText");
        QTEST(op.NameDeptStatus(), "nameDeptStatus");
    }

    void departmentTexts_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("skills");
        QTest::addColumn<QString>("nameDeptStatus");
        QTest::addColumn<QString>("departmentAndSkills");

        // The parentheses go together with the department, and " - " joins department and skills
        // only when both are present. A lone one stands without a separator.
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Ann - Busy"
                                 << "";
        QTest::newRow("department only") << "Sales"
                                         << ""
                                         << "Ann (Sales) - Busy"
                                         << "Sales";
        QTest::newRow("skills only") << ""
                                     << "French"
                                     << "Ann - Busy"
                                     << "French";
        QTest::newRow("both") << "Sales"
                              << "French"
                              << "Ann (Sales) - Busy"
                              << "Sales - French";
    }
    void departmentTexts()
    {
        QFETCH(QString, department);
        QFETCH(QString, skills);
        // The status is fixed at 1, so "Busy" is constant and the rows differ only through
        // department and skills.
        const clsOperator op = makeOperator(1, "Ann", department, skills);
        QTEST(op.NameDeptStatus(), "nameDeptStatus");
        QTEST(op.DepartmentAndSkills(), "departmentAndSkills");
    }

    void departments()
    {
        clsOperators ops;
        QCOMPARE(ops.Departments(), QString());

        // Replaces field 3 of a complete record. split keeps empty fields, so the other positions
        // do not move.
        const auto withDept = [](const QString &conn, const QString &dept) {
            QStringList f = record(conn, "Op" + conn).split(TAB);
            f[3] = dept;
            return f.join(TAB);
        };
        // "sales" differs from "Sales" only in case and adds no entry, and the empty department is
        // left out. The first spelling remains, and a tab follows every name, the last one
        // included.
        ops.Update(withDept("1", "Sales") + ESC + withDept("2", "Support") + ESC + withDept("3", "sales") +
                   ESC + withDept("4", ""));
        QCOMPARE(ops.Departments(), QStringLiteral("Sales\tSupport\t"));
    }
};

BRELVO_TEST_MAIN(TestOperators)
#include "test_operators.moc"
