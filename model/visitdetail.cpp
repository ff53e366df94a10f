/*
 * Parses the server's record of one visit and renders it as a complete HTML page. Update splits
 * the record into fields, page lines and form lines and replaces the object's state with them;
 * HTML gives an empty string until that has happened once. HTML then writes the rows and calls
 * PagesTable and FormFieldsTable, which list the record's lines first and after them the live ones
 * held in NewPages and NewFormFields. Site is optional and only supplies names for alert and
 * prospect numbers.
 */
#include "model/visitdetail.h"

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/htmlescape.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"

#include <QLocale>
#include <QUrl>

namespace {

// Three levels of separators: escape between the parts of a record, tab between the fields of a
// part or line, carriage return between lines.
constexpr QChar kEscape(27);
constexpr QChar kTab(9);
constexpr QChar kCr(13);
// A record shorter than this cannot fill every row of the page.
constexpr int kDetailFields = 44;

QString escaped(const QString &text)
{
    return HtmlEscape::Text(text);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Only "Y" or "y" counts as set; an empty field, "Yes" or a "Y" with blanks around it does not.
bool isFlagSet(const QString &field)
{
    return field.compare(QLatin1StringView("Y"), Qt::CaseInsensitive) == 0;
}

// Only these may become a link: anything else (javascript:, data:, file:, a custom scheme) is
// shown as text.
bool isWebAddress(const QString &address)
{
    const QString a = address.trimmed();
    return a.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive) ||
           a.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive);
}

// Leaves two div elements open, so whoever calls this must add the value and then close both. The
// label is not escaped and has to be fixed text.
QString rowStart(const QString &label)
{
    return QStringLiteral("<div class='fieldline'><div class='fieldheader'>") + label +
           QStringLiteral(":</div><div class='fieldvalue'>");
}

// Piece n of a split text; the missing ones read as empty.
QString piece(const QStringList &pieces, int n)
{
    // Only the upper end is checked, so n must not be negative.
    return n < pieces.size() ? pieces.at(n) : QString();
}

// Puts a non-breaking space into an empty table cell; it must not go through escaped, which would
// show the entity as text.
QString orNbsp(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : escaped(text);
}

const QString &eol()
{
    return modGlobals::EOL;
}

} // namespace

QString clsVisitDetail::field(int index) const
{
    return piece(Fields, index);
}

// A blank value yields no row at all, which lets HTML pass optional fields without testing them
// first.
QString clsVisitDetail::Line(const QString &label, const QString &value)
{
    if (isBlank(value))
        return QString();
    return rowStart(label) + escaped(value) + QStringLiteral("</div></div>") + eol();
}

// Unlike Line this writes a row even for an empty address, so the callers in HTML test their field
// beforehand. An address that is not http or https keeps its row but loses the link.
QString clsVisitDetail::Link(const QString &label, const QString &address, const QString &text)
{
    const QString shown = text.isEmpty() ? address : text;
    if (!isWebAddress(address))
        return rowStart(label) + escaped(shown) + QStringLiteral("</div></div>") + eol();
    return rowStart(label) + QStringLiteral("<a href='") + escaped(address) + QStringLiteral("'>") +
           escaped(shown) + QStringLiteral("</a></div></div>") + eol();
}

// Reads a record of three parts: the visit's fields, its page lines and its form lines. Empty data
// leaves the object as it was. A record that is too short is noted and still taken, with the
// missing pieces empty.
void clsVisitDetail::Update(const QString &data)
{
    if (data.isEmpty())
        return;
    const QStringList parts = data.split(kEscape);
    // split returns at least one entry for any text, so parts.at(0) exists even without a
    // separator.
    const QStringList fields = parts.at(0).split(kTab);
    if (parts.size() < 3 || fields.size() < kDetailFields) {
        DebugNotes::Record(QStringLiteral("Visit detail record has %1 of 3 parts and %2 of %3 fields; "
                                          "the missing ones read as empty")
                               .arg(parts.size())
                               .arg(fields.size())
                               .arg(kDetailFields));
    }

    // Field 4 packs five pieces. "US|Austin|TX|Org|30.2,-97.7" gives Country "US", City "Austin
    // (TX)", Region "TX", Organization "Org", Lattitude "30.2" and Longitude "-97.7".
    const QStringList place = piece(fields, 4).split(QLatin1Char('|'));
    if (place.size() < 5)
        DebugNotes::Record(QStringLiteral("Visit detail place field has %1 of 5 pieces").arg(place.size()));
    QString city = piece(place, 1);
    const QString region = piece(place, 2);
    if (!region.isEmpty())
        city += QStringLiteral(" (") + region + QLatin1Char(')');
    const QString latLong = piece(place, 4);
    // Without a comma the position cannot be split, and both coordinates are left empty further
    // down.
    const qsizetype comma = latLong.indexOf(QLatin1Char(','));

    const QString started = piece(fields, 13);
    QDateTime startDate = QDateTime::fromString(started, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An unreadable start does not reject the record: the date becomes null and HTML leaves out
    // the "Started" row.
    if (!startDate.isValid()) {
        DebugNotes::Record(QStringLiteral("Visit detail start \"%1\" is not a date").arg(started.left(40)));
        startDate = QDateTime();
    }

    // Everything was read aside; only now does the object change, all at once.
    Fields = fields;
    Pages = parts.size() > 1 ? parts.at(1).split(kCr) : QStringList();
    FormFields = parts.size() > 2 ? parts.at(2).split(kCr) : QStringList();
    Country = piece(place, 0);
    City = city;
    Region = region;
    Organization = piece(place, 3);
    Lattitude = comma < 0 ? QString() : latLong.left(comma);
    Longitude = comma < 0 ? QString() : latLong.mid(comma + 1);
    StartDate = startDate;
    // Live lines gathered before this record are dropped; otherwise the tables would list them
    // after the new record's own lines.
    NewPages.clear();
    NewFormFields.clear();
    Received = true;
}

// Not const, because PagesTable sets LastPage while it builds its rows. Most rows depend on their
// field, so the page's length varies with the record.
QString clsVisitDetail::HTML()
{
    if (!Received)
        return QString();

    QString h;
    // Room set aside up front saves repeated reallocation while the many pieces are appended; a
    // longer page still grows past it.
    h.reserve(8192);
    h += clsGlobals::WebDocType() + QStringLiteral("<html>") + eol();
    for (const char *line : {"<head>", "<title>Visit Detail</title>", "<style>", "  html {border:none;}"})
        h += QLatin1StringView(line) + eol();
    h += QStringLiteral("  body {border:0;margin:0;color: #303030;font-family:") + clsGlobals::WebFont() +
         QStringLiteral(";font-size:75%;background-color:White;}") + eol();
    for (const char *line : {
             "  a:link {color:#0B0B61;text-decoration:none;}",
             "  .container {padding:10px;}",
             "  .separator {margin-left:5px;padding-bottom:5px;margin-top:10px;border-bottom:1px Solid "
             "#e6e6e6;}",
             "  .header {font-weight:bold;color:#666666;font-size:100%;margin-bottom:15px;margin-left:5px;"
             "padding-bottom:3px;border-bottom:1px Solid #e6e6e6;}",
             "  .fieldheader {font-weight:bold;float:left;padding-left:5px;padding-bottom:3px;width:130px;"
             "min-width:100px;}",
             "  .fieldvalue {float:left;padding-bottom:3px;width:200px;white-space: nowrap;}",
             "  .fieldright {text-align:right;}",
             "  .fieldline {clear:both;padding-bottom:5px;}",
             "  .pagescontainer {clear:both;padding-left:4px;padding-top:5px;}",
             "  .pages {border-collapse:collapse;font-size:85%;}",
             "  .pagesheader {color:#999999;}",
             "  .pagesvalue {width:65px;text-align:right;}",
             "</style>",
             "</head>",
             "<body>",
             "<div class='container'>",
         })
        h += QLatin1StringView(line) + eol();
    h += QStringLiteral("<div class='header'>Visit Detail For ") + escaped(field(2)) +
         QStringLiteral("</div>") + eol();

    // Alert names and prospect headings come from the site; without one those rows are left out.
    const auto alertName = [this](const QString &number) -> QString {
        // A number of zero or less means no alert. That, a missing Site and an unknown alert all
        // give an empty name, for which Line writes no row.
        if (leadingNumber(number) <= 0 || !Site)
            return QString();
        const std::shared_ptr<clsSiteAlert> alert = Site->Alert(leadingInt(number));
        return alert ? alert->Name : QString();
    };

    h += Line(QStringLiteral("DNS"), field(2));
    if (StartDate.isValid()) {
        const QLocale locale;
        h += Line(QStringLiteral("Started"), locale.toString(StartDate.date(), QLocale::LongFormat) +
                                                 QLatin1Char(' ') +
                                                 locale.toString(StartDate.time(), QLocale::LongFormat));
    }
    h += Line(QStringLiteral("Username"), field(3));
    h += Line(QStringLiteral("Country"), Country);
    h += Line(QStringLiteral("Location"), City);
    if (!Organization.isEmpty()) {
        // The name is percent-encoded so that blanks and "&" stay inside the query: "A & B"
        // becomes "A%20%26%20B". The link text stays the plain name.
        h += Link(QStringLiteral("Organization"),
                  QStringLiteral("https://duckduckgo.com/?q=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(Organization)),
                  Organization);
    }
    // The " Of " makes the value non-blank, so Line writes this row for every record; fields "3"
    // and "7" show as "3 Of 7".
    h += Line(QStringLiteral("Visit Number"), field(5) + QStringLiteral(" Of ") + field(23));
    h += Line(QStringLiteral("Entry Alert"), alertName(field(6)));
    h += Line(QStringLiteral("Search Engine"), field(10));
    if (!field(11).isEmpty()) {
        // The referrer comes in two fields that make one address when joined. ExtractKeywords gets
        // only the second, so an empty second field means no keywords row.
        const QString referrer = field(11) + field(12);
        h += Link(QStringLiteral("Referrer"), referrer, referrer);
        if (!field(12).isEmpty())
            h += Line(QStringLiteral("Keywords"), modGlobals::ExtractKeywords(field(12)));
    }
    // The first referrer and its entry alert are shown only from the second visit on, and only
    // when a first referrer is recorded.
    if (leadingNumber(field(5)) > 1 && !field(25).isEmpty()) {
        h += Link(QStringLiteral("First Referrer"), field(25), field(25));
        h += Line(QStringLiteral("First Entry Alert"), alertName(field(26)));
    }
    // Tested here because the added brackets would make even an empty value non-blank and so
    // produce a row.
    if (!field(8).isEmpty())
        h += Line(QStringLiteral("Operating System"),
                  field(8) + QStringLiteral(" (") + field(7) + QLatin1Char(')'));
    h += Line(QStringLiteral("Contact Name"), field(29));
    h += Line(QStringLiteral("Email Address"), field(30));
    h += Line(QStringLiteral("Company Name"), field(31));
    h += Line(QStringLiteral("Telephone"), field(32));
    h += Line(QStringLiteral("Fax"), field(38));
    // Four empty parts join to three blanks, which Line treats as blank, so a visitor without an
    // address gets no row.
    h += Line(QStringLiteral("Address"),
              QStringList{field(39), field(40), field(41), field(42)}.join(QLatin1Char(' ')));
    // Shown as text through Line, not as a link, even when it holds a web address.
    h += Line(QStringLiteral("Web Site"), field(43));
    h += Line(QStringLiteral("Notes"), field(34));
    if (isFlagSet(field(9)))
        h += Line(QStringLiteral("Spider"), QStringLiteral("Yes"));
    if (isFlagSet(field(14)))
        h += Line(QStringLiteral("Hacker"), QStringLiteral("Yes!"));
    if (isFlagSet(field(15)))
        h += Line(QStringLiteral("Click Fraud Warning"), QStringLiteral("Yes!"));
    if (isFlagSet(field(21)))
        h += Line(QStringLiteral("Invited"), QStringLiteral("Yes"));
    if (isFlagSet(field(19)))
        h += Line(QStringLiteral("Chatted"), QStringLiteral("Yes"));
    // The heading is looked up by number in Site, so both a number above zero and a site are
    // needed.
    if (leadingNumber(field(22)) > 0 && Site)
        h += Line(QStringLiteral("Prospect"), Site->ProspectTypeHeadings(leadingInt(field(22))));
    // Revenue depends on the customer flag: without it the amount in field 17 is not shown.
    if (isFlagSet(field(20))) {
        h += Line(QStringLiteral("Customer"), QStringLiteral("Yes"));
        h += Line(QStringLiteral("Revenue"), field(17));
    }
    // Money is shown as the server wrote it; only the decision reads it as a number.
    const std::pair<const char *, int> money[] = {
        {"This Visit Cost", 16}, {"Total Cost", 27}, {"Total Revenue", 28}};
    // An amount that does not read as more than zero gets no row; otherwise the field's own text
    // is shown, with any formatting it has.
    for (const auto &[label, index] : money) {
        if (leadingNumber(field(index)) > 0)
            h += Line(QString::fromLatin1(label), field(index));
    }

    h += PagesTable();
    h += FormFieldsTable();
    h += QStringLiteral("</body></html>");
    return h;
}

// Writes the table with its heading row even when there are no pages. As a side effect LastPage
// ends up as the page of the last row added, a live one if there is any; without rows it keeps its
// earlier value.
QString clsVisitDetail::PagesTable()
{
    QString t;
    for (const char *line :
         {"<div class='separator'></div>", "<div class='pagescontainer'>", "<table class='pages' border='0'>",
          "<tr class='pagesheader'><td>No</td><td width='60px'>Time</td><td>Page</td></tr>"})
        t += QLatin1StringView(line) + eol();

    // Shared by both loops through the lambda, so live rows continue the numbering: after 3
    // recorded pages the first live one is number 4.
    int row = 0;
    const auto addRow = [&](const QString &time, const QString &page) {
        t += QStringLiteral("<tr><td>") + QString::number(++row) + QStringLiteral("</td>") + eol();
        t += QStringLiteral("<td>") + escaped(time) + QStringLiteral("</td><td>") + escaped(page) +
             QStringLiteral("</td></tr>") + eol();
        LastPage = page;
    };
    // A record line is "date time TAB page"; the time column drops the date.
    for (const QString &line : Pages) {
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(kTab);
        const QString when = piece(f, 0);
        // "2024-05-01 10:22:33" is cut after the first blank to "10:22:33"; a text without a blank
        // is shown whole.
        const qsizetype blank = when.indexOf(QLatin1Char(' '));
        addRow(blank < 0 ? when : when.mid(blank + 1), piece(f, 1));
    }
    // A live line is "time TAB status TAB page", its time shown whole.
    if (!NewPages.isEmpty()) {
        // NewPages is one string with its lines parted by carriage returns, so a leading or
        // trailing one yields an empty line, which is skipped without using up a number.
        for (const QString &line : NewPages.split(kCr)) {
            if (line.isEmpty())
                continue;
            const QStringList f = line.split(kTab);
            // Piece 1, the status, is left out on purpose: the page stands at index 2 here but at
            // index 1 in a record line.
            addRow(piece(f, 0), piece(f, 2));
        }
    }
    t += QStringLiteral("</table></div>") + eol();
    return t;
}

// Returns an empty string when there is no form line, so unlike PagesTable it leaves no heading
// without rows on the page.
QString clsVisitDetail::FormFieldsTable() const
{
    QString t;
    const auto addRows = [&](const QStringList &lines) {
        for (const QString &line : lines) {
            if (line.isEmpty())
                continue;
            // An empty t means no row has been written yet. The first non-empty line, from either
            // list, opens the table, and later lines from both go into the same one.
            if (t.isEmpty()) {
                for (const char *open :
                     {"<div class='separator'></div>", "<div class='pagescontainer'>",
                      "<table class='pages' border='0'>",
                      "<tr class='pagesheader'><td>Form Name</td><td>Field Name</td><td>Value</td></tr>"})
                    t += QLatin1StringView(open) + eol();
            }
            const QStringList f = line.split(kTab);
            t += QStringLiteral("<tr><td>") + orNbsp(piece(f, 0)) + QStringLiteral("</td><td>") +
                 orNbsp(piece(f, 1)) + QStringLiteral("</td><td>") + orNbsp(piece(f, 2)) +
                 QStringLiteral("</td></tr>") + eol();
        }
    };
    addRows(FormFields);
    if (!NewFormFields.isEmpty())
        addRows(NewFormFields.split(kCr));
    // The closing tags follow the same test, so they are written only if a row opened the table.
    if (!t.isEmpty())
        t += QStringLiteral("</table></div>") + eol();
    return t;
}
