/*
 * These data-driven Qt tests check how a chat session adds lines, sets its typing and waiting
 * flags, splits survey text into name and value rows, and finds an e-mail address, company and
 * department in those rows. A data row holds short step strings that run() turns into calls on a
 * fresh clsChat. dump(), flags() and rows() then flatten the outcome to text, so one string
 * comparison covers several fields. Shared globals are set up before each test function and data
 * row.
 */
#include "model/chat.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/testmain.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The result is "kind|name|text", with the kinds joined by '+' in a fixed order: an own whisper
// reads "op+whisper|Me|take this one". The name comes from the side that Operator selects.
QString dump(const clsChatLine &l)
{
    QStringList kind{l.Operator ? "op" : "vis"};
    if (l.Whispered)
        kind << "whisper";
    if (l.IsLink)
        kind << "link";
    return kind.join('+') + "|" + (l.Operator ? l.OperatorName : l.VisitorName) + "|" + l.ChatText;
}

QString flags(const clsChat &c)
{
    // The preview is filled in last, so a "%1" inside its text is not taken for a placeholder by a
    // later arg().
    return QStringLiteral("typing=%1 optyping=%2 waiting=%3 preview=%4")
        .arg(int(c.IsTyping))
        .arg(int(c.IsOperatorTyping))
        .arg(int(c.IsWaitingForResponse))
        .arg(c.PreviewMessage);
}

// Steps are "kind|arg|arg|...": the adders by short name, or a flag the chat handlers would set.
void run(clsChat &chat, const QString &step)
{
    // split() keeps empty parts, so "op||Ann" is an empty text from Ann. at() needs the index to
    // exist, so a step must carry all its separators even when its last argument is empty.
    const QStringList a = step.split('|');
    const QString kind = a.at(0);
    // Text comes before name here, the reverse of dump(): "vis|Hi|Bea" comes back as "vis|Bea|Hi".
    if (kind == "op")
        chat.AddLineFromOperator(a.at(1), a.at(2));
    else if (kind == "vis")
        chat.AddLineFromVisitor(a.at(1), a.at(2));
    else if (kind == "whisper")
        chat.AddWhisperLine(a.at(1));
    else if (kind == "opwhisper")
        chat.AddLineWhisperFromOperator(a.at(1), a.at(2));
    else if (kind == "vislink")
        chat.AddLinkFromVisitor(a.at(1), a.at(2), a.at(3));
    else if (kind == "oplink")
        chat.AddLinkFromOperator(a.at(1), a.at(2), a.at(3));
    else if (kind == "typing")
        chat.IsTyping = true;
    else if (kind == "optyping")
        chat.IsOperatorTyping = true;
    else if (kind == "preview")
        chat.PreviewMessage = a.at(1);
    else
        QFAIL(qPrintable("unknown step " + step));
}

QStringList rows(const QList<clsChatSurveyLine> &list)
{
    QStringList out;
    for (const clsChatSurveyLine &r : list)
        out << r.FieldName + "=" + r.Value;
    return out;
}

} // namespace

// Qt pairs each test with the slot of the same name ending in _data. Column names and types there
// must match the QFETCH and QTEST calls.
class TestChat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // adders() expects times with AM or PM, so the default locale is pinned instead of taken from
    // the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        // Must come first, since the next line writes through Globals. The name "Me" is what the
        // own whisper row expects.
        modGlobals::CreateObjects();
        modGlobals::Globals->MyName = "Me";
    }

    void newSession()
    {
        // Read before the chat is made, so StartDate can be bounded between two clock readings
        // without a fixed clock.
        const QDateTime before = QDateTime::currentDateTime();
        clsChat chat;
        QCOMPARE(chat.ListCount(), 0);
        QCOMPARE(chat.PreChatSurveyListCount() + chat.PostChatSurveyListCount() + chat.WrapUpLinesCount(), 0);
        QCOMPARE(flags(chat), "typing=0 optyping=0 waiting=1 preview=");
        QVERIFY(chat.StartDate >= before && chat.StartDate <= QDateTime::currentDateTime());
        QCOMPARE(chat.OperatorLastKeyPress, chat.StartDate);
        QVERIFY(chat.ChatUID.isEmpty());
    }

    void adders_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("flags");

        QTest::newRow("lines keep their order") << QStringList{"vis|Hi|Bea", "op|Hello|Ann", "vis|Thanks|Bea"}
                                                << QStringList{"vis|Bea|Hi", "op|Ann|Hello", "vis|Bea|Thanks"}
                                                << "typing=0 optyping=0 waiting=1 preview=";
        // The flag is raised before the operator line, so the expected optyping=0 shows that the
        // line cleared it.
        QTest::newRow("operator line answers the visitor")
            << QStringList{"vis|Hi|Bea", "optyping", "op|Hello|Ann"}
            << QStringList{"vis|Bea|Hi", "op|Ann|Hello"} << "typing=0 optyping=0 waiting=0 preview=";
        QTest::newRow("own whisper changes no flag")
            << QStringList{"vis|Hi|Bea", "optyping", "typing", "whisper|take this one"}
            << QStringList{"vis|Bea|Hi", "op+whisper|Me|take this one"}
            << "typing=1 optyping=1 waiting=1 preview=";
        // Unlike the own whisper above, this one clears both the operator typing and the waiting
        // flag.
        QTest::newRow("whisper from an operator answers")
            << QStringList{"vis|Hi|Bea", "optyping", "opwhisper|on it|Bob"}
            << QStringList{"vis|Bea|Hi", "op+whisper|Bob|on it"} << "typing=0 optyping=0 waiting=0 preview=";
        // The opening operator line sets waiting to 0, so the final 1 must come from the visitor
        // line.
        QTest::newRow("visitor line ends typing and preview")
            << QStringList{"op|Hello|Ann", "typing", "preview|half a sen", "vis|half a sentence|Bea"}
            << QStringList{"op|Ann|Hello", "vis|Bea|half a sentence"}
            << "typing=0 optyping=0 waiting=1 preview=";
        // With an empty link name the chat text is the bare URL; a name switches to the <link>
        // markup, as in the next row.
        QTest::newRow("visitor link keeps the preview")
            << QStringList{"op|Hello|Ann", "typing", "preview|draft", "vislink|https://a.example/x|Bea|"}
            << QStringList{"op|Ann|Hello", "vis+link|Bea|https://a.example/x"}
            << "typing=0 optyping=0 waiting=1 preview=draft";
        QTest::newRow("operator link answers, visitor still typing")
            << QStringList{"vis|Hi|Bea", "typing", "optyping",
                           "oplink|https://a.example/doc.pdf|Ann|Price list"}
            << QStringList{"vis|Bea|Hi", "op+link|Ann|<link><url>https://a.example/doc.pdf</url><name>Price "
                                         "list</name></link>"}
            << "typing=1 optyping=0 waiting=0 preview=";
        // Nothing is escaped on the way in, so code that reads such a line must expect raw '&' and
        // '<' between the tags.
        QTest::newRow("link parts go in unchanged")
            << QStringList{"vislink|https://a.example/?q=<b>&x=1|Bea|A & <B>"}
            << QStringList{"vis+link|Bea|<link><url>https://a.example/?q=<b>&x=1</url><name>A & "
                           "<B></name></link>"}
            << "typing=0 optyping=0 waiting=1 preview=";
        QTest::newRow("link name without URL")
            << QStringList{"oplink||Ann|Doc"}
            << QStringList{"op+link|Ann|<link><url></url><name>Doc</name></link>"}
            << "typing=0 optyping=0 waiting=0 preview=";
        QTest::newRow("empty text is still a line")
            << QStringList{"op||Ann", "vis||"} << QStringList{"op|Ann|", "vis||"}
            << "typing=0 optyping=0 waiting=1 preview=";
    }
    void adders()
    {
        QFETCH(QStringList, steps);
        clsChat chat;
        for (const QString &step : steps)
            run(chat, step);
        QStringList lines;
        // "9:05 AM" matches; "21:05" and "9:05:30 AM" do not.
        const QRegularExpression shortTime(QStringLiteral("^\\d{1,2}:\\d{2}\\s(AM|PM)$"));
        for (const clsChatLine &l : chat.List) {
            lines << dump(l);
            QVERIFY2(shortTime.match(l.Time).hasMatch(), qPrintable(l.Time));
            QVERIFY(!l.IsEmail && !l.Continuation && !l.Translated);
        }
        QTEST(lines, "lines");
        QTEST(flags(chat), "flags");
    }

    void preChatSurvey_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("two fields in order") << "<field><name>Name</name><value>Bea</value></"
                                                "field><field><name>Email</name><value>b@x.example</value>"
                                                "</field>"
                                             << QStringList{"Name=Bea", "Email=b@x.example"};
        // The %CRLF% mark is replaced in either case within a value, but stays as it is within a
        // name.
        QTest::newRow("line breaks in values only")
            << "<field><name>A%CRLF%B</name><value>one%CRLF%two%crlf%three</value></field>"
            << QStringList{"A%CRLF%B=one\r\ntwo\r\nthree"};
        // The row is still made from the name; only its value is lost when the order is reversed.
        QTest::newRow("value before name reads empty")
            << "<field><value>x</value><name>Name</name></field>" << QStringList{"Name="};
        QTest::newRow("entities stay as written")
            << "<field><name>Q</name><value>a &amp; b</value></field>" << QStringList{"Q=a &amp; b"};
        QTest::newRow("tag names in any case")
            << "<FIELD><Name>Dept</NAME><VALUE>Sales</value></Field>" << QStringList{"Dept=Sales"};
        QTest::newRow("missing value") << "<field><name>Name</name></field>" << QStringList{"Name="};
        QTest::newRow("empty text gives no row") << "" << QStringList();
        QTest::newRow("no field element gives no row") << "<name>x</name>" << QStringList();
        QTest::newRow("empty first field is skipped")
            << "<field></field><field><name>A</name><value>1</value></field>" << QStringList{"A=1"};
        // Position matters: an empty field at the start is passed over, but after a row it stops
        // the reading, so B is dropped.
        QTest::newRow("empty field later ends the survey")
            << "<field><name>A</name><value>1</value></field><field></field><field><name>B</name><value>2</"
               "value>"
               "</field>"
            << QStringList{"A=1"};
        QTest::newRow("unclosed field ends the survey")
            << "<field><name>A</name><value>1</value></field><field><name>B</name>" << QStringList{"A=1"};
    }
    void preChatSurvey()
    {
        QFETCH(QString, data);
        clsChat chat;
        // No expected list contains this row, so the received survey must replace the old rows,
        // even when the text is empty.
        chat.PreChatSurveyLines.append(clsChatSurveyLine{"Old", "row"});
        chat.PreChatSurveyReceived(data);
        QTEST(rows(chat.PreChatSurveyLines), "rows");
    }

    void finders_data()
    {
        QTest::addColumn<QString>("leftEmail");
        QTest::addColumn<QStringList>("survey"); // name=value
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("department");

        QTest::newRow("nothing") << "" << QStringList() << ""
                                 << ""
                                 << "";
        QTest::newRow("left e-mail wins")
            << "left@x.example" << QStringList{"Your Email=form@x.example"} << "left@x.example"
            << ""
            << "";
        QTest::newRow("email field") << "" << QStringList{"Name=Bea", "Your Email=b@x.example"}
                                     << "b@x.example"
                                     << ""
                                     << "";
        // The whole value is returned, surrounding words included, and the later E-mail row does
        // not take precedence.
        QTest::newRow("any value with @")
            << "" << QStringList{"Note=ask bob@y.example", "E-mail=b@x.example"} << "ask bob@y.example"
            << ""
            << "";
        // An empty e-mail field does not end the search, whereas an empty company field below
        // does.
        QTest::newRow("empty email field, @ elsewhere")
            << "" << QStringList{"Email=", "Other=c@z.example"} << "c@z.example"
            << ""
            << "";
        // Organisation is passed over though it comes first; of the two company names, the earlier
        // row wins.
        QTest::newRow("company names")
            << "" << QStringList{"Organisation=Org", "Company Name=Acme", "Company=Other"} << ""
            << "Acme"
            << "";
        QTest::newRow("empty company is an answer")
            << "" << QStringList{"COMPANY=", "Company Name=Acme"} << ""
            << ""
            << "";
        // The name must equal "department" apart from case, so a trailing colon or plural is no
        // match.
        QTest::newRow("department exact")
            << "" << QStringList{"Department:=no", "Departments=no", "DEPARTMENT=Sales"} << ""
            << ""
            << "Sales";
        // For "dept" it is enough that the name contains it, and the first such row wins.
        QTest::newRow("dept inside a name") << "" << QStringList{"Select dept.=Billing", "Dept=Other"} << ""
                                            << ""
                                            << "Billing";
    }
    void finders()
    {
        QFETCH(QString, leftEmail);
        QFETCH(QStringList, survey);
        clsChat chat;
        chat.LeftMessageEmail = leftEmail;
        // The row is cut at its first '='; further ones would stay in the value.
        for (const QString &row : survey)
            chat.PreChatSurveyLines.append(clsChatSurveyLine{row.section('=', 0, 0), row.section('=', 1)});
        QTEST(chat.FindEmailAddress(), "email");
        QTEST(chat.FindCompanyName(), "company");
        QTEST(chat.FindDepartment(), "department");
    }
};

BRELVO_TEST_MAIN(TestChat)
#include "test_chat.moc"
