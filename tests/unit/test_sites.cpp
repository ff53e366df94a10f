/*
 * Feeds TAB-joined site records to clsSites::Update and checks what the resulting clsSite holds.
 * fullFields() and otherFields() give two records with the same key, siteWith() changes a single
 * field of the first, and readAll() turns a site back into text through fieldReaders(), so whole
 * sites can be compared before and after an update. Several tests also count the notes in
 * DebugNotes, which is shared by the whole program; init() therefore empties it before a test, and
 * some tests empty it again just before the call they judge. Slots ending in _data fill the tables
 * for the slots of the same name.
 */
#include "core/debugnotes.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/uploadedfiles.h"
#include "model/visitors.h"
#include "support/testmain.h"

#include <functional>
#include <map>

namespace {
// Separates the items of a list inside one field, as in the alerts (field 6) and the prospect
// types (field 25). TAB parts the fields themselves and "|" the parts of one alert, so the three
// levels don't mix.
const QString ESC = QString(QChar(27));

// A site record from its fields, TAB-joined.
QString record(const QStringList &fields)
{
    // Nothing is escaped: a value with a TAB in it would move the fields after it up by one.
    return fields.join(QLatin1Char('\t'));
}

// A full record whose every field differs from the defaults and from otherFields().
QStringList fullFields()
{
    // The position in the list is the field number, and the tests index by it, so a value can't be
    // inserted or dropped without moving the rest. The flags are spelled differently on purpose
    // ("Y", "y", "Yes", "true", " y ", "YES"), and all six must read as true. Fields 6 and 25 end
    // with ESC to show what a trailing separator does to either list: no extra alert, but an empty
    // last prospect type.
    return {
        QStringLiteral("12"),                                                    // 0 key
        QStringLiteral("Shop"),                                                  // 1 name
        QStringLiteral("shop.example"),                                          // 2 domain
        QStringLiteral("4"),                                                     // 3 group number
        QStringLiteral("Retail"),                                                // 4 group
        QStringLiteral("Y"),                                                     // 5 paused
        QStringLiteral("5|Checkout|255|2") + ESC + "9|Price list|65280|1" + ESC, // 6 alerts
        QStringLiteral("unused7"),                                               // 7
        QStringLiteral("unused8"),                                               // 8
        QStringLiteral("y"),                                                     // 9 translation
        QStringLiteral("transuser"),                                             // 10
        QStringLiteral("transpass"),                                             // 11
        QStringLiteral("-5"),                                                    // 12 GMT bias
        QStringLiteral("Yes"),                                                   // 13 VDCustom
        QStringLiteral("http://vd.example/"),                                    // 14
        QStringLiteral("Visit detail"),                                          // 15
        QStringLiteral("<invite><name>Hello</name><enabled>true</enabled><type>2</type>"
                       "<image>hi.png</image></invite>"), // 16 invites
        QStringLiteral("a.pdf|b.pdf"),                    // 17 uploaded files
        QStringLiteral("true"),                           // 18 co-browse
        QStringLiteral("cbuser"),                         // 19
        QStringLiteral("cbpass"),                         // 20
        QStringLiteral(" y "),                            // 21 ticketing
        QStringLiteral("Sales;Support"),                  // 22
        QStringLiteral("desk@shop.example"),              // 23
        QStringLiteral("Dear %name%"),                    // 24
        QStringLiteral("Lead") + ESC + "Buyer" + ESC,     // 25 prospect types
        QStringLiteral("60"),                             // 26
        QStringLiteral("120"),                            // 27
        QStringLiteral("3"),                              // 28
        QStringLiteral("YES"),                            // 29
    };
}

// Carries key 12 like fullFields(), so in a collection that already holds that site it refreshes
// it instead of adding another. The flags are all off here, the lists in fields 6 and 25 have no
// trailing ESC, and the second invitation has just a name, which shows the values an invitation
// gets for missing children.
QStringList otherFields()
{
    return {
        QStringLiteral("12"),
        QStringLiteral("Renamed"),
        QStringLiteral("other.example"),
        QStringLiteral("8"),
        QStringLiteral("Wholesale"),
        QStringLiteral("N"),
        QStringLiteral("7|Basket|1|1"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("N"),
        QStringLiteral("user2"),
        QStringLiteral("pass2"),
        QStringLiteral("3"),
        QStringLiteral("no"),
        QStringLiteral("http://vd2/"),
        QStringLiteral("Detail 2"),
        QStringLiteral(
            "<invite><name>Bye</name><enabled>no</enabled><type>1</type><image>b.png</image></invite>"
            "<invite><name>Again</name></invite>"),
        QStringLiteral("c.pdf"),
        QStringLiteral("no"),
        QStringLiteral("cb2"),
        QStringLiteral("cbpass2"),
        QStringLiteral("no"),
        QStringLiteral("Billing"),
        QStringLiteral("help@other.example"),
        QStringLiteral("Hi"),
        QStringLiteral("Partner"),
        QStringLiteral("30"),
        QStringLiteral("90"),
        QStringLiteral("1"),
        QStringLiteral("no"),
    };
}

// Flags become text so that they fit in the same map of strings as the other fields.
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Each site record field as the site shows it; fields 6 and 16 as their rebuilt lists.
const std::map<int, std::function<QString(const clsSite &)>> &fieldReaders()
{
    // Built on the first call and handed out by reference afterwards. The map's key is the field
    // number in the record. Fields 7 and 8 have no reader, so readAll() doesn't show them and a
    // test can't ask for them through at().
    static const std::map<int, std::function<QString(const clsSite &)>> readers = {
        {0, [](const clsSite &s) { return s.SiteKey; }},
        {1, [](const clsSite &s) { return s.SiteName; }},
        {2, [](const clsSite &s) { return s.Domain; }},
        {3, [](const clsSite &s) { return QString::number(s.GroupNo); }},
        {4, [](const clsSite &s) { return s.Group; }},
        {5, [](const clsSite &s) { return boolText(s.Paused); }},
        {6,
         [](const clsSite &s) {
             // The alerts are written in list order, so a changed order fails the comparison as
             // well as a changed value. The full record gives "5|Checkout|255|2,9|Price
             // list|65280|1".
             QStringList alerts;
             for (const auto &a : s.Alerts)
                 alerts << QStringLiteral("%1|%2|%3|%4")
                               .arg(a->AlertNo)
                               .arg(a->Name)
                               .arg(a->AlertColor)
                               .arg(a->Icon);
             return alerts.join(QLatin1Char(','));
         }},
        {9, [](const clsSite &s) { return boolText(s.TranslationActive); }},
        {10, [](const clsSite &s) { return s.TranslationUserName; }},
        {11, [](const clsSite &s) { return s.TranslationPassword; }},
        {12, [](const clsSite &s) { return QString::number(s.GMTBias); }},
        {13, [](const clsSite &s) { return boolText(s.VDCustom); }},
        {14, [](const clsSite &s) { return s.VDCustomURL; }},
        {15, [](const clsSite &s) { return s.VDCustomTitle; }},
        {16,
         [](const clsSite &s) {
             // Shows the stored text and the list made from it side by side, as
             // "<invite>...</invite>=Hello". A site that took over the text but kept its old
             // invitations would differ to the right of the "=".
             QStringList invites;
             for (const auto &i : s.Invites)
                 invites << i->Name;
             return s.ChatCustomInvitesXML + QLatin1Char('=') + invites.join(QLatin1Char(','));
         }},
        {17, [](const clsSite &s) { return s.UploadedFiles; }},
        {18, [](const clsSite &s) { return boolText(s.CoBrowseActive); }},
        {19, [](const clsSite &s) { return s.CoBrowseUser; }},
        {20, [](const clsSite &s) { return s.CoBrowsePassword; }},
        {21, [](const clsSite &s) { return boolText(s.TicketingActive); }},
        {22, [](const clsSite &s) { return s.TicketCategories; }},
        {23, [](const clsSite &s) { return s.TicketFromAddress; }},
        {24, [](const clsSite &s) { return s.TicketReplyTemplate; }},
        {25, [](const clsSite &s) { return s.ProspectTypes.join(QLatin1Char('/')); }},
        {26, [](const clsSite &s) { return QString::number(s.ChatSLAWarning); }},
        {27, [](const clsSite &s) { return QString::number(s.ChatSLAError); }},
        {28, [](const clsSite &s) { return QString::number(s.ChatAllowFileUpload); }},
        {29, [](const clsSite &s) { return boolText(s.ChatDisableFileSend); }},
    };
    return readers;
}

QMap<int, QString> readAll(const clsSite &site)
{
    // The values are text of their own, not references into the site. A snapshot taken before an
    // update therefore stays as it was, although Update changes the same clsSite object.
    QMap<int, QString> values;
    for (const auto &[field, read] : fieldReaders())
        values.insert(field, read(site));
    return values;
}

QStringList alertSummary(const clsSite &site)
{
    // Uses the form of reader 6 but keeps one entry per alert, so a failed comparison points to
    // the item that differs.
    QStringList out;
    for (const auto &a : site.Alerts)
        out << QStringLiteral("%1|%2|%3|%4").arg(a->AlertNo).arg(a->Name).arg(a->AlertColor).arg(a->Icon);
    return out;
}

QStringList inviteSummary(const clsSite &site)
{
    // Gives name, enabled, type and image file; the full record's invitation becomes
    // "Hello|true|2|hi.png".
    QStringList out;
    for (const auto &i : site.Invites)
        out << QStringLiteral("%1|%2|%3|%4").arg(i->Name, boolText(i->Enabled)).arg(i->Type).arg(i->FileName);
    return out;
}

std::shared_ptr<clsSite> siteWith(int field, const QString &value)
{
    // The other 29 fields stay those of the full record, so the record is complete and any
    // difference or note comes from the one value. The collection ends with this function; the
    // returned shared_ptr keeps the site alive for the caller.
    QStringList fields = fullFields();
    fields[field] = value;
    clsSites sites;
    return sites.Update(record(fields));
}
} // namespace

// Qt Test runs the private slots as tests. For a slot with a partner named _data it first fills
// the table there, then runs the slot once for each row.
class TestSites : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test slot, and again before each row of a table. Without the
    // Clear, a note left by one row would be counted in the next.
    void init()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
    }

    void fullRecordMapsEveryField()
    {
        clsSites sites;
        QStringList fields = fullFields();
        // Makes 32 fields. A record longer than the layout is accepted, its surplus is dropped,
        // and the check at the end shows that this leaves no note.
        fields << QStringLiteral("field 30 is ignored") << QStringLiteral("and 31");
        const auto site = sites.Update(record(fields));
        QVERIFY(site);
        QCOMPARE(sites.ListCount(), 1);
        QCOMPARE(sites.List().front(), site);

        // Keys are field numbers as in fieldReaders(), so 7 and 8 are absent here too. Field 25
        // reads "Lead/Buyer/" because the trailing ESC leaves an empty third name, while the
        // trailing ESC of field 6 adds no third alert.
        const QMap<int, QString> expected = {
            {0, "12"},
            {1, "Shop"},
            {2, "shop.example"},
            {3, "4"},
            {4, "Retail"},
            {5, "true"},
            {6, "5|Checkout|255|2,9|Price list|65280|1"},
            {9, "true"},
            {10, "transuser"},
            {11, "transpass"},
            {12, "-5"},
            {13, "true"},
            {14, "http://vd.example/"},
            {15, "Visit detail"},
            {16, fullFields().at(16) + "=Hello"},
            {17, "a.pdf|b.pdf"},
            {18, "true"},
            {19, "cbuser"},
            {20, "cbpass"},
            {21, "true"},
            {22, "Sales;Support"},
            {23, "desk@shop.example"},
            {24, "Dear %name%"},
            {25, "Lead/Buyer/"},
            {26, "60"},
            {27, "120"},
            {28, "3"},
            {29, "true"},
        };
        QCOMPARE(readAll(*site), expected);
        // Not part of the record, so a new site starts at 0.
        QCOMPARE(site->CurrentVisitors, 0);
        QCOMPARE(site->ListName(), QStringLiteral("Shop (Paused)"));
        // The settings object keeps the empty key and name it was made with until "@SS".
        QCOMPARE(site->Properties.SiteKey, QString());
        QCOMPARE(site->Properties.Name, QString());
        // The summary comes with records of its own, so after a site record there is still none.
        QVERIFY(!site->DaySummary.Received);
        QVERIFY(DebugNotes::Recent().isEmpty());
    }

    void fieldForms_data()
    {
        // "reads" is the text that the reader for the field returns, not the raw value.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reads");

        // Fields 5 and 9 are read strictly: a single Y in either case. "Yes", "true" and a Y after
        // a blank count as false.
        QTest::newRow("paused y") << 5 << "y"
                                  << "true";
        QTest::newRow("paused Yes is not Y") << 5 << "Yes"
                                             << "false";
        QTest::newRow("paused blank Y untrimmed") << 5 << " Y"
                                                  << "false";
        QTest::newRow("paused 1") << 5 << "1"
                                  << "false";
        QTest::newRow("translation Y") << 9 << "Y"
                                       << "true";
        QTest::newRow("translation true is not Y") << 9 << "true"
                                                   << "false";
        // Fields 13 and 21 are read more loosely than 5 and 9: blanks around the value are dropped
        // and whole words count, so "  TRUE " is true here. The digit 1 is still false.
        QTest::newRow("vd custom Yes") << 13 << "Yes"
                                       << "true";
        QTest::newRow("vd custom trimmed") << 13 << "  TRUE "
                                           << "true";
        QTest::newRow("vd custom 1") << 13 << "1"
                                     << "false";
        QTest::newRow("ticketing Y") << 21 << "Y"
                                     << "true";
        QTest::newRow("file send off") << 29 << "no"
                                       << "false";
        // Fractions are cut toward zero, not rounded and not floored: 12.9 gives 12 and -3.5 gives
        // -3. Text that doesn't start with a number, and empty text, give 0.
        QTest::newRow("group fraction truncates") << 3 << "12.9"
                                                  << "12";
        QTest::newRow("group negative truncates") << 3 << "-3.5"
                                                  << "-3";
        QTest::newRow("group letters") << 3 << "abc"
                                       << "0";
        QTest::newRow("group empty") << 3 << ""
                                     << "0";
        // Reading stops at the first character that can't belong to the number, so the "min" is
        // dropped and 60 remains.
        QTest::newRow("gmt leading number") << 12 << "60min"
                                            << "60";
        // Two names and no empty third one, unlike "Lead/Buyer/" in the full record, which ends
        // with a separator.
        QTest::newRow("prospect types without trailing ESC") << 25 << "A" + ESC + "B"
                                                             << "A/B";
        QTest::newRow("prospect types empty") << 25 << ""
                                              << "";
    }

    void fieldForms()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, reads);
        const auto site = siteWith(field, value);
        // at() throws for a field without a reader, so a row for field 7 or 8 would need a reader
        // first.
        QCOMPARE(fieldReaders().at(field)(*site), reads);
    }

    void keysNameSitesByTheirNumber()
    {
        // With no sites the lookups answer with the "not found" values: empty text, a null pointer
        // and number 0.
        clsSites sites;
        QCOMPARE(sites.SiteKeysList(), QString());
        QCOMPARE(sites.SiteFromKey(QStringLiteral("3")), nullptr);
        QCOMPARE(sites.SiteNoFromKey(QStringLiteral("3")), 0);

        QStringList fields = fullFields();
        for (const char *key : {"3", "7", "12"}) {
            fields[0] = QString::fromLatin1(key);
            fields[1] = QStringLiteral("Site ") + key;
            sites.Update(record(fields));
        }
        // Site numbers count from 1 in the order of adding, which leaves 0 free for "no such
        // site". Key 7 is the second of 3, 7 and 12, so its number is 2; it isn't the key itself.
        QCOMPARE(sites.SiteKeysList(), QStringLiteral("3,7,12"));
        QCOMPARE(sites.SiteNoFromKey(QStringLiteral("7")), 2);

        // "012" is site 12: refreshed, not added, and its key stays as first sent.
        fields[0] = QStringLiteral("012");
        // Sent to show that a known site ignores a new name: SiteName is still "Site 12" below.
        fields[1] = QStringLiteral("Other name");
        const auto site = sites.Update(record(fields));
        QCOMPARE(sites.ListCount(), 3);
        // The third entry is the very object that was there before, not a replacement for it.
        QCOMPARE(site, sites.List().at(2));
        QCOMPARE(site->SiteKey, QStringLiteral("12"));
        QCOMPARE(site->SiteName, QStringLiteral("Site 12"));
        QCOMPARE(sites.SiteKeysList(), QStringLiteral("3,7,12"));

        // Callers pass their own record keys, which go on after the number.
        QCOMPARE(sites.SiteFromKey(QStringLiteral("12:10.0.0.1")), site);
        // Keys are compared as numbers, so "12.0" also finds the site whose key text is "12".
        // Number 13 belongs to no site and gives null.
        QCOMPARE(sites.SiteFromKey(QStringLiteral("12.0")), site);
        QCOMPARE(sites.SiteFromKey(QStringLiteral("13")), nullptr);
        QCOMPARE(sites.SiteNoFromKey(QStringLiteral("x")), 0);
    }

    void secondRecordKeepsNameAndTakesTheRest()
    {
        clsSites sites;
        const auto first = sites.Update(record(fullFields()));
        // Set by hand as a marker. If the refresh kept the old alert objects, the 40 would still
        // be there at the end.
        first->Alerts.front()->Visitors = 40; // statistics of the day summary
        // Not a field of the record, so the refresh has to leave it alone.
        first->CurrentVisitors = 3;
        const auto second = sites.Update(record(otherFields()));
        // The site is changed in place, so pointers to it that callers already hold stay good.
        QCOMPARE(second, first);
        QCOMPARE(sites.ListCount(), 1);

        // A fresh collection shows what this record makes of a new site; the refreshed site must
        // match it in all but the name. The temporary collection lives until the end of the
        // statement, long enough for readAll() to copy the values out.
        QMap<int, QString> expected = readAll(*clsSites().Update(record(otherFields())));
        expected[1] = QStringLiteral("Shop");
        QCOMPARE(readAll(*second), expected);
        // The kept name "Shop" without " (Paused)", because field 5 of the second record is N.
        QCOMPARE(second->ListName(), QStringLiteral("Shop"));
        QCOMPARE(second->CurrentVisitors, 3);
        // The alerts were rebuilt, so the day's statistics start again.
        QCOMPARE(alertSummary(*second), QStringList{"7|Basket|1|1"});
        QCOMPARE(second->Alerts.front()->Visitors, 0);
        // "Again" came with no other children, so it is disabled, has type 0 and an empty image
        // name.
        QCOMPARE(inviteSummary(*second), (QStringList{"Bye|false|1|b.png", "Again|false|0|"}));
    }

    // A record shorter than its layout completes: missing fields keep their values (a new
    // site's initial ones), the lists are rebuilt from what is there, and a note says so.
    void shortRecords_data()
    {
        // "known" tells whether the site exists already, and "count" how many leading fields the
        // record keeps.
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("count");

        // The counts lie around the two lists: 6 ends just before the alerts and 7 just after
        // them, 16 and 17 do the same for the invitations. 3 is the shortest record that is still
        // accepted, as two fields are refused in recordsNamingNoSiteChangeNothing(), and 29 lacks
        // just the last field.
        for (int count : {3, 6, 7, 16, 17, 20, 29}) {
            QTest::addRow("known site, %d fields", count) << true << count;
            QTest::addRow("new site, %d fields", count) << false << count;
        }
    }

    void shortRecords()
    {
        QFETCH(bool, known);
        QFETCH(int, count);

        clsSites sites;
        QMap<int, QString> before;
        if (known) {
            before = readAll(*sites.Update(record(fullFields())));
        } else {
            // A site made without a record shows the initial values that fields missing from a new
            // site's record must have.
            clsSite initial;
            before = readAll(initial);
        }
        const QMap<int, QString> full = readAll(*clsSites().Update(record(otherFields())));
        // Emptied right before the call under test, so the single note counted below belongs to
        // the short record.
        DebugNotes::Clear();

        const auto site = sites.Update(record(otherFields().mid(0, count)));
        QVERIFY(site);
        QCOMPARE(sites.ListCount(), 1);

        QMap<int, QString> expected;
        // With count 6, fields 0 to 5 are expected from the new record and fields 6 to 29 from the
        // earlier state.
        for (auto it = full.cbegin(); it != full.cend(); ++it)
            expected.insert(it.key(), it.key() < count ? it.value() : before.value(it.key()));
        // A known site keeps its name even though field 1 is present; a new one takes "Renamed".
        if (known)
            expected[1] = QStringLiteral("Shop");
        QCOMPARE(readAll(*site), expected);

        const QStringList notes = DebugNotes::Recent();
        QCOMPARE(notes.size(), 1);
        // For the row with 7 fields the note has to contain "7 of 30".
        QVERIFY2(notes.front().contains(QStringLiteral("%1 of 30").arg(count)), qPrintable(notes.front()));
        // The record carries passwords; the note only counts.
        QVERIFY(!notes.front().contains(QStringLiteral("pass2")));
    }

    void recordsNamingNoSiteChangeNothing_data()
    {
        // Records of fewer than three fields. The last two carry the key of an existing site, and
        // even so they must not touch it.
        QTest::addColumn<QString>("data");
        QTest::newRow("empty") << "";
        QTest::newRow("key only") << "12";
        QTest::newRow("key and name") << "12\tRenamed";
    }

    void recordsNamingNoSiteChangeNothing()
    {
        QFETCH(QString, data);
        clsSites sites;
        const auto site = sites.Update(record(fullFields()));
        const QMap<int, QString> before = readAll(*site);
        DebugNotes::Clear();

        QCOMPARE(sites.Update(data), nullptr);
        QCOMPARE(sites.ListCount(), 1);
        QCOMPARE(readAll(*site), before);
        // The refusal is reported once, even when the record is completely empty.
        QCOMPARE(DebugNotes::Recent().size(), 1);

        // With no site to find, such a record must not create one either.
        clsSites empty;
        QCOMPARE(empty.Update(data), nullptr);
        QCOMPARE(empty.ListCount(), 0);
    }

    void alertList_data()
    {
        // "notes" is the number of notes the alert list causes; the rest of the record is complete
        // and adds none.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<int>("notes");

        QTest::newRow("empty") << "" << QStringList{} << 0;
        // The item between two separators and the one after the last are dropped silently: they
        // take no place in the list and cause no note.
        QTest::newRow("empty items skipped")
            << "5|A|0|0" + ESC + ESC + "9|B|0|0" + ESC << QStringList{"5|A|0|0", "9|B|0|0"} << 0;
        // Numbers needn't be unique. Both alerts stay, in the order sent; alertLookup() shows
        // which one a search returns.
        QTest::newRow("same number twice")
            << "5|A|1|1" + ESC + "5|B|2|2" << QStringList{"5|A|1|1", "5|B|2|2"} << 0;
        QTest::newRow("number not a number") << "x|A|0|0" << QStringList{"0|A|0|0"} << 0;
        // Number, color and icon are cut toward zero: 5.9 gives 5, 255.5 gives 255 and -2.5 gives
        // -2.
        QTest::newRow("numbers truncate") << "5.9|A|255.5|-2.5" << QStringList{"5|A|255|-2"} << 0;
        QTest::newRow("parts after the fourth") << "5|A|1|2|extra" << QStringList{"5|A|1|2"} << 0;
        // The missing color and icon become 0 and a note is left. The short item doesn't disturb
        // the complete one after it.
        QTest::newRow("short item completed")
            << "5|A" + ESC + "9|B|3|4" << QStringList{"5|A|0|0", "9|B|3|4"} << 1;
        QTest::newRow("number only") << "7" << QStringList{"7||0|0"} << 1;
    }

    void alertList()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, alerts);
        QFETCH(int, notes);
        const auto site = siteWith(6, field);
        QCOMPARE(alertSummary(*site), alerts);
        QCOMPARE(site->AlertsCount(), alerts.size());
        QCOMPARE(DebugNotes::Recent().size(), notes);
    }

    void alertLookup()
    {
        // Three alerts result, numbered 5, 9 and 5, since the empty item is skipped. AlertIndex()
        // gives positions from 1, so 9 is at 2 although it is the third item of the text, and 0
        // means none. Of the two alerts with number 5 the first is found, at position 1 with the
        // name A. Alert() returns the object itself, or null.
        const auto site = siteWith(6, "5|A|0|0" + ESC + ESC + "9|B|0|0" + ESC + "5|C|0|0");
        QCOMPARE(site->AlertIndex(9), 2);
        QCOMPARE(site->AlertIndex(5), 1);
        QCOMPARE(site->AlertIndex(7), 0);
        QCOMPARE(site->Alert(5)->Name, QStringLiteral("A"));
        QCOMPARE(site->Alert(9), site->Alerts.at(1));
        QCOMPARE(site->Alert(7), nullptr);
    }

    void invitations_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("invites");

        const QString a =
            "<invite><name>A</name><enabled>true</enabled><type>1</type><image>a.png</image></invite>";
        const QString b =
            "<invite><name>B</name><enabled>false</enabled><type>2</type><image>b.png</image></invite>";
        // Adds the odd forms: " Yes " is trimmed and reads as true, and type 3.7 is cut to 3.
        const QString c =
            "<invite><name>C</name><enabled> Yes </enabled><type>3.7</type><image>c.png</image></invite>";

        QTest::newRow("empty") << "" << QStringList{};
        // Elements outside an invite element are not taken for an invitation.
        QTest::newRow("no invite element") << "<name>A</name>" << QStringList{};
        // B stays in the list with its flag off. Leaving it out would move C from third to second
        // place.
        QTest::newRow("disabled keeps its position")
            << a + b + c << QStringList{"A|true|1|a.png", "B|false|2|b.png", "C|true|3|c.png"};
        // An invite without content works as an end mark: C behind it is not read, although it is
        // complete.
        QTest::newRow("empty invite ends the list")
            << a + "<invite></invite>" + c << QStringList{"A|true|1|a.png"};
        // The order of the children matters: an image that stands before the name is not picked
        // up, so the file name stays empty.
        QTest::newRow("image before name")
            << "<invite><image>x.png</image><name>N</name><enabled>y</enabled><type>4</type></invite>"
            << QStringList{"N|true|4|"};
        QTest::newRow("children missing")
            << "<invite><name>Only</name></invite>" << QStringList{"Only|false|0|"};
        QTest::newRow("enabled 1 is not true")
            << "<invite><name>D</name><enabled>1</enabled><type>x</type><image>d</image></invite>"
            << QStringList{"D|false|0|d"};
        // Upper and lower case may even differ between an opening tag and its closing tag, as in
        // INVITE and Invite here.
        QTest::newRow("tags in any case")
            << "<INVITE><Name>E</Name><ENABLED>TRUE</ENABLED><type>5</type><image>e</image></Invite>"
            << QStringList{"E|true|5|e"};
    }

    void invitations()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, invites);
        const auto site = siteWith(16, xml);
        QCOMPARE(inviteSummary(*site), invites);
        QCOMPARE(site->InvitesCount(), invites.size());
    }

    void prospectTypeHeadings_data()
    {
        // Bit 1, the lowest, stands for the first name, bit 2 for the second and so on.
        QTest::addColumn<QString>("types");
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<QString>("headings");

        // The trailing ESC leaves an empty fourth name, and "bare" ends with its third. The
        // difference matters because the last entry of the list gets no heading.
        const QString trailing = "Lead" + ESC + "Buyer" + ESC + "Partner" + ESC;
        const QString bare = "Lead" + ESC + "Buyer" + ESC + "Partner";
        // 5 is binary 101, so the first and third names appear, in list order with a blank between
        // them.
        QTest::newRow("bits 1 and 3") << trailing << qint64(5) << "[Lead] [Partner]";
        QTest::newRow("bit 2") << trailing << qint64(2) << "[Buyer]";
        QTest::newRow("bit without a name") << trailing << qint64(8) << "";
        QTest::newRow("no bits") << trailing << qint64(0) << "";
        // Mask 4 asks for the third name, but "Partner" is the last entry without a trailing ESC,
        // so nothing comes back. With the separator the same bit gives "[Partner]", as in the
        // first row.
        QTest::newRow("last name never named") << bare << qint64(4) << "";
        QTest::newRow("all three bits, last unnamed") << bare << qint64(7) << "[Lead] [Buyer]";
        // The shift is done on a qint64, as 40 places don't fit in a 32-bit int. It binds tighter
        // than the "|", so the mask has bit 41 and bit 1 set, and just bit 1 yields a heading.
        QTest::newRow("bits above 32 ignored") << trailing << (qint64(1) << 40 | 1) << "[Lead]";
        QTest::newRow("no types") << "" << qint64(1) << "";
    }

    void prospectTypeHeadings()
    {
        QFETCH(QString, types);
        QFETCH(qint64, mask);
        QFETCH(QString, headings);
        QCOMPARE(siteWith(25, types)->ProspectTypeHeadings(mask), headings);
    }

    void computedNames_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("forFile");
        // Colon, slash and backslash are removed, not replaced, so the parts run together; dots
        // stay.
        QTest::newRow("port and path") << "shop:8080/a"
                                       << "shop8080a";
        QTest::newRow("backslashes") << "a\\b\\c.example"
                                     << "abc.example";
        QTest::newRow("plain") << "shop.example"
                               << "shop.example";
    }

    void computedNames()
    {
        QFETCH(QString, domain);
        QFETCH(QString, forFile);
        const auto site = siteWith(2, domain);
        QCOMPARE(site->DomainForFile(), forFile);
        // The other side of the "(Paused)" check in fullRecordMapsEveryField(): a site that isn't
        // paused shows its bare name.
        QCOMPARE(siteWith(5, QStringLiteral("N"))->ListName(), QStringLiteral("Shop"));
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the generated .moc has to be included
// after it; without that its meta-object would be missing when the test is linked.
BRELVO_TEST_MAIN(TestSites)
#include "test_sites.moc"
