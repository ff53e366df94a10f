/*
 * Checks how clsSkills reads its list from one text block and counts the children of a skill.
 * record() builds a tab-separated record, the tests join records with the ESC character, and
 * summaries() flattens the parsed list to strings, so one comparison covers order, IDs, parents
 * and names together. The update rows go through a list that is already filled; the other tests
 * look at single fields and child counts.
 */
#include "model/skills.h"
#include "support/testmain.h"

namespace {

const QString ESC = QString(QChar(27));

QString record(const QString &id, const QString &parent, const QString &name)
{
    return QStringList{id, parent, name, "desc " + name, "admin", name + "@example.com", "kw"}.join('\t');
}

QStringList summaries(const clsSkills &skills)
{
    QStringList out;
    // Positions start at 1, so the loop runs up to and including ListCount(); an empty list gives
    // an empty result.
    for (qint64 i = 1; i <= skills.ListCount(); ++i) {
        const auto s = skills.Item(i);
        out << QStringLiteral("%1|%2|%3").arg(s->ID).arg(s->ParentID).arg(s->Name);
    }
    return out;
}

} // namespace

class TestSkills : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void update_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty data") << QString() << QStringList();
        QTest::newRow("empty records take no place")
            << ESC + record("1", "0", "A") + ESC + ESC + record("2", "1", "B") + ESC
            << QStringList{"1|0|A", "2|1|B"};
        // The leading whole number of a field counts: "12ab" gives 12, "3.9" gives 3, "-2.5" gives
        // -2, and "abc" gives 0.
        QTest::newRow("odd numbers") << record("12ab", "abc", "A") + ESC + record("3.9", "-2.5", "B")
                                     << QStringList{"12|0|A", "3|-2|B"};
        QTest::newRow("fields after the seventh ignored")
            << record("1", "0", " A ") + "\textra" << QStringList{"1|0| A "};
        QTest::newRow("a short record is skipped, the others stay")
            << record("1", "0", "A") + ESC + "2\t1\tShort" + ESC + record("3", "1", "C")
            << QStringList{"1|0|A", "3|1|C"};
        // An ID is no unique key here: both records stay, in the order they came.
        QTest::newRow("same ID twice")
            << record("5", "0", "A") + ESC + record("5", "0", "B") << QStringList{"5|0|A", "5|0|B"};
    }
    void update()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, expected);
        clsSkills skills;
        // The second Update must replace these two skills, not add to them; the "empty data" row
        // then expects an empty list.
        skills.Update(record("8", "0", "Old") + ESC + record("9", "8", "Older"));
        skills.Update(data);
        QCOMPARE(summaries(skills), expected);
    }

    void allFieldsRead()
    {
        clsSkills skills;
        skills.Update(record("4", "2", "French"));
        const auto s = skills.Item(1);
        QCOMPARE(s->Description, QStringLiteral("desc French"));
        QCOMPARE(s->CreatedByUser, QStringLiteral("admin"));
        QCOMPARE(s->Email, QStringLiteral("French@example.com"));
        QCOMPARE(s->Keywords, QStringLiteral("kw"));
    }

    void childCount()
    {
        clsSkills skills;
        skills.Update(record("1", "0", "Languages") + ESC + record("2", "1", "French") + ESC +
                      record("3", "1", "German") + ESC + record("4", "1", "Dutch") + ESC +
                      record("5", "5", "Loop") + ESC + record("6", "0", "Empty group"));
        QCOMPARE(skills.ChildCount(*skills.Item(1)), 3);
        for (qint64 i = 2; i <= 4; ++i)
            QCOMPARE(skills.ChildCount(*skills.Item(i)), 0);
        QCOMPARE(skills.ChildCount(*skills.Item(5)), 1); // names itself as its parent
        QCOMPARE(skills.ChildCount(*skills.Item(6)), 0);

        clsSkill outside; // not in the list; ID 0 is the parent of the two top-level groups
        QCOMPARE(skills.ChildCount(outside), 2);
    }
};

BRELVO_TEST_MAIN(TestSkills)
#include "test_skills.moc"
