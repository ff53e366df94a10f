/*
 * Checks the group heading a visitor gets under each grouping. Each data row gives a grouping
 * number, a function that prepares a fresh visitor and the heading expected; the test stores the
 * number in the global CurrentGroupBy, runs the function and then asks the visitor for its
 * heading. The grouping is thus state shared through the globals, which have to be created before
 * it is set. A last test switches it between two calls on one visitor.
 */
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "support/testmain.h"

namespace {

using Setup = std::function<void(clsVisitor &)>;

// A set of visitor flags by name, for the visitor-type rows.
void setFlags(clsVisitor &v, const QString &names)
{
    // The flags are bits: no pointer to one, so a setter for each.
    using Set = void (*)(clsVisitor &);
    const QHash<QString, Set> flags = {
        {"Prospect", [](clsVisitor &x) { x.Prospect = true; }},
        {"ProspectNew", [](clsVisitor &x) { x.ProspectNew = true; }},
        {"Customer", [](clsVisitor &x) { x.Customer = true; }},
        {"CustomerNew", [](clsVisitor &x) { x.CustomerNew = true; }},
        {"Spider", [](clsVisitor &x) { x.Spider = true; }},
        {"Chatting", [](clsVisitor &x) { x.Chatting = true; }},
        {"WaitingForCallBack", [](clsVisitor &x) { x.WaitingForCallBack = true; }},
        {"Invited", [](clsVisitor &x) { x.Invited = true; }},
    };
    // Names are split at commas without trimming and have to match a key of the table exactly; an
    // empty string sets nothing.
    for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        flags.value(name)(v);
}

// A visitor whose visit started at 09:00:00 and whose latest record came the given seconds later.
Setup onSiteFor(qint64 seconds)
{
    // The seconds are captured by value, since the function runs long after this call has
    // returned. A negative count puts the record before the start: -300 gives 08:55:00.
    return [seconds](clsVisitor &v) {
        v.SessionStarted = QStringLiteral("2026-12-14 09:00:00");
        v.LastDateTime = QDateTime(QDate(2026, 12, 14), QTime(9, 0)).addSecs(seconds);
    };
}

} // namespace

// Lets a Setup travel through a data column and QFETCH. The macro has to stand outside the unnamed
// namespace and before the first column of that type.
Q_DECLARE_METATYPE(Setup)

class TestVisitorHeadings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void groupHeader_data()
    {
        QTest::addColumn<int>("groupBy");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("heading");
        // Builds a Setup that writes one value through a pointer to member. The flags are bits and
        // cannot be reached that way, so the next helper goes through setFlags.
        const auto set = [](auto member, auto value) {
            return Setup([=](clsVisitor &v) { v.*member = value; });
        };
        const auto type = [](qint64 visitNumber, const QString &flags, const QString &headings = QString()) {
            return Setup([=](clsVisitor &v) {
                v.VisitNumber = visitNumber;
                v.SetProspectHeadings(VisitorText(headings));
                setFlags(v, flags);
            });
        };
        const Setup nothing = [](clsVisitor &) {};

        // A content group is set here to show that grouping 0 ignores it.
        QTest::newRow("none") << 0 << set(&clsVisitor::ContentGroup, QStringLiteral("Shoes")) << "";
        QTest::newRow("unknown grouping")
            << 10 << set(&clsVisitor::ContentGroup, QStringLiteral("Shoes")) << "";
        QTest::newRow("negative grouping") << -1 << nothing << "";

        QTest::newRow("content group")
            << 1 << set(&clsVisitor::ContentGroup, QStringLiteral("Shoes")) << "Shoes";
        QTest::newRow("no content group") << 1 << nothing << "No Content Group";

        QTest::newRow("alert") << 2 << Setup([](clsVisitor &v) {
            v.AlertNumber = 3;
            v.SetAlert(std::make_shared<clsSiteAlert>());
            v.Alert()->Name = QStringLiteral("Checkout");
        }) << "Checkout";
        QTest::newRow("no alert") << 2 << nothing << "No Alert";
        // The visitor has a number but no alert of its own, so the name comes from the site's
        // alerts. Without a match there, or without a site, the heading falls back to the number,
        // as the next two rows expect.
        QTest::newRow("alert defined after arrival") << 2 << Setup([](clsVisitor &v) {
            v.AlertNumber = 4;
            v.Site = std::make_shared<clsSite>();
            v.Site->AlertAdd(4, QStringLiteral("Pricing"), 0, 0);
        }) << "Pricing";
        QTest::newRow("unknown alert") << 2 << Setup([](clsVisitor &v) {
            v.AlertNumber = 5;
            v.Site = std::make_shared<clsSite>();
        }) << "Alert 5";
        QTest::newRow("unknown alert, no site") << 2 << set(&clsVisitor::AlertNumber, qint64(6)) << "Alert 6";

        QTest::newRow("new visitor") << 3 << type(1, "") << "New Visitors";
        QTest::newRow("visit number 0 returns") << 3 << type(0, "") << "Returning Visitors";
        QTest::newRow("new prospect")
            << 3 << type(2, "Prospect,ProspectNew", "[Lead]") << "New Prospects [Lead]";
        // The headings text is added after a blank, so an empty one leaves the blank at the end.
        QTest::newRow("prospect without headings") << 3 << type(1, "Prospect") << "Prospects ";
        // The next rows fix which flag wins: customer over prospect, chatting and spider over
        // customer, call back over chatting, invited over spider.
        QTest::newRow("new customer over prospect")
            << 3 << type(1, "Prospect,Customer,CustomerNew") << "New Customers";
        QTest::newRow("chatting customer") << 3 << type(1, "Customer,Chatting") << "Chatting Visitors";
        QTest::newRow("spider") << 3 << type(1, "Customer,Spider") << "Spiders";
        QTest::newRow("call back") << 3 << type(1, "Chatting,WaitingForCallBack") << "Waiting For Call Backs";
        QTest::newRow("invited spider") << 3 << type(1, "Spider,Invited") << "Invited To Chat";

        QTest::newRow("page without query")
            << 4 << set(&clsVisitor::LastPage, QStringLiteral("/a.html")) << "/a.html";
        QTest::newRow("page with query")
            << 4 << set(&clsVisitor::LastPage, QStringLiteral("/a?b=1?c")) << "/a";
        QTest::newRow("query only") << 4 << set(&clsVisitor::LastPage, QStringLiteral("?b=1")) << "";
        QTest::newRow("page with query and title")
            << 4 << set(&clsVisitor::LastPage, QStringLiteral("/a?b=1<title>T?x</title>")) << "/a";
        // The title goes whatever its letter case and whether it stands before or after the query,
        // while other tags stay. A question mark inside the title must not matter either.
        QTest::newRow("title before the query")
            << 4 << set(&clsVisitor::LastPage, QStringLiteral("/a<Title>T</Title>?q")) << "/a";
        QTest::newRow("other tag before the query")
            << 4 << set(&clsVisitor::LastPage, QStringLiteral("/a<b>?x<title>T</title>")) << "/a<b>";
        QTest::newRow("question mark in the title only")
            << 4 << set(&clsVisitor::LastPage, QStringLiteral("/a.html<TITLE>Why?</TITLE>")) << "/a.html";

        // The first two characters are the code and the rest is the version: IE11 splits into IE
        // and 11.
        QTest::newRow("IE with version")
            << 5 << set(&clsVisitor::Browser, QStringLiteral("IE11")) << "Internet Explorer 11";
        QTest::newRow("code in lower case")
            << 5 << set(&clsVisitor::Browser, QStringLiteral("fx3")) << "FireFox 3";
        QTest::newRow("code alone") << 5 << set(&clsVisitor::Browser, QStringLiteral("IE"))
                                    << "Internet Explorer ";
        QTest::newRow("netscape") << 5 << set(&clsVisitor::Browser, QStringLiteral("NS7")) << "Netscape 7";
        QTest::newRow("opera") << 5 << set(&clsVisitor::Browser, QStringLiteral("OP9")) << "Opera 9";
        QTest::newRow("chrome") << 5 << set(&clsVisitor::Browser, QStringLiteral("CH99"))
                                << "Google Chrome 99";
        QTest::newRow("other code") << 5 << set(&clsVisitor::Browser, QStringLiteral("SF1")) << "SF1";
        // With five characters the text comes back unchanged, although CH99 above becomes Google
        // Chrome 99.
        QTest::newRow("five characters")
            << 5 << set(&clsVisitor::Browser, QStringLiteral("CH120")) << "CH120";
        QTest::newRow("one character") << 5 << set(&clsVisitor::Browser, QStringLiteral("X")) << "X";
        QTest::newRow("no browser") << 5 << nothing << "No Browser";

        QTest::newRow("system") << 6 << set(&clsVisitor::OpSys, QStringLiteral("Linux")) << "Linux";
        QTest::newRow("no system") << 6 << nothing << "No Operating System";

        QTest::newRow("country") << 7 << set(&clsVisitor::CountryName, QStringLiteral("France (FR)"))
                                 << "France (FR)";
        // The heading ends before the blank and hyphen, so visitors from different cities share
        // their country's group.
        QTest::newRow("country and city")
            << 7 << set(&clsVisitor::CountryName, QStringLiteral("United Kingdom - London"))
            << "United Kingdom";
        QTest::newRow("no country") << 7 << nothing << "";

        QTest::newRow("0 pages") << 8 << nothing << "0 Pages Viewed";
        QTest::newRow("1 page") << 8 << set(&clsVisitor::Pages, qint64(1)) << "1 Pages Viewed";

        // Whole minutes, rounded down: 119 s is 1 minute and 3599 s is 59. A negative or
        // unreadable duration ends up with the shortest visits.
        QTest::newRow("59 s") << 9 << onSiteFor(59) << "< 1 Minute";
        QTest::newRow("60 s") << 9 << onSiteFor(60) << "1 Minute";
        QTest::newRow("119 s") << 9 << onSiteFor(119) << "1 Minute";
        QTest::newRow("120 s") << 9 << onSiteFor(120) << "2 Minutes";
        QTest::newRow("3599 s") << 9 << onSiteFor(3599) << "59 Minutes";
        QTest::newRow("record before start") << 9 << onSiteFor(-300) << "< 1 Minute";
        QTest::newRow("unreadable start") << 9 << Setup([](clsVisitor &v) {
            v.SessionStarted = QStringLiteral("earlier today");
            v.LastDateTime = QDateTime::currentDateTime();
        }) << "< 1 Minute";
    }
    void groupHeader()
    {
        QFETCH(int, groupBy);
        QFETCH(Setup, setup);
        QFETCH(QString, heading);
        // CreateObjects comes first because the grouping is a member of the Globals object.
        modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = groupBy;
        clsVisitor v;
        setup(v);
        QCOMPARE(v.GroupHeader(), heading);
    }

    void groupingIsReadAtEveryCall()
    {
        modGlobals::CreateObjects();
        clsVisitor v;
        v.OpSys = QStringLiteral("Linux");
        // The visitor does not change between the two calls, so a heading kept from the first
        // would show up as Linux again at the second.
        modGlobals::Globals->CurrentGroupBy = 6;
        QCOMPARE(v.GroupHeader(), QStringLiteral("Linux"));
        modGlobals::Globals->CurrentGroupBy = 5;
        QCOMPARE(v.GroupHeader(), QStringLiteral("No Browser"));
    }
};

BRELVO_TEST_MAIN(TestVisitorHeadings)
#include "test_visitorheadings.moc"
