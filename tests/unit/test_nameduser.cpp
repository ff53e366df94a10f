// The operator's profile and the settings the server sends, as the dispatcher hands them over.
#include "core/debugnotes.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/operatorprofile.h"
#include "support/testmain.h"

namespace {

// A profile record with the fields given by position; the others empty. count fields in all.
QString record(int count, const QMap<int, QString> &fields)
{
    QStringList out;
    // A position missing from the map becomes an empty field, and one at or beyond count is
    // dropped. record(8, {{0, "yes"}}) gives "yes" followed by seven tabs, so the number of tabs
    // is count - 1.
    for (int i = 0; i < count; ++i)
        out << fields.value(i);
    return out.join('\t');
}

// What a profile record can change, in one line.
QString profile()
{
    const clsGlobals &g = *modGlobals::Globals;
    const auto b = [](bool v) { return v ? QStringLiteral("T") : QStringLiteral("F"); };
    // The placeholders are filled from the lowest number up: the first call takes %1 to %7, the
    // next three take %8, %9 and %10, and the last takes %11 and %12. Moving a call shifts the
    // values behind it into the wrong places.
    return QStringLiteral("admin=%1 name=%2 dept=%3 mail=%4 phone=%5 sms=%6 title=%7 max=%8 busy=%9/%10 "
                          "super=%11 reset=%12")
        .arg(b(g.Admin), g.MyName, g.MyDepartment, g.MyEmail, g.MyPhone, g.MySMS, g.MyTitle)
        .arg(g.MaxChats)
        .arg(b(g.AutoBusy))
        .arg(g.AutoBusyNumber)
        .arg(b(g.Supervisor), b(g.PasswordResetRequired));
}

// Flattens the shared responses to "Subject|Response" lines in list order. A subject without
// responses leaves no line, so an emptied list compares equal to an empty QStringList.
QStringList cannedSummary()
{
    QStringList out;
    for (const auto &s : modGlobals::CannedResponses->Subjects)
        for (const auto &r : s->Responses)
            out << s->Subject + "|" + r->Response;
    return out;
}

} // namespace

class TestNamedUser : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTimer> passwordChangeTimer;
    // Works on the timer by reference and is therefore declared after it: members are destroyed in
    // reverse order, so the profile goes before the timer it uses.
    std::unique_ptr<OperatorProfile> operatorProfile;
    // Counts calls of the password prompt, which init() replaces with an increment so that no real
    // sheet opens.
    int sheetsOpened = 0;

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so changes
    // that one row makes to the shared globals do not leak into the next.
    void init()
    {
        // Has to come first, since the lines below dereference the globals it creates.
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        clsGlobals &g = *modGlobals::Globals;
        // The starting values differ from those in the records (Ann against Anne, 7 chats, the
        // number 2, supervisor on), so the profile line shows for a field whether it was taken or
        // left alone.
        g.MyName = "Ann";
        g.MyDepartment = "Sales";
        g.MyEmail = "old@mail";
        g.CanChangeName = true;
        g.AutoBusy = false;
        g.AutoBusyNumber = 2;
        g.MaxChats = 7;
        g.Supervisor = true;
        g.PasswordResetRequired = false;
        sheetsOpened = 0;
        // The old profile is dropped before the timer is replaced. In the other order it would for
        // a moment refer to a timer already deleted.
        operatorProfile.reset();
        passwordChangeTimer = std::make_unique<QTimer>();
        operatorProfile = std::make_unique<OperatorProfile>(*passwordChangeTimer);
        operatorProfile->SetPasswordPrompt([this] { ++sheetsOpened; });
    }

    void namedUser_data()
    {
        QTest::addColumn<bool>("canChangeName");
        QTest::addColumn<QString>("myName");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");

        // Field 3 has blanks around it on purpose: the expected mail keeps them, so the text must
        // not be trimmed. Field 7 is the maximum of chats, and field 8 shows up in no expected
        // line.
        const QMap<int, QString> anne{{0, "False"}, {1, "Anne"}, {2, "Support"}, {3, " a@b "}, {4, "555"},
                                      {5, "556"},   {6, "Lead"}, {7, "0"},       {8, "x"}};
        const QString rest = " mail= a@b  phone=555 sms=556 title=Lead";
        // Name and department are kept or taken together: with the name kept, "Support" is dropped
        // too, while mail, phone, sms and title still come from the record.
        QTest::newRow("may change name and has one: kept")
            << true << "Ann" << record(9, anne)
            << "admin=F name=Ann dept=Sales" + rest + " max=0 busy=F/2 super=T reset=F";
        QTest::newRow("may change name and has none: taken")
            << true << "" << record(9, anne)
            << "admin=F name=Anne dept=Support" + rest + " max=0 busy=F/2 super=T reset=F";
        QTest::newRow("may not change name: taken")
            << false << "Ann" << record(9, anne)
            << "admin=F name=Anne dept=Support" + rest + " max=0 busy=F/2 super=T reset=F";

        // Changes a copy of the map, so one row's field 7 does not carry over into the rows after
        // it.
        const auto maxChats = [&](const QString &field) {
            auto fields = anne;
            fields[7] = field;
            return record(9, fields);
        };
        QTest::newRow("max chats 4 sets automatic busy")
            << true << "Ann" << maxChats("4")
            << "admin=F name=Ann dept=Sales" + rest + " max=4 busy=T/4 super=T reset=F";
        QTest::newRow("max chats empty leaves automatic busy")
            << true << "Ann" << maxChats("")
            << "admin=F name=Ann dept=Sales" + rest + " max=0 busy=F/2 super=T reset=F";
        QTest::newRow("max chats 2.9 counts 2")
            << true << "Ann" << maxChats("2.9")
            << "admin=F name=Ann dept=Sales" + rest + " max=2 busy=T/2 super=T reset=F";
        // Just a value above zero switches automatic busy on. -3 is still stored as the maximum,
        // but the flag stays F and its number stays 2.
        QTest::newRow("max chats negative leaves automatic busy")
            << true << "Ann" << maxChats("-3")
            << "admin=F name=Ann dept=Sales" + rest + " max=-3 busy=F/2 super=T reset=F";
        // The value does not fit an int and is held at the largest one, 2147483647, instead of
        // wrapping round to some other number.
        QTest::newRow("max chats beyond int")
            << true << "Ann" << maxChats("99999999999")
            << "admin=F name=Ann dept=Sales" + rest + " max=2147483647 busy=T/2147483647 super=T reset=F";

        auto all = anne;
        all[9] = "False";
        // Field 9 is the supervisor flag, which the nine-field rows leave at T. Ten fields end
        // before the reset flag at position 10, so that one keeps the value from init().
        QTest::newRow("ten fields: supervisor taken, reset kept")
            << true << "Ann" << record(10, all)
            << "admin=F name=Ann dept=Sales" + rest + " max=0 busy=F/2 super=F reset=F";
        // Field 10 accepts "yes" as well as "True". Field 11 is filled to show that a further
        // field changes nothing in the profile line.
        all[10] = "yes";
        all[11] = "True";
        QTest::newRow("eleven and more: reset taken, the rest ignored")
            << true << "Ann" << record(12, all)
            << "admin=F name=Ann dept=Sales" + rest + " max=0 busy=F/2 super=F reset=T";

        QTest::newRow("admin yes")
            << true << "Ann" << record(8, {{0, "yes"}})
            << "admin=T name=Ann dept=Sales mail= phone= sms= title= max=0 busy=F/2 super=T reset=F";
        QTest::newRow("admin with a trailing blank is not yes")
            << true << "Ann" << record(8, {{0, "Yes "}})
            << "admin=F name=Ann dept=Sales mail= phone= sms= title= max=0 busy=F/2 super=T reset=F";
        // With three fields, admin, name and department are taken and the rest keeps its earlier
        // values: mail stays old@mail and the maximum stays 7, unlike an empty field 7, which sets
        // it to 0.
        QTest::newRow("short record: what is there is taken")
            << false << "Ann"
            << "True\tAnne\tSupport"
            << "admin=T name=Anne dept=Support mail=old@mail phone= sms= title= max=7 busy=F/2 super=T "
               "reset=F";
    }
    void namedUser()
    {
        QFETCH(bool, canChangeName);
        QFETCH(QString, myName);
        QFETCH(QString, data);
        QFETCH(QString, expected);
        clsGlobals &g = *modGlobals::Globals;
        g.CanChangeName = canChangeName;
        g.MyName = myName;
        if (myName.isEmpty())
            g.MyDepartment.clear();
        operatorProfile->UpdateNamedUser(data);
        QCOMPARE(profile(), expected);
        // Fewer than seven tabs means fewer than eight fields, and such a record leaves exactly
        // one debug note. record(8, ...) has seven tabs and leaves none; "True\tAnne\tSupport" has
        // two and leaves one. The count relies on init() clearing the notes.
        QCOMPARE(DebugNotes::Recent().size(), data.count('\t') < 7 ? 1 : 0);
    }

    // The reset field opens the change-password sheet a second later; a later profile without the
    // requirement stops a sheet that has not opened yet.
    void passwordReset_data()
    {
        QTest::addColumn<bool>("requiredBefore");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("sheets");
        // Eleven fields are the shortest record that reaches position 10. The nine-field "silent"
        // record below says nothing about the reset, so the earlier requirement decides.
        const QString required = record(11, {{10, "True"}});
        const QString notRequired = record(11, {{10, "False"}});
        const QString silent = record(9, {});
        QTest::newRow("required") << false << QStringList{required} << 1;
        QTest::newRow("not required") << false << QStringList{notRequired} << 0;
        QTest::newRow("cleared before the second") << false << QStringList{required, notRequired} << 0;
        QTest::newRow("silent record keeps the earlier requirement") << true << QStringList{silent} << 1;
        QTest::newRow("silent record, nothing required") << false << QStringList{silent} << 0;
        // A second demand while the timer runs must not queue a second sheet, since both records
        // share the one timer.
        QTest::newRow("repeated: one sheet") << false << QStringList{required, required} << 1;
    }
    void passwordReset()
    {
        QFETCH(bool, requiredBefore);
        QFETCH(QStringList, records);
        QFETCH(int, sheets);
        modGlobals::Globals->PasswordResetRequired = requiredBefore;
        // Started before the records are handled, so the measured time covers the whole delay of
        // the timer.
        QElapsedTimer clock;
        clock.start();
        for (const QString &r : records)
            operatorProfile->UpdateNamedUser(r);
        QCOMPARE(operatorProfile->PasswordChangeTimer.isActive(), sheets > 0);
        // Checked in the rows without a sheet too, so the interval must be set even when the timer
        // was not started.
        QCOMPARE(operatorProfile->PasswordChangeTimer.interval(), 1000);
        QCOMPARE(sheetsOpened, 0); // never from inside the handler
        if (sheets) {
            QTRY_COMPARE_WITH_TIMEOUT(sheetsOpened, sheets, 3000);
            // The limit is below 1000 because Qt's default coarse timers may fire up to 5 percent
            // early.
            QVERIFY(clock.elapsed() >= 900);
        }
        // Without a sheet the wait is longer than the 1000 ms interval, so a timer left running by
        // mistake would fire within it. After a sheet a short wait is enough to catch an immediate
        // second one.
        QTest::qWait(sheets ? 200 : 1200);
        QCOMPARE(sheetsOpened, sheets);
        // A repeating timer would still be active here, although 200 ms are too short for it to
        // open another sheet.
        QVERIFY(!operatorProfile->PasswordChangeTimer.isActive());
    }

    void serverSettings_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("links");
        QTest::addColumn<QStringList>("canned");
        // This character separates the parts: links first, then the canned responses as
        // "Subject|Text" entries divided by tabs.
        const QString esc(QChar(27));
        QTest::newRow("links and responses") << "links" + esc + "Sales|Hello\tSales|Bye"
                                             << "links" << QStringList{"Sales|Hello", "Sales|Bye"};
        QTest::newRow("parts beyond the second ignored") << "a" + esc + "S|r\t" + esc + "X|y"
                                                         << "a" << QStringList{"S|r"};
        // A separator with nothing after it is an empty second part and clears the list. In the
        // next row the separator itself is absent, so "Old|one" survives.
        QTest::newRow("no responses empties them") << "links" + esc << "links" << QStringList{};
        QTest::newRow("links alone keep the responses") << "only links"
                                                        << "only links" << QStringList{"Old|one"};
    }
    void serverSettings()
    {
        QFETCH(QString, data);
        QFETCH(QString, links);
        QFETCH(QStringList, canned);
        // Seeds the shared list, so that replaced, emptied and untouched give three different
        // results.
        modGlobals::CannedResponses->Update("Old|one\t");
        // The operator's own responses are a separate object. The last check of this test shows
        // that the server's settings do not reach it.
        modGlobals::Globals->MyCannedResponses = std::make_shared<clsChatCannedResponses>();
        modGlobals::Globals->MyCannedResponses->Update("Mine|kept\t");
        // Through the dispatcher, as the server's frame arrives.
        ServerDispatcher dispatcher;
        DispatchPorts ports;
        // The dispatcher gets a plain pointer. The profile belongs to the test object and outlives
        // the local dispatcher.
        ports.serverSettings = operatorProfile.get();
        dispatcher.SetPorts(ports);
        dispatcher.ProcessServerData(("@SERVERSETTINGS:" + data).toUtf8());
        QCOMPARE(modGlobals::Globals->LinksSentFromServer, links);
        QCOMPARE(cannedSummary(), canned);
        QCOMPARE(modGlobals::Globals->MyCannedResponses->AsString(), QString("Mine|kept\t"));
    }

    void namedUserIsRouted()
    {
        ServerDispatcher dispatcher;
        DispatchPorts ports;
        ports.serverSettings = operatorProfile.get();
        dispatcher.SetPorts(ports);
        // init() allows name changes and sets the name Ann, and under those settings "Bea" would
        // be dropped. Routing could then not be seen from the name.
        modGlobals::Globals->CanChangeName = false;
        // The four empty fields put "3" at position 7, where the maximum of chats is read.
        dispatcher.ProcessServerData("@NAMEDUSER:True\tBea\tOps\t\t\t\t\t3");
        QCOMPARE(modGlobals::Globals->MyName, QString("Bea"));
        QCOMPARE(modGlobals::Globals->MaxChats, 3);
    }
};

BRELVO_TEST_MAIN(TestNamedUser)
#include "test_nameduser.moc"
