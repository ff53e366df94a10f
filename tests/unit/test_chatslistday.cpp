// The chats list of a day without widgets: a record's row, the filters, the replies and the day.
#include "core/debugnotes.h"
#include "model/chatslistday.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "support/testmain.h"

#include <time.h>

namespace {

// Separates the records inside ServerData, while TAB separates the fields of one record.
const QString ESC = QString(QChar(27));

// A full record of a taken chat; fields differ so that a wrong column shows.
QStringList takenFields()
{
    // Positions count from 0 and the tests use them directly: 4 is the chat UID, 5 the operator, 7
    // and 8 start and finish, 9 the visitor, 10 and 11 the wait and the duration in seconds, 12
    // invited, 13 the rating, 14 the e-mail. An empty field 5 makes the chat a missed one.
    // Inserting a field here shifts the positions used throughout the tests.
    return {"x",
            "host.example.net",
            "London, UK",
            "3",
            "C-1001",
            "Ann",
            "Sales",
            "2016-12-05 10:15:00",
            "2016-12-05 10:30:12",
            "Jane Doe",
            "42",
            "912",
            "Y",
            "4",
            "jane@example.com",
            "Call me",
            "Billing"};
}

QString record(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

// The list is taken by value, so the caller's copy stays unchanged. The position must exist in it,
// since operator[] does not extend the list.
QString withField(int i, const QString &value, QStringList fields = takenFields())
{
    fields[i] = value;
    return record(fields);
}

void addSite(const QString &key, const QString &name)
{
    // A site record of 30 fields, of which just the first three are filled; the others stay empty.
    QStringList site(30);
    site[0] = key;
    site[1] = name;
    site[2] = name.toLower() + QStringLiteral(".example");
    modGlobals::Sites->Update(record(site));
}

// Needs the site "12" that initTestCase() adds. The day equals the start date in takenFields(),
// and ServerData is left for the test to fill.
ChatsListDay shopDay()
{
    ChatsListDay day;
    day.SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
    day.ForDate = QDateTime(QDate(2016, 12, 5), QTime(9, 30));
    return day;
}

using Cells = QStringList;

// Turns a whole row into a list, so one comparison checks the columns together with their order.
QStringList texts(const ChatsListRow &row)
{
    return QStringList(row.Cells.begin(), row.Cells.end());
}

QStringList column(const QList<ChatsListRow> &rows, int c)
{
    QStringList out;
    for (const ChatsListRow &row : rows)
        out << row.Cells[c];
    return out;
}

} // namespace

// The sites and the history locale are set once and shared by the tests, while each test works on
// its own ChatsListDay, so changing the site, day or data in one does not reach another.
class TestChatsListDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must come before addSite(), which reaches the site list through modGlobals::Sites.
        modGlobals::CreateObjects();
        addSite(QStringLiteral("12"), QStringLiteral("Shop"));
        addSite(QStringLiteral("7"), QStringLiteral("Blog"));
        // Titles are compared as text, as in "Monday, 5 December 2016", which is the British order
        // of day and month.
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    // Several tests compare the exact number of notes, so those of the previous test must not
    // remain.
    void init() { DebugNotes::Clear(); }

    void takenRecordFillsEveryColumn()
    {
        const ChatsListDay day = shopDay();
        // The marks answer false to every key, so the "True" expected below cannot have come from
        // them.
        const auto row = day.RowFor(record(takenFields()), 1, 1, [](const QString &) { return false; });
        QVERIFY(row);
        // The wait of 42 seconds shows as 0:42 and the duration of 912 as 15:12, since 912 = 15 *
        // 60 + 12. The second cell is empty because the invitation is kept in InvitedTicked and
        // not as text.
        QCOMPARE(texts(*row), (QStringList{"1", "", "10:15", "10:30", "Jane Doe", "0:42", "Ann", "Sales",
                                           "Billing", "15:12", "4", "Call me", "jane@example.com",
                                           "host.example.net", "3", "London, UK"}));
        QCOMPARE(row->RowTag, QStringLiteral("12:C-1001"));
        QVERIFY(row->InvitedTicked);
        QVERIFY(!row->Missed());
        // A taken chat is read whatever the marks say.
        QCOMPARE(row->ReadFlag(), QStringLiteral("True"));
        QVERIFY(DebugNotes::Recent().isEmpty());
    }

    void missedRecordAsksTheMarks()
    {
        const ChatsListDay day = shopDay();
        // Collects the keys the marks are asked for, which shows both their form, site key and
        // chat UID, and how often a question is put.
        QStringList asked;
        const auto marks = [&asked](const QString &key) {
            asked << key;
            return key == QLatin1String("12:C-2");
        };
        const auto unread = day.RowFor(withField(5, ""), 1, 1, marks);
        // replaceInStrings() works on parts of strings in the whole list; it empties only the
        // operator because no other field contains "Ann". Other sample data could lose text here.
        const auto read =
            day.RowFor(withField(4, "C-2", takenFields().replaceInStrings("Ann", "")), 2, 2, marks);
        QVERIFY(unread && read);
        QVERIFY(unread->Missed());
        QCOMPARE(unread->ReadFlag(), QStringLiteral("False"));
        QCOMPARE(read->ReadFlag(), QStringLiteral("True"));
        QCOMPARE(asked, (QStringList{"12:C-1001", "12:C-2"}));
        // This chat has an operator, so the marks must not be asked, and the count below stays at
        // 2.
        QVERIFY(!day.RowFor(record(takenFields()), 3, 3, marks)->Cells[ChatsListRow::OperatorName].isEmpty());
        QCOMPARE(asked.size(), 2);
    }

    void recordFields_data()
    {
        // "field" is a position in the record and "column" one in the row's cells; the two orders
        // differ, so field 13 ends up in column 10.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("invited");

        // Only a lone Y in either case ticks the box; "Yes" does not. The cell in column 1 stays
        // empty in all five cases.
        QTest::newRow("invited Y") << 12 << "Y" << 1 << "" << true;
        QTest::newRow("invited y") << 12 << "y" << 1 << "" << true;
        QTest::newRow("invited N") << 12 << "N" << 1 << "" << false;
        QTest::newRow("invited empty") << 12 << "" << 1 << "" << false;
        QTest::newRow("invited Yes") << 12 << "Yes" << 1 << "" << false;
        QTest::newRow("rating 4") << 13 << "4" << 10 << "4" << true;
        // Zero, negative and empty ratings leave the cell blank, while one above zero is shown as
        // it was sent, so 4.5 is not rounded.
        QTest::newRow("rating 0") << 13 << "0" << 10 << "" << true;
        QTest::newRow("rating -1") << 13 << "-1" << 10 << "" << true;
        QTest::newRow("rating empty") << 13 << "" << 10 << "" << true;
        QTest::newRow("rating 4.5 as sent") << 13 << "4.5" << 10 << "4.5" << true;
        // Wait (field 10, column 5) and duration (field 11, column 9) follow the same rules, so
        // both run through the same values. For 3725 the result is 62:05: 62 * 60 = 3720, with 5
        // left over. 12.9 is cut to 12, and zero or nothing gives an empty cell.
        for (const auto &[field, column] : {std::pair{10, 5}, std::pair{11, 9}}) {
            const QByteArray name = field == 10 ? "wait " : "duration ";
            QTest::newRow(name + "0") << field << "0" << column << "" << true;
            QTest::newRow(name + "empty") << field << "" << column << "" << true;
            QTest::newRow(name + "59") << field << "59" << column << "0:59" << true;
            QTest::newRow(name + "60") << field << "60" << column << "1:00" << true;
            QTest::newRow(name + "3725") << field << "3725" << column << "62:05" << true;
            QTest::newRow(name + "12.9 cut") << field << "12.9" << column << "0:12" << true;
        }
    }

    void recordFields()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, column);
        QFETCH(QString, cell);
        QFETCH(bool, invited);
        // Empty marks will do here, because the record has an operator and its read state needs no
        // answer from them.
        const auto row = shopDay().RowFor(withField(field, value), 1, 1, {});
        QVERIFY(row);
        QCOMPARE(row->Cells[column], cell);
        QCOMPARE(row->InvitedTicked, invited);
    }

    void waitTime_data()
    {
        // Minutes are not padded and do not roll over into hours, while seconds have two digits: 7
        // gives 0:07 and 754 gives 12:34. Zero gives an empty text and not 0:00.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("7") << qint64(7) << "0:07";
        QTest::newRow("59") << qint64(59) << "0:59";
        QTest::newRow("60") << qint64(60) << "1:00";
        QTest::newRow("75") << qint64(75) << "1:15";
        QTest::newRow("754") << qint64(754) << "12:34";
        QTest::newRow("3600 no hours") << qint64(3600) << "60:00";
        QTest::newRow("3725") << qint64(3725) << "62:05";
    }

    void waitTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(ChatsListDay::WaitTime(seconds), text);
    }

    // A record the server cut short, or with a start that is no date, keeps its row, number, tag and
    // flag; the notes name the record and its field count, never its text.
    void badRecordsStillListed()
    {
        ChatsListDay day = shopDay();
        // Keeps fields 0 to 8, so the visitor's name at 9 and all after it are missing, while
        // location, chat UID and both times are still there. Emptying the operator makes it a
        // missed chat, whose flag then depends on the marks.
        QStringList nine = takenFields().mid(0, 9);
        nine[5] = QString();
        // The second record is complete except for its start, so only the start cell may come out
        // empty. The third is sound and must add no note.
        day.ServerData = record(nine) + ESC + withField(7, "secret-junk") + ESC + record(takenFields());
        const QList<ChatsListRow> rows = day.Rows([](const QString &) { return false; });
        QCOMPARE(column(rows, ChatsListRow::No), (QStringList{"1", "2", "3"}));
        QCOMPARE(rows[0].RowTag, QStringLiteral("12:C-1001"));
        QCOMPARE(rows[0].ReadFlag(), QStringLiteral("False"));
        QCOMPARE(rows[0].Cells[ChatsListRow::StartTime], QStringLiteral("10:15"));
        QCOMPARE(rows[0].Cells[ChatsListRow::VisitorName], QString());
        QCOMPARE(rows[0].Cells[ChatsListRow::Location], QStringLiteral("London, UK"));
        QCOMPARE(rows[1].Cells[ChatsListRow::StartTime], QString());
        QCOMPARE(rows[1].Cells[ChatsListRow::FinishTime], QStringLiteral("10:30"));
        QCOMPARE(rows[1].RowTag, QStringLiteral("12:C-1001"));

        const QStringList notes = DebugNotes::Recent();
        QCOMPARE(notes.size(), 2);
        // Notes count records from 1, as the row numbers do.
        QVERIFY(notes[0].contains(QLatin1String("record 1")) && notes[0].contains(QLatin1String("9 fields")));
        QVERIFY(notes[1].contains(QLatin1String("record 2")) && notes[1].contains(QLatin1String("start")));
        QVERIFY(!notes.join(QString()).contains(QLatin1String("secret")));
        QVERIFY(!notes.join(QString()).contains(QLatin1String("London")));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("missedOnly");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("none") << "" << false << QStringList{"SMITH", "Bo", "Cy", "Di", "Ed"};
        // The search ignores case and accepts part of a word: SMITH is found by name and Bo by
        // "asmith@x". Cy and Di must not appear, as the visit field and the chat UID are not
        // searched.
        QTest::newRow("smith") << "smith" << false << QStringList{"SMITH", "Bo"};
        QTest::newRow("missed only") << "" << true << QStringList{"Bo", "Cy", "Di"};
        // Both conditions must hold: SMITH matches the text but was taken, Cy and Di were missed
        // but do not match.
        QTest::newRow("both") << "smith" << true << QStringList{"Bo"};
        QTest::newRow("nothing left") << "nobody" << false << QStringList{};
    }

    // Records: SMITH taken; Bo missed with the e-mail asmith@x; Cy missed with smith only in the
    // visit field; Di missed with smith only in the chat UID; Ed taken.
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(bool, missedOnly);
        QFETCH(QStringList, names);

        QStringList smith = takenFields();
        smith[9] = "SMITH";
        QStringList bo = takenFields();
        bo[9] = "Bo";
        bo[5] = "";
        bo[14] = "asmith@x";
        // Copied from bo, so the operator is already empty; di gets this from cy in turn.
        QStringList cy = bo;
        cy[9] = "Cy";
        cy[14] = "";
        cy[3] = "smith";
        QStringList di = cy;
        di[9] = "Di";
        // Takes out the "smith" inherited from cy, which leaves the chat UID as the only place
        // that holds it.
        di[3] = "1";
        di[4] = "smith-7";
        QStringList ed = takenFields();
        ed[9] = "Ed";

        ChatsListDay day = shopDay();
        day.ServerData = QStringList{record(smith), record(bo), record(cy), record(di), record(ed)}.join(ESC);
        day.FilterText = filter;
        day.MissedOnly = missedOnly;
        // Three of these chats are missed and no marks are given, so the list has to cope without
        // them.
        const QList<ChatsListRow> rows = day.Rows({});
        QCOMPARE(column(rows, ChatsListRow::VisitorName), names);
        QStringList numbers;
        // Numbers count the rows shown and not the records: with "missed only", Bo is the second
        // record but gets number 1.
        for (int i = 1; i <= names.size(); ++i)
            numbers << QString::number(i);
        QCOMPARE(column(rows, ChatsListRow::No), numbers);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("rows");

        const QString one = record(takenFields());
        QTest::newRow("other site and day") << "12:2016-12-05" << one << true << "12:C-1001"
                                            << "Chats For Shop On Monday, 5 December 2016"
                                            << "@GETCHATS:12:2016-12-05" << 1;
        // A header needs both the key and a plain date. For refused replies tag, title, request
        // and rows are fillers, since replies() returns before it compares them.
        QTest::newRow("key alone ignored") << "12" << one << false << ""
                                           << ""
                                           << "" << 0;
        QTest::newRow("empty header ignored") << "" << one << false << ""
                                              << ""
                                              << "" << 0;
        QTest::newRow("day not a date") << "12:junk" << one << false << ""
                                        << ""
                                        << "" << 0;
        QTest::newRow("day with a time") << "12:2016-12-05 10:00:00" << one << false << ""
                                         << ""
                                         << "" << 0;
        // The key is matched to the known site, after which tag and request use that site's own
        // form: 12 and not 012.
        QTest::newRow("key 012 finds site 12") << "012:2016-12-05" << one << true << "12:C-1001"
                                               << "Chats For Shop On Monday, 5 December 2016"
                                               << "@GETCHATS:12:2016-12-05" << 1;
        // A reply for a key that no site has is still taken, and the key then stands in for the
        // name in the title.
        QTest::newRow("unknown key") << "99:2016-12-05" << one << true << "99:C-1001"
                                     << "Chats For 99 On Monday, 5 December 2016"
                                     << "@GETCHATS:99:2016-12-05" << 1;
        // No data is a valid answer, a day without chats, so the reply is taken and the list is
        // empty.
        QTest::newRow("empty data") << "12:2016-12-05"
                                    << "" << true << ""
                                    << "Chats For Shop On Monday, 5 December 2016"
                                    << "@GETCHATS:12:2016-12-05" << 0;
        // Empty stretches between separators are no records. In the same way the ESC at the end of
        // the next case adds no third row.
        QTest::newRow("only ESC") << "12:2016-12-05" << ESC + ESC << true << ""
                                  << "Chats For Shop On Monday, 5 December 2016"
                                  << "@GETCHATS:12:2016-12-05" << 0;
        QTest::newRow("trailing ESC") << "12:2016-12-05" << one + ESC + one + ESC << true << "12:C-1001"
                                      << "Chats For Shop On Monday, 5 December 2016"
                                      << "@GETCHATS:12:2016-12-05" << 2;
    }

    // The reply's header decides the site and the day, whatever was asked; the time of day stays.
    void replies()
    {
        QFETCH(QString, header);
        QFETCH(QString, data);
        QFETCH(bool, taken);
        QFETCH(QString, tag);
        QFETCH(QString, title);
        QFETCH(QString, request);
        QFETCH(int, rows);

        ChatsListDay day;
        // Site, day and data all differ from those in the replies, so a refused reply can be seen
        // to change nothing and an accepted one to replace them.
        day.SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("7")));
        day.ForDate = QDateTime(QDate(2017, 1, 20), QTime(15, 45));
        day.ServerData = QStringLiteral("earlier");
        QCOMPARE(day.DataReceived(header, data), taken);
        if (!taken) {
            QCOMPARE(day.SiteKey, QStringLiteral("7"));
            QCOMPARE(day.ForDate, QDateTime(QDate(2017, 1, 20), QTime(15, 45)));
            QCOMPARE(day.ServerData, QStringLiteral("earlier"));
            return;
        }
        // Only the date comes from the header; 15:45 was set before the reply.
        QCOMPARE(day.ForDate, QDateTime(QDate(2016, 12, 5), QTime(15, 45)));
        QCOMPARE(day.Title(), title);
        QCOMPARE(day.RequestCommand(), request);
        const QList<ChatsListRow> listed = day.Rows({});
        QCOMPARE(listed.size(), rows);
        if (rows > 0)
            QCOMPARE(listed.first().RowTag, tag);
        QCOMPARE(column(listed, ChatsListRow::No).join(','), rows == 2   ? QStringLiteral("1,2")
                                                             : rows == 1 ? QStringLiteral("1")
                                                                         : QString());
    }

    void garbageDayIsNoted()
    {
        ChatsListDay day = shopDay();
        QVERIFY(!day.DataReceived(QStringLiteral("12:junk"), QString()));
        // Checks that a refused day leaves exactly one note; the result alone would not show it.
        QCOMPARE(DebugNotes::Recent().size(), 1);
    }

    void waitingText()
    {
        const ChatsListDay day = shopDay();
        QCOMPARE(day.WaitingText(), QStringLiteral("Requesting Data For Shop On Monday, 5 December 2016"));
    }

    void nextDay_data()
    {
        QTest::addColumn<QDateTime>("forDate");
        QTest::addColumn<bool>("enabled");
        // The present moment is a fixed value handed to NextDayEnabled(), so the outcome does not
        // depend on when the test runs.
        const QDateTime now(QDate(2016, 12, 5), QTime(12, 0));
        QTest::newRow("earlier day") << now.addDays(-1) << true;
        QTest::newRow("later day") << now.addDays(1) << false;
        // The comparison includes the time of day: on the same date 11:59 still allows the next
        // day, and 12:01 does not.
        QTest::newRow("today, earlier hour") << now.addSecs(-60) << true;
        QTest::newRow("today, later hour") << now.addSecs(60) << false;
    }

    void nextDay()
    {
        QFETCH(QDateTime, forDate);
        QFETCH(bool, enabled);
        ChatsListDay day = shopDay();
        day.ForDate = forDate;
        QCOMPARE(day.NextDayEnabled(QDateTime(QDate(2016, 12, 5), QTime(12, 0))), enabled);
    }

    // Day moves step calendar days at the same hour, also across the changes of summer time.
    void dayMoves_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("asked");
        // 30 October 2016 has 25 hours in Berlin. Adding 24 hours to 0:30 would end at 23:30 on
        // the same date and ask for that day again.
        QTest::newRow("next over autumn change")
            << QDateTime(QDate(2016, 10, 30), QTime(0, 30)) << 1 << "2016-10-31";
        // 27 March 2016 has 23 hours. Going back 24 hours from midnight would reach 23:00 on the
        // 26th and skip a day.
        QTest::newRow("back over spring change")
            << QDateTime(QDate(2016, 3, 28), QTime(0, 0)) << -1 << "2016-03-27";
        QTest::newRow("back to 29 Feb") << QDateTime(QDate(2016, 3, 1), QTime(23, 59)) << -1 << "2016-02-29";
        // On 27 March the clock jumps from 2:00 to 3:00, so 2:30 does not exist that day. The date
        // must still be right.
        QTest::newRow("into the spring gap hour")
            << QDateTime(QDate(2016, 3, 26), QTime(2, 30)) << 1 << "2016-03-27";
    }

    void dayMoves()
    {
        QFETCH(QDateTime, from);
        QFETCH(int, days);
        QFETCH(QString, asked);
        ChatsListDay day = shopDay();
        day.ForDate = from;
        day.MoveDays(days);
        QCOMPARE(day.RequestCommand(), QStringLiteral("@GETCHATS:12:") + asked);
        // The case that lands in the missing hour cannot keep its time, so only its date is
        // checked.
        if (from.time() != QTime(2, 30))
            QCOMPARE(day.ForDate.time(), from.time());
    }
};

int main(int argc, char **argv)
{
    // The day moves are checked where summer time changes.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the new TZ value; both steps come before the application object
    // and any date the tests build.
    tzset();
    // Declared before the application and the test object, so it is destroyed after them and the
    // folder lasts for the whole run.
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QCoreApplication app(argc, argv);
    TestChatsListDay tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_chatslistday.moc"
