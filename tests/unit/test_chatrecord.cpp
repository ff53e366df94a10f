/*
 * Builds chat records by hand, passes them to clsChat::CurrentChatReceived and compares the stored
 * lines, surveys and left message with flat strings. A record is a header of TAB-separated fields,
 * then parts split by ESC: transcript, survey before the chat, survey after it and an optional
 * wrap-up; CR ends a row inside a part. header() and chatRecord() make the input, while dump() and
 * rows() flatten the result so that one list comparison covers order, count and content. The tests
 * that count debug notes rely on init() emptying them first.
 */
#include "core/debugnotes.h"
#include "model/chat.h"
#include "model/modglobals.h"
#include "support/testmain.h"

#include <QLocale>

namespace {

const QString ESC(QChar(27));

// Header: site:ip:user, visitor, operators, start, left e-mail, left message.
QString header(const QString &operators = "Bob,Carol", const QString &email = QString(),
               const QString &message = QString())
{
    // With the default arguments the last two fields are empty but their TABs stay, so the header
    // still has six fields.
    return "7:203.0.113.5:\tAlice\t" + operators + "\t2024-03-01 10:00:00\t" + email + "\t" + message;
}

// Gives the header and three parts. A wrap-up is added by the caller as + ESC + rows.
QString chatRecord(const QString &transcript, const QString &pre = QString(), const QString &post = QString())
{
    return header() + ESC + transcript + ESC + pre + ESC + post;
}

// kind|operator or visitor name|time|text, with +cont, +email, +whisper marks on the kind.
QStringList dump(const clsChat &chat)
{
    QStringList out;
    for (const clsChatLine &l : chat.List) {
        QString kind = l.Operator ? "op" : "vis";
        if (l.Continuation)
            kind += "+cont";
        if (l.IsEmail)
            kind += "+email";
        if (l.Whispered)
            kind += "+whisper";
        // Only the name that fits the kind is shown, so a line stored with its name in the other
        // field comes out with an empty name.
        const QString name = l.Operator ? l.OperatorName : l.VisitorName;
        out << kind + "|" + name + "|" + l.Time + "|" + l.ChatText;
    }
    return out;
}

QStringList rows(const QList<clsChatSurveyLine> &list)
{
    QStringList out;
    for (const clsChatSurveyLine &r : list)
        out << r.FieldName + "=" + r.Value;
    return out;
}

} // namespace

class TestChatRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected texts are in US English form, such as "10:02 AM" and "Friday, March 1, 2024",
    // so the locale must not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
    }

    void record_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("pre");
        QTest::addColumn<QStringList>("post");
        QTest::addColumn<QStringList>("wrap");

        const QStringList none;
        // Three separators are enough for a record even when all the parts are empty; with two,
        // the record is refused (see malformedRecordKeepsTheChat).
        QTest::newRow("empty record") << header() + ESC + ESC + ESC << none << none << none << none;
        // The e-mail line carries the full date and the message line the short time, both from the
        // header's start; the transcript follows them.
        QTest::newRow("left message comes first")
            << header("Bob", "a@b.example", "Call me back") + ESC + "2024-03-01 10:02:07\t1\tHello" + ESC +
                   ESC
            << QStringList{"vis+email|Alice|Friday, March 1, 2024 10:00:00 AM|a@b.example",
                           "vis|Alice|10:00 AM|Call me back", "op|Bob|10:02 AM|Hello"}
            << none << none << none;
        // 0 is the visitor and n the nth name of "Bob,Carol". 1.9 is cut to 1 and gives Bob, while
        // x counts as 0. Numbers without a name, -1 and 3, still make operator lines, with the
        // name left empty.
        QTest::newRow("operator numbers")
            << chatRecord("2024-03-01 10:00:05\t0\tvisitor\r"
                          "2024-03-01 10:00:06\t1\tfirst\r"
                          "2024-03-01 10:00:07\t2\tsecond\r"
                          "2024-03-01 10:00:08\t1.9\tfraction dropped\r"
                          "2024-03-01 10:00:09\tx\tno number\r"
                          "2024-03-01 10:00:10\t-1\tnegative\r"
                          "2024-03-01 10:00:11\t3\tbeyond the names")
            << QStringList{"vis|Alice|10:00 AM|visitor",   "op|Bob|10:00 AM|first",
                           "op|Carol|10:00 AM|second",     "op|Bob|10:00 AM|fraction dropped",
                           "vis|Alice|10:00 AM|no number", "op||10:00 AM|negative",
                           "op||10:00 AM|beyond the names"}
            << none << none << none;
        // With a single name the number is not used as a position: 2 and -1 both give Bob.
        QTest::newRow("one name serves every operator number")
            << header("Bob") + ESC + "2024-03-01 13:00:00\t2\ta\r2024-03-01 13:00:00\t-1\tb" + ESC + ESC
            << QStringList{"op|Bob|1:00 PM|a", "op|Bob|1:00 PM|b"} << none << none << none;
        QTest::newRow("names are not trimmed")
            << header("Ann, Bob") + ESC + "2024-03-01 10:00:00\t2\thi" + ESC + ESC
            << QStringList{"op| Bob|10:00 AM|hi"} << none << none << none;
        // Rows holding nothing but blanks and TABs are dropped and do not break the link: "second
        // line" takes Carol and the time from the line before them.
        QTest::newRow("continuation across a blank line")
            << chatRecord("2024-03-01 10:00:09\t2\tHi Alice\r\r  \t \rsecond line")
            << QStringList{"op|Carol|10:00 AM|Hi Alice", "op+cont|Carol|10:00 AM|second line"} << none << none
            << none;
        // The left message is already in the list when the transcript is read, so a first row
        // without TAB continues it.
        QTest::newRow("continuation of a left message")
            << header("Bob", QString(), "Call me") + ESC + "tomorrow" + ESC + ESC
            << QStringList{"vis|Alice|10:00 AM|Call me", "vis+cont|Alice|10:00 AM|tomorrow"} << none << none
            << none;
        // There is no earlier line to take a name or time from, so both stay empty.
        QTest::newRow("first line without TAB is no continuation")
            << chatRecord("orphan\r2024-03-01 10:00:05\t0\tHello")
            << QStringList{"vis|||orphan", "vis|Alice|10:00 AM|Hello"} << none << none << none;
        // Blanks and a line feed go at the end, but at the start only the line feed goes.
        QTest::newRow("trimming keeps leading blanks")
            << chatRecord("2024-03-01 10:00:05\t0\t  two blanks  \n\r2024-03-01 10:00:06\t0\t\nafter LF")
            << QStringList{"vis|Alice|10:00 AM|  two blanks", "vis|Alice|10:00 AM|after LF"} << none << none
            << none;
        QTest::newRow("text ends at a TAB") << chatRecord("2024-03-01 10:00:05\t0\tone\ttwo")
                                            << QStringList{"vis|Alice|10:00 AM|one"} << none << none << none;
        QTest::newRow("two fields give an empty line")
            << chatRecord("2024-03-01 10:00:05\t0") << QStringList{"vis|Alice|10:00 AM|"} << none << none
            << none;
        QTest::newRow("unreadable time")
            << chatRecord("yesterday\t0\thi") << QStringList{"vis|Alice||hi"} << none << none << none;
        // %CRLF% becomes a line break in both surveys, in either case, but stays as it is in the
        // wrap-up. The CR at the end of a part adds no empty row, and a sixth part is not read.
        QTest::newRow("surveys with line breaks")
            << chatRecord("", "Email\ta@b.example\rNote\tone%CRLF%two\r", "Rating\t5%crlf%!") + ESC +
                   "Outcome\tResolved%CRLF%kept\r" + ESC + "Ignored\tpart"
            << none << QStringList{"Email=a@b.example", "Note=one\r\ntwo"} << QStringList{"Rating=5\r\n!"}
            << QStringList{"Outcome=Resolved%CRLF%kept"};
        QTest::newRow("rows are not trimmed; a row without TAB has no value")
            << chatRecord("", " \tblank name\rLonely") << none << QStringList{" =blank name", "Lonely="}
            << none << none;
        QTest::newRow("empty fifth part")
            << chatRecord("", "A\t1") + ESC << none << QStringList{"A=1"} << none << none;
        // This header stops after the visitor, so number 1 finds no operator name, while Alice is
        // still known.
        QTest::newRow("short header reads as empty")
            << "7:1.2.3.4:\tAlice" + ESC + "2024-03-01 10:00:05\t1\thi\r2024-03-01 10:00:06\t0\tyo" + ESC +
                   ESC
            << QStringList{"op||10:00 AM|hi", "vis|Alice|10:00 AM|yo"} << none << none << none;
    }
    void record()
    {
        QFETCH(QString, data);
        clsChat chat;
        chat.CurrentChatReceived(data);
        QTEST(dump(chat), "lines");
        QTEST(rows(chat.PreChatSurveyLines), "pre");
        QTEST(rows(chat.PostChatSurveyLines), "post");
        QTEST(rows(chat.WrapUpLines), "wrap");
    }

    void leftMessageFollowsEachRecord()
    {
        clsChat chat;
        chat.CurrentChatReceived(header("Bob", "a@b.example", "Call me") + ESC + ESC + ESC);
        QCOMPARE(chat.LeftMessageEmail, "a@b.example");
        QCOMPARE(chat.LeftMessageText, "Call me");
        // This record's left e-mail and message are empty, and they must replace the earlier ones
        // rather than leave them standing.
        chat.CurrentChatReceived(chatRecord("2024-03-01 10:00:05\t0\tHello"));
        QVERIFY(chat.LeftMessageEmail.isEmpty());
        QVERIFY(chat.LeftMessageText.isEmpty());
        QCOMPARE(dump(chat), QStringList{"vis|Alice|10:00 AM|Hello"});
    }

    void recordAgainReplacesAndKeepsState()
    {
        clsChat chat;
        chat.ChatUID = "uid-1";
        chat.HasStartedChatting = true;
        chat.StartDate = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
        // Must be gone after the record, which replaces the whole list.
        chat.AddLineFromOperator("typed before the record", "Me");
        const QString data =
            chatRecord("2024-03-01 10:00:05\t0\tHello", "Name\tAlice", "Rating\t5") + ESC + "Outcome\tSale";
        chat.CurrentChatReceived(data);
        // The second pass would double the lines and survey rows if they were appended.
        chat.CurrentChatReceived(data);
        QCOMPARE(dump(chat), QStringList{"vis|Alice|10:00 AM|Hello"});
        QCOMPARE(rows(chat.PreChatSurveyLines), QStringList{"Name=Alice"});
        QCOMPARE(rows(chat.PostChatSurveyLines), QStringList{"Rating=5"});
        QCOMPARE(rows(chat.WrapUpLines), QStringList{"Outcome=Sale"});
        QCOMPARE(chat.ChatUID, "uid-1");
        QVERIFY(chat.HasStartedChatting);
        // The record's header says 10:00, yet the start set beforehand stays at 9:00.
        QCOMPARE(chat.StartDate, QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    }

    void surveyFromCommandSurvivesRecordWithoutOne()
    {
        clsChat chat;
        chat.PreChatSurveyReceived("<field><name>Name</name><value>Alice</value></field>"
                                   "<field><name>Dept</name><value>Sales</value></field>");
        // The survey part is empty here, so the rows from the command stay. The next record brings
        // one row, which replaces both.
        chat.CurrentChatReceived(chatRecord("2024-03-01 10:00:05\t0\tHello"));
        QCOMPARE(rows(chat.PreChatSurveyLines), (QStringList{"Name=Alice", "Dept=Sales"}));
        chat.CurrentChatReceived(chatRecord("2024-03-01 10:00:05\t0\tHello", "Name\tAlice B."));
        QCOMPARE(rows(chat.PreChatSurveyLines), QStringList{"Name=Alice B."});
    }

    void malformedRecordKeepsTheChat_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("empty") << QString();
        QTest::newRow("no parts") << "not a chat record";
        QTest::newRow("three parts") << header() + ESC + "2024-03-01 10:00:05\t0\tHi" + ESC + "A\t1";
    }
    void malformedRecordKeepsTheChat()
    {
        QFETCH(QString, data);
        clsChat chat;
        chat.CurrentChatReceived(chatRecord("2024-03-01 10:00:05\t0\tHello", "Name\tAlice"));
        // The good record left this text empty; only a set value can show that the bad record does
        // not clear it.
        chat.LeftMessageText = "kept";
        const QStringList lines = dump(chat);
        chat.CurrentChatReceived(data);
        QCOMPARE(dump(chat), lines);
        QCOMPARE(rows(chat.PreChatSurveyLines), QStringList{"Name=Alice"});
        QCOMPARE(chat.LeftMessageText, "kept");
        // One note in all: the good record adds none and the refused one adds one.
        QCOMPARE(DebugNotes::Recent().size(), 1);
    }

    // The numbers 5 and -2 have no name, yet they share a single note for the record, and all
    // three lines are kept.
    void unknownOperatorsAreNotedOnce()
    {
        clsChat chat;
        chat.CurrentChatReceived(chatRecord("2024-03-01 10:00:05\t5\ta\r2024-03-01 10:00:05\t0\tb\r"
                                            "2024-03-01 10:00:05\t-2\tc"));
        QCOMPARE(chat.ListCount(), 3);
        QCOMPARE(DebugNotes::Recent().size(), 1);
    }
};

BRELVO_TEST_MAIN(TestChatRecord)
#include "test_chatrecord.moc"
