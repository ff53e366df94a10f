/*
 * Builds visitor detail records as text, feeds them to clsVisitDetail::Update, and compares the
 * fields it stores and the HTML it returns with expected text. fullFields supplies a filled field
 * list, recordWith changes some of it, detailRecord joins the three parts, and received returns an
 * object that has taken the record in. The row and linkRow helpers spell out the expected markup,
 * so a change to the page's row layout is made there and in GOLDEN. The two table tests skip the
 * record and set the members directly. Qt Test runs initTestCase first, and the later slots rely
 * on the locale and time zone it sets.
 */
#include "core/debugnotes.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "support/testmain.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Character 27 separates the parts of a record: fields, then page lines, then form lines. Inside a
// part, tabs separate the columns and a CR separates the lines.
const QString ESC = QString(QChar(27));

// Every character class that must not reach a page as mark-up or script.
const QString HOSTILE =
    QStringLiteral("'\"<>& javascript:alert(1) \r\n ") + QChar(0) + QStringLiteral(" \U0001F600");
// How HOSTILE reads once escaped for HTML.
const QString HOSTILE_ESCAPED = QStringLiteral("&#39;&quot;&lt;&gt;&amp; javascript:alert(1) \r\n ") +
                                QChar(0) + QStringLiteral(" \U0001F600");

// The list starts as 44 empty strings, so indexes 0 to 43 exist and those not assigned here, such
// as 1, 18 and 40, are sent empty. Many tests compare with these exact values, so changing one
// also changes goldenPage and the rows derived from it.
QStringList fullFields()
{
    QStringList f(44);
    f[0] = "12345";
    f[2] = "host-1.example.net";
    f[3] = "ann";
    // Five pieces divided by bars: country, city, region, organization, and a latitude,longitude
    // pair. The page shows city and region together as "Paris (Ile-de-France)".
    f[4] = "France|Paris|Ile-de-France|Example Telecom|48.85,2.35";
    f[5] = "2";
    f[6] = "3";
    f[7] = "10.0";
    f[8] = "Windows";
    f[9] = "Y";
    f[10] = "Search";
    f[11] = "http://search.example/find";
    f[12] = "?q=blue+shoes";
    f[13] = "2026-12-14 09:30:00";
    // The Fax row comes from here, while Telephone comes from index 32. The address is spread over
    // 39 to 42, with 40 left empty.
    f[14] = "y";
    f[15] = "Y";
    f[16] = "1.5";
    f[17] = "99.90";
    f[19] = "Y";
    f[20] = "y";
    f[21] = "Y";
    f[22] = "3";
    f[23] = "5";
    f[25] = "http://first.example/";
    f[26] = "3";
    f[27] = "4.5";
    f[28] = "120";
    f[29] = "Ann Smith";
    f[30] = "ann@example.com";
    f[31] = "Acme";
    f[32] = "555 0100";
    f[34] = "Likes blue";
    f[38] = "555 0101";
    f[39] = "1 Main St";
    f[41] = "Paris";
    f[42] = "75001";
    f[43] = "www.acme.example";
    return f;
}

// The default form part ends in a tab, so the "size" line has an empty third column. That is what
// makes the golden page show &nbsp; for its value.
QString detailRecord(const QStringList &fields,
                     const QString &pages = QStringLiteral("2026-12-14 09:30:00\t/index.html\r"
                                                           "2026-12-14 09:31:10\t/shoes.html?c=blue&s=9"),
                     const QString &forms = QStringLiteral("order\tcolour\tblue\rorder\tsize\t"))
{
    return fields.join(QLatin1Char('\t')) + ESC + pages + ESC + forms;
}

// The record with some fields replaced ("index=value").
QString recordWith(const QStringList &changes)
{
    // Each change is cut at its first equals sign only, so a value may itself contain one. "5=1"
    // sets field 5 to "1" and "25=" empties field 25. The index has to lie between 0 and 43,
    // because the list is not extended.
    QStringList f = fullFields();
    for (const QString &change : changes)
        f[change.section(QLatin1Char('='), 0, 0).toInt()] = change.section(QLatin1Char('='), 1);
    return detailRecord(f);
}

// The value is inserted as it stands, so callers pass text that is already escaped for HTML. The
// line break at the end belongs to the expected output.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral(
               "<div class='fieldline'><div class='fieldheader'>%1:</div><div class='fieldvalue'>%2</div>"
               "</div>\n")
        .arg(label, value);
}

// The two-argument arg fills both places in one pass, so percent signs in an address, as in "%20",
// are not taken for place markers.
QString linkRow(const QString &label, const QString &address, const QString &text)
{
    return row(label, QStringLiteral("<a href='%1'>%2</a>").arg(address, text));
}

// Alert number 3 matches fields 6 and 26 of fullFields, which is how "Checkout" appears as both
// the entry alert and the first entry alert. Each call makes a new site, so a test may rename its
// alerts or prospect types without affecting another test.
std::shared_ptr<clsSite> shopSite()
{
    auto site = std::make_shared<clsSite>();
    site->SiteKey = QStringLiteral("7");
    site->AlertAdd(3, QStringLiteral("Checkout"), 0, 0);
    site->ProspectTypes =
        QStringList{QStringLiteral("Lead"), QStringLiteral("Partner"), QStringLiteral("Press")};
    return site;
}

// With withSite false the object keeps whatever Site it was constructed with, which lets a test
// check the rows that depend on site data.
std::shared_ptr<clsVisitDetail> received(const QString &record, bool withSite = true)
{
    auto detail = std::make_shared<clsVisitDetail>();
    if (withSite)
        detail->Site = shopSite();
    detail->Update(record);
    return detail;
}

// The fixed frame of the page; goldenPage puts the expected rows in place of GOLDEN-ROWS. The
// comparison is exact, so blanks, line breaks and the missing line break after the closing html
// tag all count.
const char *const GOLDEN = R"(<!DOCTYPE html>
<html>
<head>
<title>Visit Detail</title>
<style>
  html {border:none;}
  body {border:0;margin:0;color: #303030;font-family:Helvetica Neue;font-size:75%;background-color:White;}
  a:link {color:#0B0B61;text-decoration:none;}
  .container {padding:10px;}
  .separator {margin-left:5px;padding-bottom:5px;margin-top:10px;border-bottom:1px Solid #e6e6e6;}
  .header {font-weight:bold;color:#666666;font-size:100%;margin-bottom:15px;margin-left:5px;padding-bottom:3px;border-bottom:1px Solid #e6e6e6;}
  .fieldheader {font-weight:bold;float:left;padding-left:5px;padding-bottom:3px;width:130px;min-width:100px;}
  .fieldvalue {float:left;padding-bottom:3px;width:200px;white-space: nowrap;}
  .fieldright {text-align:right;}
  .fieldline {clear:both;padding-bottom:5px;}
  .pagescontainer {clear:both;padding-left:4px;padding-top:5px;}
  .pages {border-collapse:collapse;font-size:85%;}
  .pagesheader {color:#999999;}
  .pagesvalue {width:65px;text-align:right;}
</style>
</head>
<body>
<div class='container'>
<div class='header'>Visit Detail For host-1.example.net</div>
GOLDEN-ROWS</body></html>)";

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// defined there. A slot without such a partner runs once.
class TestVisitorDetail : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The "Started" row follows the locale and the time zone; pin both.
        qputenv("TZ", "UTC");
        // The C locale gives English day and month names, as in "Monday, 14 December 2026",
        // whatever the machine is set to.
        QLocale::setDefault(QLocale::c());
        modGlobals::CreateObjects();
    }

    void placeField_data()
    {
        // Field 4 is replaced by each text and the six members cut from it are compared. Missing
        // pieces become empty strings and blanks around a piece are kept.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("expected"); // country, city, region, organization, latitude, longitude
        QTest::newRow("all pieces") << "P|Q|R|S|48.85,2.35"
                                    << QStringList({"P", "Q (R)", "R", "S", "48.85", "2.35"});
        // The region is added to the city in brackets only when it is not empty. In the next row
        // the city is empty but the region is not, which leaves " (R)" with its leading blank.
        QTest::newRow("no region") << "P|Q||S|1,2" << QStringList({"P", "Q", "", "S", "1", "2"});
        QTest::newRow("region without city")
            << "P||R|S|1,2" << QStringList({"P", " (R)", "R", "S", "1", "2"});
        // Without a comma both coordinates stay empty, so "48.85" alone is not taken as a
        // latitude. With more than one comma the cut is made at the first, and "1,2,3" gives "1"
        // and "2,3".
        QTest::newRow("no comma") << "P|Q|R|S|48.85" << QStringList({"P", "Q (R)", "R", "S", "", ""});
        QTest::newRow("two commas") << "P|Q|R|S|1,2,3" << QStringList({"P", "Q (R)", "R", "S", "1", "2,3"});
        QTest::newRow("sixth piece ignored")
            << "P|Q|R|S|1,2|X" << QStringList({"P", "Q (R)", "R", "S", "1", "2"});
        QTest::newRow("short field") << "P|Q" << QStringList({"P", "Q", "", "", "", ""});
        QTest::newRow("nothing kept as sent") << " P | Q |||" << QStringList({" P ", " Q ", "", "", "", ""});
    }
    void placeField()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, expected);
        const auto d = received(recordWith({"4=" + place}));
        QCOMPARE(QStringList({d->Country, d->City, d->Region, d->Organization, d->Lattitude, d->Longitude}),
                 expected);
    }

    void startDate_data()
    {
        // Only the full form with date and time, year first, is read. A default QDateTime is
        // invalid, and that is the expected result for the other texts.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("sql") << "2026-12-14 09:30:00" << QDateTime(QDate(2026, 12, 14), QTime(9, 30));
        QTest::newRow("other form") << "14/12/2026 09:30" << QDateTime();
        QTest::newRow("date only") << "2026-12-14" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void startDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        const auto d = received(recordWith({"13=" + text}));
        QCOMPARE(d->StartDate, date);
        // An unreadable date costs the "Started" row and nothing else.
        QVERIFY(d->Received);
        // The Started row must be present exactly when the date could be read, so one check covers
        // both the good and the bad rows.
        QCOMPARE(d->HTML().contains("Started:"), date.isValid());
        QVERIFY(d->HTML().contains(row("Username", "ann")));
        QCOMPARE(d->Pages.size(), 2);
    }

    // Checks which members a second record overwrites and which survive it. Fields, pages and form
    // fields are replaced and the live additions are emptied, while LastPage and Site stay as they
    // were.
    void laterRecordReplacesTheFormer()
    {
        const auto d = received(detailRecord(fullFields()));
        d->NewPages = QStringLiteral("09:40\t200\t/live\r");
        d->NewFormFields = QStringLiteral("f\tx\t1\r");
        d->LastPage = QStringLiteral("/live");
        const auto site = d->Site;

        QStringList second = fullFields();
        second[2] = QStringLiteral("host-2.example.net");
        // The form part is empty and a fourth part follows it. The extra part must be ignored, not
        // run into the form fields.
        d->Update(detailRecord(second, QStringLiteral("2026-12-14 10:00:00\t/new"), QString()) + ESC +
                  "fourth part");
        QCOMPARE(d->Fields.at(2), QStringLiteral("host-2.example.net"));
        QCOMPARE(d->Pages, QStringList({"2026-12-14 10:00:00\t/new"}));
        // An empty form part still yields one empty string, as splitting an empty text does. The
        // table builder therefore has to skip empty lines.
        QCOMPARE(d->FormFields, QStringList({""}));
        QCOMPARE(d->NewPages, QString());
        QCOMPARE(d->NewFormFields, QString());
        QCOMPARE(d->LastPage, QStringLiteral("/live"));
        QCOMPARE(d->Site, site);
    }

    // An empty record is no record: a fresh object stays unreceived and returns an empty page, and
    // a filled one keeps both its fields and its live pages.
    void emptyDataChangesNothing()
    {
        clsVisitDetail fresh;
        fresh.Update(QString());
        QVERIFY(!fresh.Received);
        QCOMPARE(fresh.HTML(), QString());

        const auto d = received(detailRecord(fullFields()));
        d->NewPages = QStringLiteral("09:40\t200\t/live\r");
        d->Update(QString());
        QCOMPARE(d->NewPages, QStringLiteral("09:40\t200\t/live\r"));
        QCOMPARE(d->Fields, fullFields());
    }

    // Records with fewer than 44 fields or without the later parts. Rows whose fields are missing
    // drop out, but Visit Number is still written, with nothing on either side of " Of ".
    void shortRecordIsTakenWhole_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one part of 5 fields")
            << "0\t1\thost\tann\tFrance|Paris"
            << QStringList({row("DNS", "host"), row("Username", "ann"), row("Country", "France"),
                            row("Location", "Paris"), row("Visit Number", " Of ")});
        QTest::newRow("two fields, no place") << "0\t1" << QStringList({row("Visit Number", " Of ")});
        QTest::newRow("pages without forms")
            << fullFields().mid(0, 4).join('\t') + ESC + "2026-12-14 09:30:00\t/a"
            << QStringList({row("DNS", "host-1.example.net"), row("Username", "ann"), "<td>/a</td>"});
    }
    void shortRecordIsTakenWhole()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, rows);
        const auto d = received(detailRecord(fullFields()));
        d->NewPages = QStringLiteral("09:40\t200\t/live\r");
        // Notes left by earlier tests are removed first, so a note found after the next call must
        // come from this short record.
        DebugNotes::Clear();
        d->Update(record);
        QVERIFY(!DebugNotes::Recent().isEmpty());
        // Everything of the former record is gone, nothing of it lingers beside the new one.
        QVERIFY(d->Received);
        // The stored list must be as short as the one sent. Padding it, or keeping the tail of the
        // former 44 fields, would fail here.
        QCOMPARE(d->Fields, record.section(ESC, 0, 0).split('\t'));
        QCOMPARE(d->NewPages, QString());
        QVERIFY(!d->StartDate.isValid());
        const QString page = d->HTML();
        QVERIFY(page.endsWith("</body></html>"));
        for (const QString &r : rows)
            QVERIFY2(page.contains(r), qPrintable(r));
        // The former record had an operating system and the page /index.html, so finding either
        // would mean that old data is still shown.
        QVERIFY(!page.contains("Operating System"));
        QVERIFY(!page.contains("/index.html"));
    }

    // Compares the whole page for a full record, which also fixes the order of the rows. Derived
    // values are spelled out: "?q=blue+shoes" becomes the keywords "Blue Shoes", fields 5 and 23
    // become "2 Of 5", and the address parts are joined by single blanks, so the empty field 40
    // leaves two blanks before "Paris".
    void goldenPage()
    {
        const QString rows =
            row("DNS", "host-1.example.net") + row("Started", "Monday, 14 December 2026 09:30:00 UTC") +
            row("Username", "ann") + row("Country", "France") + row("Location", "Paris (Ile-de-France)") +
            linkRow("Organization", "https://duckduckgo.com/?q=Example%20Telecom", "Example Telecom") +
            row("Visit Number", "2 Of 5") + row("Entry Alert", "Checkout") + row("Search Engine", "Search") +
            linkRow("Referrer", "http://search.example/find?q=blue+shoes",
                    "http://search.example/find?q=blue+shoes") +
            row("Keywords", "Blue Shoes") +
            linkRow("First Referrer", "http://first.example/", "http://first.example/") +
            row("First Entry Alert", "Checkout") + row("Operating System", "Windows (10.0)") +
            row("Contact Name", "Ann Smith") + row("Email Address", "ann@example.com") +
            row("Company Name", "Acme") + row("Telephone", "555 0100") + row("Fax", "555 0101") +
            row("Address", "1 Main St  Paris 75001") + row("Web Site", "www.acme.example") +
            row("Notes", "Likes blue") + row("Spider", "Yes") + row("Hacker", "Yes!") +
            row("Click Fraud Warning", "Yes!") + row("Invited", "Yes") + row("Chatted", "Yes") +
            row("Prospect", "[Lead] [Partner]") + row("Customer", "Yes") + row("Revenue", "99.90") +
            row("This Visit Cost", "1.5") + row("Total Cost", "4.5") + row("Total Revenue", "120") +
            "<div class='separator'></div>\n<div class='pagescontainer'>\n"
            "<table class='pages' border='0'>\n"
            "<tr class='pagesheader'><td>No</td><td width='60px'>Time</td><td>Page</td></tr>\n"
            "<tr><td>1</td>\n<td>09:30:00</td><td>/index.html</td></tr>\n"
            "<tr><td>2</td>\n<td>09:31:10</td><td>/shoes.html?c=blue&amp;s=9</td></tr>\n"
            "</table></div>\n"
            "<div class='separator'></div>\n<div class='pagescontainer'>\n"
            "<table class='pages' border='0'>\n"
            "<tr class='pagesheader'><td>Form Name</td><td>Field Name</td><td>Value</td></tr>\n"
            "<tr><td>order</td><td>colour</td><td>blue</td></tr>\n"
            "<tr><td>order</td><td>size</td><td>&nbsp;</td></tr>\n"
            "</table></div>\n";
        const auto d = received(detailRecord(fullFields()));
        QCOMPARE(d->HTML(), QString::fromUtf8(GOLDEN).replace("GOLDEN-ROWS", rows));
        // LastPage is set while the page is built, so it is checked after HTML. It holds the
        // address as sent, with a plain ampersand, although the table cell shows it escaped.
        QCOMPARE(d->LastPage, QStringLiteral("/shoes.html?c=blue&s=9"));
    }

    // Each row changes a few fields of the full record and lists what the page must and must not
    // contain. An entry in the absent list is either a row label or a piece of markup; pageRows
    // tells them apart by their characters.
    void pageRows_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("withSite");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("first visit") << QStringList({"5=1"}) << true
                                     << QStringList({row("Visit Number", "1 Of 5")})
                                     << QStringList({"First Referrer", "First Entry Alert"});
        // Field 26 still names a known alert here, yet First Entry Alert disappears together with
        // First Referrer. The same happens on a first visit, where field 5 is 1 although both
        // fields are filled.
        QTest::newRow("returning, no first referrer") << QStringList({"25="}) << true << QStringList()
                                                      << QStringList({"First Referrer", "First Entry Alert"});
        QTest::newRow("query without referrer")
            << QStringList({"11="}) << true << QStringList() << QStringList({"Referrer", "Keywords"});
        // Revenue follows the customer flag and is shown even when it is 0. The cost and total
        // rows differ: they need a number above zero, so "0", "-3" and "abc" all hide them.
        QTest::newRow("customer with revenue 0")
            << QStringList({"17=0"}) << true << QStringList({row("Customer", "Yes"), row("Revenue", "0")})
            << QStringList();
        QTest::newRow("no customer hides revenue")
            << QStringList({"20=N"}) << true << QStringList() << QStringList({"Customer", "Revenue"});
        QTest::newRow("money not above zero")
            << QStringList({"16=0", "27=-3", "28=abc"}) << true << QStringList()
            << QStringList({"This Visit Cost", "Total Cost", "Total Revenue"});
        // The number only decides whether the row is shown. The text is printed as sent, so "1e1"
        // does not turn into 10.
        QTest::newRow("money as written")
            << QStringList({"16=0.5", "27=1e1"}) << true
            << QStringList({row("This Visit Cost", "0.5"), row("Total Cost", "1e1")}) << QStringList();
        QTest::newRow("no address") << QStringList({"39=", "41=", "42="}) << true << QStringList()
                                    << QStringList({"Address"});
        // The four address parts are joined with blanks even when some are empty. With only the
        // third filled, that gives two blanks, X and one more blank.
        QTest::newRow("one address line") << QStringList({"39=", "41=X", "42="}) << true
                                          << QStringList({row("Address", "  X ")}) << QStringList();
        QTest::newRow("system without detail")
            << QStringList({"8=Mac", "7="}) << true << QStringList({row("Operating System", "Mac ()")})
            << QStringList();
        QTest::newRow("no system") << QStringList({"8="}) << true << QStringList()
                                   << QStringList({"Operating System"});
        QTest::newRow("unknown alert")
            << QStringList({"6=9", "26=9"}) << true << QStringList() << QStringList({"Entry Alert"});
        // The fraction is cut off, not rounded: 3.7 finds alert 3, while 4 would find nothing on
        // this site.
        QTest::newRow("fractional alert number")
            << QStringList({"6=3.7"}) << true << QStringList({row("Entry Alert", "Checkout")})
            << QStringList();
        QTest::newRow("no site") << QStringList() << false << QStringList({row("Customer", "Yes")})
                                 << QStringList({"Entry Alert", "Prospect"});
        QTest::newRow("unnamed prospect bit")
            << QStringList({"22=4"}) << true << QStringList() << QStringList({"Prospect"});
        QTest::newRow("blank value") << QStringList({"29=   "}) << true << QStringList()
                                     << QStringList({"Contact Name"});
        // A value of blanks alone hides an ordinary row such as Contact Name, but the organization
        // row is still written and its blank becomes "%20" in the address.
        QTest::newRow("blank organization still links")
            << QStringList({"4=France||| |"}) << true
            << QStringList({linkRow("Organization", "https://duckduckgo.com/?q=%20", " ")}) << QStringList();
        // The same text needs two treatments: percent encoding inside the search address and HTML
        // escaping in the visible link text.
        QTest::newRow("organization in the search address")
            << QStringList({"4=France|||'><b>&|"}) << true
            << QStringList({linkRow("Organization", "https://duckduckgo.com/?q=%27%3E%3Cb%3E%26",
                                    "&#39;&gt;&lt;b&gt;&amp;")})
            << QStringList({"<b>"});
        QTest::newRow("no DNS") << QStringList({"2="}) << true
                                << QStringList({"<div class='header'>Visit Detail For </div>"})
                                << QStringList({"DNS"});
        // A flag counts only as the single letter Y, in either case; fullFields uses both. Longer
        // words and digits leave the row out.
        QTest::newRow("flag words are not flags")
            << QStringList({"9=Yes", "14=1", "21=true"}) << true << QStringList()
            << QStringList({"Spider", "Hacker", "Invited"});
        // Only http and https addresses become links, in capitals as well, as the next row shows.
        // Other schemes are printed as plain text. The closing quote in the absent text makes it
        // match an attribute value and not the visible text.
        QTest::newRow("script referrer is text")
            << QStringList({"11=javascript:alert(1)", "12=", "5=3", "25=data:text/html,x"}) << true
            << QStringList(
                   {row("Referrer", "javascript:alert(1)"), row("First Referrer", "data:text/html,x")})
            << QStringList({"javascript:alert(1)'", "<a href='data"});
        QTest::newRow("https referrer in capitals")
            << QStringList({"11=HTTPS://x.example/", "12="}) << true
            << QStringList({linkRow("Referrer", "HTTPS://x.example/", "HTTPS://x.example/")})
            << QStringList();
        QTest::newRow("less-than sign") << QStringList({"34=a<b"}) << true
                                        << QStringList({row("Notes", "a&lt;b")}) << QStringList({"a<b"});
    }
    void pageRows()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, withSite);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString page = received(recordWith(changes), withSite)->HTML();
        for (const QString &text : present)
            QVERIFY2(page.contains(text), qPrintable(text));
        // Plain words name a row by its label; anything else is text that must not appear.
        static const QRegularExpression markup(QStringLiteral("[<>'&]"));
        for (const QString &text : absent) {
            // The probe starts at the opening of the label cell, so "Referrer" does not match the
            // "First Referrer" row, which may rightly be on the page.
            const QString probe = text.contains(markup) ? text : "'fieldheader'>" + text + ":";
            QVERIFY2(!page.contains(probe), qPrintable(text));
        }
    }

    void hostileTextStaysText()
    {
        // Every outside text of the page carries the fixture; replacing its escaped form by a plain
        // word must give the page of that word, so the fixture appears nowhere else and unescaped.
        // Page and form-field lines end at CR, so theirs goes without it.
        const auto pageWith = [](const QString &text) {
            const QString inLine = QString(text).remove('\r');
            QStringList f = fullFields();
            // The listed fields are those whose text can reach the page as it is. Flags, numbers
            // and the date keep their normal values so that the rows depending on them still
            // appear.
            for (int i : {2, 3, 7, 8, 10, 11, 12, 17, 25, 29, 30, 31, 32, 34, 38, 39, 40, 41, 42, 43})
                f[i] = text;
            // The organization is left empty because its link would carry the text
            // percent-encoded, a form the replacement below does not turn back into the plain
            // word. The fixture must hold no bar, tab or ESC, or it would shift the pieces and
            // fields.
            f[4] = text + "|" + text + "|" + text + "||1,2";
            const QString formLine = inLine + "\t" + inLine + "\t" + inLine;
            auto d = received(detailRecord(f, "2026-12-14 09:30:00\t" + inLine, formLine));
            // The alert is looked up by number, so renaming it keeps the entry alert rows and
            // brings the fixture into them.
            d->Site->Alerts.front()->Name = text;
            d->Site->ProspectTypes = QStringList{text, text};
            d->NewPages = inLine + "\t200\t" + inLine + "\r";
            d->NewFormFields = formLine + "\r";
            return d->HTML();
        };
        const QString hostile = pageWith(HOSTILE);
        QVERIFY(!hostile.contains("<a href='javascript"));
        // The referrer is field 11 followed directly by field 12, so the fixture appears twice in
        // a row.
        QVERIFY(hostile.contains(row("Referrer", HOSTILE_ESCAPED + HOSTILE_ESCAPED)));
        QString neutral = hostile;
        // Two replacements are needed because page and form cells hold the fixture without its CR.
        // Any copy escaped differently would remain and make the comparison fail.
        neutral.replace(HOSTILE_ESCAPED, "WORD").replace(QString(HOSTILE_ESCAPED).remove('\r'), "WORD");
        QCOMPARE(neutral, pageWith("WORD"));
    }

    // Record lines are "date time, tab, page"; live lines are "time, tab, a column not shown, tab,
    // page", each closed by a CR. Empty lines take no number, so the count runs on from the record
    // lines into the live ones.
    void pagesTable_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("newPages");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("lastPage");
        const auto r = [](int n, const QString &time, const QString &page) {
            return QStringLiteral("<tr><td>%1</td>\n<td>%2</td><td>%3</td></tr>\n").arg(n).arg(time, page);
        };
        QTest::newRow("no lines") << QStringList() << ""
                                  << ""
                                  << "before";
        QTest::newRow("only empty lines") << QStringList({""}) << "\r\r"
                                          << ""
                                          << "before";
        // The time is what follows the first blank: "a b c" gives "b c", and "09:31" without a
        // blank is used whole. Live lines are not cut this way, so the next row keeps its full
        // date and time.
        QTest::newRow("time after the first blank")
            << QStringList({"2026-12-14 09:30:00\t/a", "09:31\t/b", "a b c\t/c"}) << ""
            << r(1, "09:30:00", "/a") + r(2, "09:31", "/b") + r(3, "b c", "/c") << "/c";
        QTest::newRow("numbers run across both sources")
            << QStringList({"d 1\t/a", "", "d 2\t/b"}) << "2026-12-14 09:40:00\t200\t/c\r"
            << r(1, "1", "/a") + r(2, "2", "/b") + r(3, "2026-12-14 09:40:00", "/c") << "/c";
        // A line without a page column still makes a row, with an empty cell, and sets LastPage to
        // an empty string.
        QTest::newRow("short lines") << QStringList({"d 1"}) << "09:41\r" << r(1, "1", "") + r(2, "09:41", "")
                                     << "";
        QTest::newRow("mark-up in a page")
            << QStringList({"d 1\t/a?x=<b>&y"}) << "" << r(1, "1", "/a?x=&lt;b&gt;&amp;y") << "/a?x=<b>&y";
    }
    void pagesTable()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, newPages);
        QFETCH(QString, rows);
        QFETCH(QString, lastPage);
        clsVisitDetail d;
        d.Pages = pages;
        d.NewPages = newPages;
        // A known starting value shows whether LastPage was written. It must remain "before" when
        // no line produced a row.
        d.LastPage = QStringLiteral("before");
        QCOMPARE(
            d.PagesTable(),
            "<div class='separator'></div>\n<div class='pagescontainer'>\n<table class='pages' border='0'>\n"
            "<tr class='pagesheader'><td>No</td><td width='60px'>Time</td><td>Page</td></tr>\n" +
                rows + "</table></div>\n");
        QCOMPARE(d.LastPage, lastPage);
    }

    // An empty cell is written as &nbsp; but a cell holding one blank keeps it. A line of tabs
    // alone is not empty, so it makes a row of three &nbsp; cells, while a truly empty line makes
    // none.
    void formFieldsTable_data()
    {
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<QString>("newForms");
        QTest::addColumn<QString>("rows");
        QTest::newRow("none") << QStringList() << ""
                              << "";
        QTest::newRow("only empty lines") << QStringList({"", ""}) << ""
                                          << "";
        QTest::newRow("empty cells") << QStringList({"f\t\tv", "\t\t", "f\tx\t "}) << ""
                                     << "<tr><td>f</td><td>&nbsp;</td><td>v</td></tr>\n"
                                        "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>\n"
                                        "<tr><td>f</td><td>x</td><td> </td></tr>\n";
        QTest::newRow("live line only") << QStringList() << "f\tx\t<1>&\r"
                                        << "<tr><td>f</td><td>x</td><td>&lt;1&gt;&amp;</td></tr>\n";
        QTest::newRow("record then live") << QStringList({"a\tb\tc"}) << "\rd\te\tf\r"
                                          << "<tr><td>a</td><td>b</td><td>c</td></tr>\n"
                                             "<tr><td>d</td><td>e</td><td>f</td></tr>\n";
        QTest::newRow("short line") << QStringList({"f"}) << ""
                                    << "<tr><td>f</td><td>&nbsp;</td><td>&nbsp;</td></tr>\n";
    }
    void formFieldsTable()
    {
        QFETCH(QStringList, forms);
        QFETCH(QString, newForms);
        QFETCH(QString, rows);
        clsVisitDetail d;
        d.FormFields = forms;
        d.NewFormFields = newForms;
        const QString frame =
            "<div class='separator'></div>\n<div class='pagescontainer'>\n<table class='pages' border='0'>\n"
            "<tr class='pagesheader'><td>Form Name</td><td>Field Name</td><td>Value</td></tr>\n";
        // With no rows the result is an empty string without heading or frame. This differs from
        // PagesTable, which returns its frame even when there is nothing to list.
        QCOMPARE(d.FormFieldsTable(), rows.isEmpty() ? QString() : frame + rows + "</table></div>\n");
    }
};

// The moc file included after this line supplies the meta-object code for the Q_OBJECT class. It
// is included here because the class is defined in a source file and not in a header.
BRELVO_TEST_MAIN(TestVisitorDetail)
#include "test_visitordetail.moc"
