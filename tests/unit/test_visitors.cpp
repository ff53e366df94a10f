/*
 * Feeds visitor records to the global visitor list and checks what it makes of them: the visitors
 * and their order, the lookups by key and address, the visitor counts of the sites, and the lines
 * passed on to visit details. A full list goes in through UpDate, a single record through
 * UpdateVisitor, and RemoveVisitor takes one out. Larger tests compare the list with a plain walk
 * or split of the same data. Others cover a list built apart on a thread and the memory that
 * visitors share. The sites must be set up before records arrive, as a record for an unknown site
 * is dropped.
 */
#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitdetail.h"
#include "model/visitorarena.h"
#include "model/visitorlistbuilder.h"
#include "model/visitors.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace {

// Separates the records of a full list, as the tab separates the fields of one record.
const QString ESC = QString(QChar(27));

// A visitor record with plausible values; fields can be replaced by index.
QString visitorRecord(const QString &key, const QMap<int, QString> &with = {})
{
    // These are 23 fields, indexes 0 to 22, the fewest a record may have; one with 22 is refused.
    // The contact fields 8 and 15 to 18 are empty, so a new visitor starts without contact texts.
    QStringList f = {key,
                     "41",
                     "1",
                     "0",
                     "1",
                     "200",
                     "dsl-1.example.net",
                     "example.net",
                     "",
                     "/index.html",
                     "Home",
                     "2026-12-14 09:00:00",
                     "CH99",
                     "Linux",
                     "nnnnnnnnnnnnnnn",
                     "",
                     "",
                     "",
                     "",
                     "France",
                     "http://ref.example/",
                     "2026-12-14 08:59:00",
                     "0"};
    // An index must lie between 0 and 22, since the list does not grow to fit it.
    for (auto it = with.cbegin(); it != with.cend(); ++it)
        f[it.key()] = it.value();
    return f.join(QLatin1Char('\t'));
}

// Looks the site up on each call, so the result belongs to the objects of the running test and not
// to those of an earlier one.
std::shared_ptr<clsSite> site(const QString &key)
{
    return modGlobals::Sites->SiteFromKey(key);
}

// Every contact text of the visitor, so that a value written to one shows in no other.
QStringList contactTexts(const clsVisitor &v)
{
    // The order is what the "position" column of contactTextsFollowTheRecords_data counts by.
    return {v.UserName(), v.FriendlyName(), v.Company(), v.Email(), v.Telephone()};
}

// Gives the keys in list order and in the spelling they arrived in, so one comparison covers
// content, order and number.
QStringList keysInOrder()
{
    QStringList keys;
    for (const auto &v : modGlobals::Visitors->List())
        keys << v->GridKey;
    return keys;
}

// A waiting chat of visitor ann at 10.0.0.1 on the shop's site.
QString chatRecord()
{
    // The record names the site by its host, shop.example, and not by its key. The lookup under
    // site key "7" in pageMovesReachReceivedVisitDetails therefore relies on the site set up in
    // init.
    return QStringLiteral("501\t10.0.0.1\tAnn\tshop.example\t45\t0\tSales\ten\tno\tUID-1\t\t\tann");
}

} // namespace

// Qt Test calls init before every test function and before every data row, so visitors and counts
// from one row do not reach the next.
class TestVisitors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The objects must exist before anything is called through their pointers, and the sites
        // must be there before a test sends records.
        modGlobals::CreateObjects();
        modGlobals::Visitors->Constructor();
        modGlobals::Sites->Update(QStringLiteral("7\tShop\tshop.example"));
        modGlobals::Sites->Update(QStringLiteral("8\tBlog\tblog.example"));
        const auto shop = site(QStringLiteral("7"));
        // The only alert of the site is number 3: a record with 3 in field 3 finds "Checkout", one
        // with 9 finds none.
        shop->AlertAdd(3, QStringLiteral("Checkout"), 0, 0);
        // The order counts, because the mask in field 22 picks headings by their place in this
        // list.
        shop->ProspectTypes =
            QStringList{QStringLiteral("Lead"), QStringLiteral("Partner"), QStringLiteral("Press")};
    }

    // Takes the list through each way it can change, and checks after each that the sites count
    // just the visitors listed for them.
    void listCommandsKeepSiteCounts()
    {
        clsVisitors &list = *modGlobals::Visitors;
        const auto shop = site(QStringLiteral("7"));
        const auto blog = site(QStringLiteral("8"));

        // The empty piece between two escapes is skipped.
        list.UpDate(visitorRecord("7:10.0.0.1") + ESC + ESC + visitorRecord("7:10.0.0.2") + ESC +
                    visitorRecord("8:10.0.0.3") + ESC);
        QCOMPARE(keysInOrder(), QStringList({"7:10.0.0.1", "7:10.0.0.2", "8:10.0.0.3"}));
        QCOMPARE(shop->CurrentVisitors, 2);
        QCOMPARE(blog->CurrentVisitors, 1);

        QVERIFY(list.UpdateVisitor(visitorRecord("7:10.0.0.4")));
        // A known key updates its visitor instead of adding one, so these two calls together raise
        // the list from 3 to 4 and the shop from 2 to 3.
        QVERIFY(list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{4, "5"}})));
        QCOMPARE(list.ListCount(), 4);
        QCOMPARE(shop->CurrentVisitors, 3);
        QCOMPARE(list.VisitorFromKey("7:10.0.0.1")->Pages, 5);

        // The first key is listed and lowers the shop's count from 3 to 2; the second is not, and
        // must leave list and counts alone.
        list.RemoveVisitor(QStringLiteral("7:10.0.0.2"));
        list.RemoveVisitor(QStringLiteral("7:10.0.0.99"));
        QCOMPARE(keysInOrder(), QStringList({"7:10.0.0.1", "8:10.0.0.3", "7:10.0.0.4"}));
        // Places count from 1, and 0 means not found. The removal moved this visitor from place 4
        // to 3, so the places of all later visitors have to follow.
        QCOMPARE(list.IndexFromKey("7:10.0.0.4"), 3);
        QCOMPARE(list.IndexFromKey("7:10.0.0.2"), 0);
        QVERIFY(!list.VisitorFromKey("7:10.0.0.2"));
        QCOMPARE(shop->CurrentVisitors, 2);

        // A second full list replaces the first: each site counts only its visitors of the new one.
        // A window that holds a visitor of the first list keeps it whole.
        const auto held = list.VisitorFromKey("8:10.0.0.3");
        list.UpDate(visitorRecord("8:10.0.0.3") + ESC + visitorRecord("7:10.0.0.5") + ESC +
                    visitorRecord("8:10.0.0.6"));
        QCOMPARE(keysInOrder(), QStringList({"8:10.0.0.3", "7:10.0.0.5", "8:10.0.0.6"}));
        // The counts start again from zero with a full list; added to the old ones they would be 3
        // and 3 here.
        QCOMPARE(shop->CurrentVisitors, 1);
        QCOMPARE(blog->CurrentVisitors, 2);
        QCOMPARE(list.IndexFromKey("8:10.0.0.6"), 3);
        // The same key in the new list gets a new visitor object; the one held from outside is
        // neither reused nor changed.
        QVERIFY(list.VisitorFromKey("8:10.0.0.3") != held);
        QCOMPARE(held->GridKey, QStringLiteral("8:10.0.0.3"));
        QCOMPARE(held->Browser, QStringLiteral("CH99"));

        // An empty text is a full list without visitors, not a command to ignore.
        list.UpDate(QString());
        QCOMPARE(list.ListCount(), 0);
        QCOMPARE(shop->CurrentVisitors, 0);
        QCOMPARE(blog->CurrentVisitors, 0);
    }

    // A full list that replaces a longer one lets go of no more old visitors than it brings new
    // ones: the rest go from the event loop after it, every one of them, and the sites count only
    // the new visitors at once.
    void replacedVisitorsGoAfterTheList_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("replacing");
        QTest::newRow("one visitor for thousands") << 3000 << 1;
        QTest::newRow("none for thousands") << 3000 << 0;
        QTest::newRow("as many") << 3000 << 3000;
        QTest::newRow("more") << 10 << 3000;
    }
    void replacedVisitorsGoAfterTheList()
    {
        QFETCH(int, held);
        QFETCH(int, replacing);
        clsVisitors &list = *modGlobals::Visitors;
        const auto records = [](int count, int from) {
            QStringList all;
            for (int i = from; i < from + count; ++i)
                all << visitorRecord(QStringLiteral("7:10.1.%1.%2").arg(i / 250).arg(i % 250));
            return all.join(ESC);
        };
        list.UpDate(records(held, 0));
        // Weak pointers let the test see which old visitors still exist without keeping them alive
        // itself.
        std::vector<std::weak_ptr<clsVisitor>> old(list.List().cbegin(), list.List().cend());
        const auto alive = [&old] {
            return int(std::count_if(old.cbegin(), old.cend(), [](const auto &v) { return !v.expired(); }));
        };

        list.UpDate(records(replacing, 5000));
        // Each new visitor lets one old visitor go at once. With 3000 held and 1 replacing, 2999
        // are left for later; with as many or more replacing, none are.
        const int leaving = std::max(0, held - replacing);
        QCOMPARE(int(list.LeavingCount()), leaving);
        // No event has been handled since UpDate, so the visitors left over must all still exist
        // here.
        QCOMPARE(alive(), leaving);
        QCOMPARE(list.ListCount(), qint64(replacing));
        QCOMPARE(site("7")->CurrentVisitors, qint64(replacing));
        // The first old key must be unknown at once, even while its visitor still waits to be
        // released.
        QVERIFY(!list.VisitorFromKey(QStringLiteral("7:10.1.0.0")));

        // QTRY_COMPARE keeps the event loop running while it waits, and the remaining visitors are
        // released from that loop; a plain comparison would still see them.
        QTRY_COMPARE(int(list.LeavingCount()), 0);
        QCOMPARE(alive(), 0);
        QCOMPARE(list.ListCount(), qint64(replacing));
    }

    void removalNeverTakesACountBelowZero()
    {
        clsVisitors &list = *modGlobals::Visitors;
        QVERIFY(list.UpdateVisitor(visitorRecord("7:10.0.0.1")));
        // Sets the count out of step with the list on purpose: one visitor is listed while the
        // site counts none. A plain subtraction would give -1.
        site("7")->CurrentVisitors = 0;
        list.RemoveVisitor(QStringLiteral("7:10.0.0.1"));
        QCOMPARE(list.ListCount(), 0);
        QCOMPARE(site("7")->CurrentVisitors, 0);
    }

    void unusableRecordChangesNothing_data()
    {
        QTest::addColumn<QString>("record");
        // Tells whether the refused record leaves a debug note: a malformed one does, one for an
        // unknown site is dropped silently.
        QTest::addColumn<bool>("noted");
        QTest::newRow("unknown site") << visitorRecord("99:10.0.0.9") << false;
        QTest::newRow("key without colon") << visitorRecord("7") << true;
        // Sections 0 to 21 are 22 fields, one fewer than a record needs.
        QTest::newRow("22 fields") << visitorRecord("7:10.0.0.9").section(QLatin1Char('\t'), 0, 21) << true;
        QTest::newRow("empty record") << QString() << true;
        // 22 tabs make 23 empty fields: the number is right, but the empty key has no colon.
        QTest::newRow("tabs only") << QString(22, QLatin1Char('\t')) << true;
    }
    void unusableRecordChangesNothing()
    {
        QFETCH(QString, record);
        QFETCH(bool, noted);
        clsVisitors &list = *modGlobals::Visitors;
        QVERIFY(list.UpdateVisitor(visitorRecord("7:10.0.0.1")));
        // Cleared after the good record, so that a note found below can only come from the refused
        // one.
        DebugNotes::Clear();
        QVERIFY(!list.UpdateVisitor(record));
        QCOMPARE(DebugNotes::Recent().size(), noted ? 1 : 0);
        QCOMPARE(keysInOrder(), QStringList({"7:10.0.0.1"}));
        QCOMPARE(site("7")->CurrentVisitors, 1);
    }

    void laterRecordsUpdateInPlace()
    {
        clsVisitors &list = *modGlobals::Visitors;
        // Fields 1, 2, 3, 19, 20 and 21 are taken only when the visitor is new. The next record
        // sends other values for all of them to show that they are left alone.
        const auto first = list.UpdateVisitor(visitorRecord(
            "7:10.0.0.1",
            {{1, "41"}, {2, "2"}, {3, "3"}, {19, "France"}, {20, "http://a.example/"}, {21, "start A"}}));
        QVERIFY(first);
        QCOMPARE(first->Alert() ? first->Alert()->Name : QString(), QStringLiteral("Checkout"));

        // Keys differing in letter case name the same visitor; new-only fields keep the first values.
        const auto again = list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{1, "42"},
                                                                           {2, "9"},
                                                                           {3, "0"},
                                                                           {4, "6"},
                                                                           {9, "/cart<title>Cart</title>"},
                                                                           {14, "y"},
                                                                           {19, "Spain"},
                                                                           {20, "http://b.example/"},
                                                                           {21, "start B"},
                                                                           {22, "3"}}));
        // The very same object must come back, since windows may hold a pointer to it.
        QCOMPARE(again, first);
        QCOMPARE(list.ListCount(), 1);
        QCOMPARE(first->GridKey, QStringLiteral("7:10.0.0.1"));
        QCOMPARE(first->Number, 41);
        QCOMPARE(first->VisitNumber, 2);
        QCOMPARE(first->AlertNumber, 3);
        QCOMPARE(first->CountryName, QStringLiteral("France"));
        QCOMPARE(first->Referer, QStringLiteral("http://a.example/"));
        QCOMPARE(first->SessionStarted, QStringLiteral("start A"));
        // The second record carried alert number 0, yet the alert found for the first one must
        // stay.
        QVERIFY(first->Alert());
        QCOMPARE(first->Pages, 6);
        QCOMPARE(first->LastPage, QStringLiteral("/cart<title>Cart</title>"));
        // The title is cut out of the page text, while LastPage keeps that text with its tags.
        QCOMPARE(first->LastPageTitle, QStringLiteral("Cart"));
        QVERIFY(first->Spider);
        // Mask 3 has its two lowest bits set, which picks the first two of the site's three
        // prospect types: 1 for Lead, 2 for Partner.
        QCOMPARE(first->ProspectHeadings(), QStringLiteral("[Lead] [Partner]"));
        QVERIFY(first->LastDateTime.isValid());

        // A mask that goes back to 0 clears the headings again.
        list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{22, "0"}}));
        QCOMPARE(first->ProspectHeadings(), QString());
    }

    // Each row is a second page, sent after one titled "Shoes", so a title kept by mistake shows.
    void titleFollowsThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("same title, other query") << "/shop?p=2<title>Shoes</title>"
                                                 << "Shoes";
        QTest::newRow("other title") << "/cart<title>Cart</title>"
                                     << "Cart";
        QTest::newRow("no title") << "/cart"
                                  << "";
        // This text differs from the first page only in letter case. A comparison that ignores
        // case would see no change and keep "Shoes".
        QTest::newRow("title in other case") << "/shop?p=1<TITLE>shoes</TITLE>"
                                             << "shoes";
    }

    void titleFollowsThePage()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        clsVisitors &list = *modGlobals::Visitors;
        const auto v =
            list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{9, "/shop?p=1<title>Shoes</title>"}}));
        QCOMPARE(v->LastPageTitle, QStringLiteral("Shoes"));
        list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{9, page}}));
        // The comparison is exact, so the new spelling of the page must be stored even where only
        // the case changed.
        QCOMPARE(v->LastPage, page);
        QCOMPARE(v->LastPageTitle, title);
    }

    void timeOnSiteRunsFromTheLocalStartInAnyZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("west of Greenwich") << QByteArray("America/New_York");
        QTest::newRow("east of Greenwich") << QByteArray("Asia/Tokyo");
    }
    void timeOnSiteRunsFromTheLocalStartInAnyZone()
    {
        // The server writes the start in local time; the moment of the record must measure against
        // it whatever the zone.
        QFETCH(QByteArray, zone);
        // Value and presence are saved apart, because qgetenv gives an empty result both for a
        // variable that is empty and for one that is not set.
        const QByteArray before = qgetenv("TZ");
        const bool had = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // Formatted after TZ was changed, so the text is the local time of the tested zone, 300
        // seconds ago and without any zone mark.
        const QString started =
            QDateTime::currentDateTime().addSecs(-300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const auto visitor =
            modGlobals::Visitors->UpdateVisitor(visitorRecord("7:10.0.0.1", {{21, started}}));
        // Measured while the tested zone is still in force. TZ is put back before QVERIFY, which
        // leaves the function on failure and would skip the restoring. Without a visitor, -1 fails
        // the check.
        const qint64 onSite = visitor ? visitor->TimeOnSite() : -1;
        if (had)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        // The text drops the fraction of a second, which can add almost 1 to the 300, and the test
        // itself takes some time. A mistake in the zone would be off by hours.
        QVERIFY(onSite >= 299 && onSite <= 302);
    }

    // The number is kept as sent even if the site has no alert for it, so code that uses Alert()
    // must expect null.
    void alertOfAnUnknownNumberStaysNil()
    {
        const auto v = modGlobals::Visitors->UpdateVisitor(visitorRecord("7:10.0.0.1", {{3, "9"}}));
        QCOMPARE(v->AlertNumber, 9);
        QVERIFY(!v->Alert());
    }

    void flagString_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("set");
        // The names stand in the order of their places in the flag string. Places count from 1 and
        // the ninth has no flag, so "Invited" goes with place 10 and "LastPageSSL" with 15.
        const QStringList all = {
            "Spider",      "Hacker",      "NotMoving",         "Chatting",   "Prospect",
            "ProspectNew", "Customer",    "CustomerNew",       "Invited",    "WaitingForCallBack",
            "Polling",     "ProxyServer", "OrganizationIsOwn", "LastPageSSL"};
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("all y, position 9 unread") << "yyyyyyyyyyyyyyy" << all;
        QTest::newRow("upper case") << "YNNNNNNNNNNNNNY" << QStringList({"Spider", "LastPageSSL"});
        // Only y or Y sets a flag: the x leaves the second clear, and places beyond the end of the
        // string count as clear.
        QTest::newRow("short string") << "yxy" << QStringList({"Spider", "NotMoving"});
        // The letters y stand at places 3 and 5. The digits do not set places 1 and 4, and the
        // "es" of "yes" falls on 6 and 7 and sets nothing.
        QTest::newRow("digits and words clear") << "1ny1yes" << QStringList({"NotMoving", "Prospect"});
        QTest::newRow("only position 9") << "nnnnnnnnynnnnnn" << QStringList();
        QTest::newRow("late positions") << "nnnnnnnnnyyyyyy"
                                        << QStringList({"Invited", "WaitingForCallBack", "Polling",
                                                        "ProxyServer", "OrganizationIsOwn", "LastPageSSL"});
    }
    void flagString()
    {
        QFETCH(QString, flags);
        QFETCH(QStringList, set);
        // A visitor that had every flag first, so that clearing shows too.
        modGlobals::Visitors->UpdateVisitor(visitorRecord("7:10.0.0.1", {{14, "yyyyyyyyyyyyyyy"}}));
        const auto v = modGlobals::Visitors->UpdateVisitor(visitorRecord("7:10.0.0.1", {{14, flags}}));
        const QList<std::pair<QString, bool>> actual = {
            {"Spider", bool(v->Spider)},
            {"Hacker", bool(v->Hacker)},
            {"NotMoving", bool(v->NotMoving)},
            {"Chatting", bool(v->Chatting)},
            {"Prospect", bool(v->Prospect)},
            {"ProspectNew", bool(v->ProspectNew)},
            {"Customer", bool(v->Customer)},
            {"CustomerNew", bool(v->CustomerNew)},
            {"Invited", bool(v->Invited)},
            {"WaitingForCallBack", bool(v->WaitingForCallBack)},
            {"Polling", bool(v->Polling)},
            {"ProxyServer", bool(v->ProxyServer)},
            {"OrganizationIsOwn", bool(v->OrganizationIsOwn)},
            {"LastPageSSL", bool(v->LastPageSSL)},
        };
        // Collects the names of the flags that are set, so that a failure tells which flag is
        // wrong.
        QStringList got;
        for (const auto &[name, on] : actual) {
            if (on)
                got << name;
        }
        QCOMPARE(got, set);
    }

    void pageMovesReachReceivedVisitDetails()
    {
        clsVisitors &list = *modGlobals::Visitors;
        // The chats whose detail took a page, as the chat window would be told of them.
        struct
        {
            QList<std::shared_ptr<clsChattingVisitor>> told;
        } window;
        // While this is set, UpdateVisitor hands back the chat whose visit detail took a page; the
        // end of the test clears it.
        modGlobals::Globals->ChatWindowActive = true;

        // Sends one record for ann with the given page and time. "grew" stays null unless the
        // detail of her chat took the line, so "told" holds one entry for each notice.
        const auto page = [&](const QString &path, const QString &when) {
            std::shared_ptr<clsChattingVisitor> grew;
            auto moved =
                list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{8, "ann"}, {9, path}, {11, when}}), &grew);
            if (grew)
                window.told << grew;
            return moved;
        };
        const auto v = page("/p", "09:00");
        v->SetVisitDetail(std::make_shared<clsVisitDetail>());
        // Marks the detail as loaded; without this mark it takes no live lines.
        v->VisitDetail()->Received = true;
        // The first record only sets the starting page. It counts as no move, and PrevPage equals
        // that page.
        QCOMPARE(v->NewPages, 0);
        QVERIFY(!v->NewPage);
        QCOMPARE(v->PrevPage, QStringLiteral("/p"));

        // The visitor's chat, its visit detail not received yet: no line, no notice.
        modGlobals::ChattingVisitors->Update(chatRecord());
        // The chat is found by site key, address and user name together, the same three that name
        // the visitor here.
        const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromIP("7", "10.0.0.1", "ann");
        QVERIFY(chat && chat->VisitDetail);

        // The same page at a later time is no move, so neither the count nor the detail changes.
        page("/p", "09:01");
        QCOMPARE(v->NewPages, 0);
        QCOMPARE(v->VisitDetail()->NewPages, QString());

        page("/q", "09:02");
        QCOMPARE(v->NewPages, 1);
        QVERIFY(v->NewPage);
        // A line holds fields 11, 5 and 9 of the record, joined by tabs and closed by a carriage
        // return.
        QCOMPARE(v->VisitDetail()->NewPages, QStringLiteral("09:02\t200\t/q\r"));
        QCOMPARE(v->VisitDetail()->LastPage, QStringLiteral("/q"));
        QCOMPARE(chat->VisitDetail->NewPages, QString());
        QVERIFY(window.told.isEmpty());

        // A page that differs only in letter case is the same page here: the count stays at 1.
        page("/Q", "09:03");
        QCOMPARE(v->NewPages, 1);

        // From here on the chat's detail takes lines too. It starts with /r: the earlier /q is not
        // added afterwards, while the visitor's own detail holds both.
        chat->VisitDetail->Received = true;
        page("/r", "09:04");
        QCOMPARE(v->NewPages, 2);
        QCOMPARE(v->VisitDetail()->NewPages, QStringLiteral("09:02\t200\t/q\r09:04\t200\t/r\r"));
        QCOMPARE(chat->VisitDetail->NewPages, QStringLiteral("09:04\t200\t/r\r"));
        QCOMPARE(chat->VisitDetail->LastPage, QStringLiteral("/r"));
        QCOMPARE(window.told.size(), 1);
        QCOMPARE(window.told.first(), chat);

        // With the chat window closed the line still goes in, unannounced.
        modGlobals::Globals->ChatWindowActive = false;
        page("/s", "09:05");
        QCOMPARE(chat->VisitDetail->LastPage, QStringLiteral("/s"));
        QCOMPARE(window.told.size(), 1);

        // A visit detail still waiting for its record takes no live lines.
        const auto other = list.UpdateVisitor(visitorRecord("7:10.0.0.2", {{9, "/a"}}));
        other->SetVisitDetail(std::make_shared<clsVisitDetail>());
        list.UpdateVisitor(visitorRecord("7:10.0.0.2", {{9, "/b"}}));
        // The visitor counts its move in any case; only the line in the detail depends on
        // Received.
        QCOMPARE(other->NewPages, 1);
        QCOMPARE(other->VisitDetail()->NewPages, QString());
        QCOMPARE(other->VisitDetail()->LastPage, QString());
    }

    // The name decides only if the visitor has one. An unnamed visitor answers to any name asked,
    // while a named one needs the same name, ignoring case, and is not found when no name is
    // given.
    void visitorForVisitDetail_data()
    {
        QTest::addColumn<QString>("visitorUser");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("no name matches any") << ""
                                             << "ann" << true;
        QTest::newRow("same name") << "ann"
                                   << "ann" << true;
        QTest::newRow("other case") << "Ann"
                                    << "aNN" << true;
        QTest::newRow("other name") << "ann"
                                    << "bob" << false;
        QTest::newRow("named visitor, no name asked") << "ann"
                                                      << "" << false;
        QTest::newRow("neither named") << ""
                                       << "" << true;
    }
    void visitorForVisitDetail()
    {
        QFETCH(QString, visitorUser);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        clsVisitors &list = *modGlobals::Visitors;
        // This visitor and the one on site 8 are near misses, one with another address and one
        // with another site; neither may be returned.
        list.UpdateVisitor(visitorRecord("7:10.0.0.2"));
        const auto v = list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{8, visitorUser}}));
        list.UpdateVisitor(visitorRecord("8:10.0.0.1"));
        QCOMPARE(list.VisitorForVisitDetail("7", "10.0.0.1", asked), found ? v : nullptr);
    }

    void ipv6VisitorKeepsItsWholeAddress()
    {
        clsVisitors &list = *modGlobals::Visitors;
        const auto one = list.UpdateVisitor(visitorRecord("7:2001:db8::1"));
        // The key is kept as it arrived, with capitals, while the lookup and the removal below use
        // small letters and must still find it.
        const auto two = list.UpdateVisitor(visitorRecord("7:2001:DB8::2", {{8, "ann"}}));
        QCOMPARE(one->IPAddress, QStringLiteral("2001:db8::1"));
        QCOMPARE(two->GridKey, QStringLiteral("7:2001:DB8::2"));
        QCOMPARE(list.VisitorForVisitDetail("7", "2001:db8::2", "ann"), two);
        // This visitor has no user name, so asking for "ann" at its address finds it.
        QCOMPARE(list.VisitorForVisitDetail("7", "2001:db8::1", "ann"), one);
        // "2001" is what would be left if the key were cut at its second colon; it must not name a
        // visitor.
        QVERIFY(!list.VisitorForVisitDetail("7", "2001", ""));
        list.RemoveVisitor(QStringLiteral("7:2001:db8::2"));
        QVERIFY(!list.VisitorForVisitDetail("7", "2001:db8::2", "ann"));
        QCOMPARE(site("7")->CurrentVisitors, 1);
    }

    void placeLookupKeepsArrivalOrder()
    {
        // A key may carry more after the address; its visitor still counts for that address.
        clsVisitors &list = *modGlobals::Visitors;
        // This visitor arrives first and shares its address with the next one. The longer key
        // makes them two separate visitors.
        const auto longer = list.UpdateVisitor(visitorRecord("7:10.0.0.1:4711"));
        const auto plain = list.UpdateVisitor(visitorRecord("7:10.0.0.1"));
        QCOMPARE(longer->IPAddress, QStringLiteral("10.0.0.1"));
        QVERIFY(longer != plain);
        // Both are unnamed and fit, so the one that arrived earlier is returned.
        QCOMPARE(list.VisitorForVisitDetail("7", "10.0.0.1", ""), longer);
        // With the name bob, the first visitor no longer fits a search for ann, and the lookup
        // must go on to the next one at this address.
        list.UpdateVisitor(visitorRecord("7:10.0.0.1:4711", {{8, "bob"}}));
        QCOMPARE(list.VisitorForVisitDetail("7", "10.0.0.1", "ann"), plain);
        list.RemoveVisitor(QStringLiteral("7:10.0.0.1:4711"));
        // After the removal, the unnamed visitor answers for bob as well.
        QCOMPARE(list.VisitorForVisitDetail("7", "10.0.0.1", "bob"), plain);
        // The lookup takes the address alone; with the extra field of the key attached it finds
        // nothing.
        QVERIFY(!list.VisitorForVisitDetail("7", "10.0.0.1:4711", ""));
    }

    // The key and place lookups go through indexes; whatever mix of keys (letter case, IPv6, more
    // after the address), updates, removals and full lists came before, each must find what a
    // first-match walk of the list finds, and the sites must count exactly the visitors listed.
    void lookupsAgreeWithAWalkOfTheList()
    {
        // The few sites, addresses and users make the same places come up again and again, with
        // several visitors at one address.
        clsVisitors &list = *modGlobals::Visitors;
        const QStringList siteKeys = {"7", "8"};
        const QStringList ips = {"10.0.0.1", "10.0.0.2", "2001:db8::1", "2001:DB8::1"};
        const QStringList users = {"", "ann", "ANN", "bob"};
        const auto same = [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        };

        // The fixed seed gives the same steps on each run, so a failure can be repeated.
        QRandomGenerator random(2026);
        const auto pick = [&random](const QStringList &from) {
            return from.at(random.bounded(int(from.size())));
        };
        // About one key in three carries ":4711" after the address and one in four is in capitals,
        // which changes the letters of the IPv6 addresses only.
        const auto anyKey = [&] {
            QString key = pick(siteKeys) + ":" + pick(ips) + (random.bounded(3) == 0 ? ":4711" : "");
            return random.bounded(4) == 0 ? key.toUpper() : key;
        };
        // The page in field 9 is drawn from the same few texts, so that updates sometimes change
        // it and sometimes do not.
        const auto anyRecord = [&] { return visitorRecord(anyKey(), {{8, pick(users)}, {9, pick(ips)}}); };
        for (int step = 0; step < 600; ++step) {
            // Of ten draws, 0 to 5 add or update a visitor, 6 to 8 remove one that may not be
            // listed, and 9 replaces the whole list.
            const int op = random.bounded(10);
            if (op < 6) {
                list.UpdateVisitor(anyRecord());
            } else if (op < 9) {
                list.RemoveVisitor(anyKey());
            } else {
                // The three records may repeat a key, so a full list must join them into one
                // visitor as single updates do.
                list.UpDate(anyRecord() + ESC + anyRecord() + ESC + anyRecord());
            }

            // Checked after every step, so that a failure points to the operation that put an
            // index out of step.
            const auto &visitors = list.List();
            for (size_t i = 0; i < visitors.size(); ++i) {
                QCOMPARE(list.IndexFromKey(visitors[i]->GridKey.toLower()), qint64(i) + 1);
                QCOMPARE(list.VisitorFromKey(visitors[i]->GridKey.toUpper()), visitors[i]);
            }
            for (const QString &siteKey : siteKeys) {
                for (const QString &ip : ips) {
                    for (const QString &user : users) {
                        // Stays null if the walk finds no visitor, and the lookup must then return
                        // null as well.
                        std::shared_ptr<clsVisitor> first;
                        for (const auto &v : visitors) {
                            if (same(v->SiteKey, siteKey) && same(v->IPAddress, ip) &&
                                (v->UserName().isEmpty() || same(v->UserName(), user))) {
                                first = v;
                                break;
                            }
                        }
                        QCOMPARE(list.VisitorForVisitDetail(siteKey, ip, user), first);
                    }
                }
            }
            // A visitor that was replaced or removed without being taken off its site's count
            // makes this sum too large.
            QCOMPARE(site("7")->CurrentVisitors + site("8")->CurrentVisitors, qint64(visitors.size()));
        }
    }

    // A full list is cut into records and fields by a scan of its own: whatever the lengths of the
    // fields, empty ones, runs of escapes and records of too few or more fields, each visitor
    // must hold exactly what splitting the text at every escape and tab gives.
    void fullListCutsLikeASplit()
    {
        clsVisitors &list = *modGlobals::Visitors;
        QRandomGenerator random(48);
        // Gives 0 to 19 characters, some outside ASCII. The literal's closing null is the last of
        // the 14 that can be drawn, so null characters occur too. Tab and escape are not among
        // them, so a text adds no cut of its own.
        const auto text = [&random] {
            QString t;
            for (int n = int(random.bounded(20)); n > 0; --n)
                t += QChar(u"ab.-:/0123 \u00e9\u20ac"[random.bounded(14)]);
            return t;
        };
        for (int round = 0; round < 40; ++round) {
            // Half of the lists begin with an escape, which must not make an empty visitor.
            QString data = random.bounded(2) ? ESC : QString();
            for (int r = int(random.bounded(30)); r > 0; --r) {
                QStringList f;
                // The number r differs for every record of a round, so no two records share a key
                // and each usable one gives its own visitor.
                f << QStringLiteral("7:10.%1.0.%2").arg(round).arg(r);
                // Field 4 has to be a number, because it is compared with Pages below.
                for (int i = 1; i < 23; ++i)
                    f << (i == 4 ? QString::number(random.bounded(99)) : text());
                // About one record in ten gets 20 to 25 fields, as the upper bound 26 is excluded:
                // fewer than 23 make it unusable, more must be ignored.
                const int fields = int(random.bounded(10)) == 0 ? int(random.bounded(20, 26)) : 23;
                while (f.size() > fields)
                    f.removeLast();
                while (f.size() < fields)
                    f << text();
                // One or two escapes follow each record, so empty pieces come up between records
                // too.
                data += f.join(QLatin1Char('\t')) + QString(int(random.bounded(1, 3)), QChar(27));
            }
            list.UpDate(data);

            qsizetype at = 0;
            for (const QString &record : data.split(ESC, Qt::SkipEmptyParts)) {
                const QStringList f = record.split(QLatin1Char('\t'));
                // A short record must leave no visitor behind. The counter stays where it is, so
                // the next usable record is compared with the next visitor listed.
                if (f.size() < 23)
                    continue;
                // Checked first, because a list that came out too short would otherwise be read
                // past its end.
                QVERIFY(at < list.ListCount());
                const clsVisitor &v = *list.List()[size_t(at++)];
                QCOMPARE(v.GridKey, f[0]);
                QCOMPARE(v.Pages, f[4].toLongLong());
                QCOMPARE(v.DNS, f[6]);
                QCOMPARE(v.DNSGroup, f[7]);
                QCOMPARE(v.ContentGroup, f[10]);
                QCOMPARE(v.LastPageDateTime, f[11]);
                QCOMPARE(v.Browser, f[12]);
                QCOMPARE(v.OpSys, f[13]);
                QCOMPARE(v.CountryName, f[19]);
                QCOMPARE(v.Referer, f[20]);
                QCOMPARE(v.SessionStarted, f[21]);
            }
            // Shows that the list holds no visitor beyond those the split gives.
            QCOMPARE(list.ListCount(), at);
        }
    }

    // A full list taken as it arrives is built apart, on a thread of its own, in parts cut after any
    // record: until it takes over, the list in place and the sites' counts stay as they were and no
    // note is written; once it has, list, counts, alerts and notes are what the list handled in
    // place makes of the same records.
    void aListBuiltApartEndsAsTheListInPlace()
    {
        // Brings the special cases together: a repeated key, an empty piece, a record with too few
        // fields, an unknown site, an IPv6 address with a further field, a key without colon and a
        // second visitor at a known address.
        const QString data =
            visitorRecord("7:10.0.0.1", {{3, "3"}, {22, "3"}}) + ESC + ESC + visitorRecord("8:10.0.0.2") +
            ESC + visitorRecord("7:10.0.0.1", {{4, "9"}, {9, "/cart.html"}}) + ESC + "too\tfew" + ESC +
            visitorRecord("9:10.0.0.3") + ESC + visitorRecord("8:2001:db8::1:4711") + ESC + "nocolon" + ESC +
            visitorRecord("7:10.0.0.1:ann", {{8, "ann"}}) + ESC + visitorRecord("8:10.0.0.4");
        // Writes down what can be seen of the list, one row for each visitor and a last row with
        // the counts of both sites. An alert that is missing shows as -1.
        const auto snapshot = [] {
            QStringList rows;
            for (const auto &v : modGlobals::Visitors->List())
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(v->GridKey.toString(), v->SiteKey.toString(), v->IPAddress.toString())
                            .arg(v->Pages)
                            .arg(v->LastPage.toString(), v->UserName().toString(),
                                 v->ProspectHeadings().toString())
                            .arg(v->Alert() ? v->Alert()->AlertNo : -1);
            rows << QStringLiteral("counts %1 %2")
                        .arg(site("7")->CurrentVisitors)
                        .arg(site("8")->CurrentVisitors);
            return rows;
        };
        QRandomGenerator random(62);
        for (int round = 0; round < 20; ++round) {
            // Starts each round from two visitors that are not in the data, so a change made too
            // early would show in the snapshot.
            modGlobals::Visitors->UpDate(visitorRecord("7:10.9.9.9") + ESC + visitorRecord("8:10.9.9.8"));
            const QStringList before = snapshot();
            DebugNotes::Clear();

            QStringList parts = data.split(ESC);
            VisitorListBuilder builder(modGlobals::Sites);
            while (parts.size() > 1) {
                // Takes at least one piece and leaves at least one for Finish. With the 10 pieces
                // of the data, the first part holds 1 to 9 of them.
                const qsizetype take = 1 + random.bounded(parts.size() - 1);
                // The escape at the end closes the last record of the part, so that no record is
                // split between two parts.
                builder.Add(parts.mid(0, take).join(ESC) + ESC);
                parts = parts.mid(take);
            }
            // The last piece has no escape after it, so Finish has to take the end of the text as
            // the end of a record.
            std::shared_ptr<clsVisitors> built = builder.Finish(parts.join(ESC));
            QCOMPARE(snapshot(), before);
            QVERIFY(DebugNotes::Recent().isEmpty());
            // Comes before the global pointer is changed, because it needs the old list, which may
            // go as soon as that pointer lets go of it.
            built->TakeOver(*modGlobals::Visitors);
            modGlobals::Visitors = built;
            const QStringList apart = snapshot();
            const QStringList notes = DebugNotes::Recent();

            // Now the same data goes through the list in place, with fresh notes, and must give
            // the same rows, counts and notes.
            DebugNotes::Clear();
            modGlobals::Visitors->UpDate(data);
            QCOMPARE(apart, snapshot());
            QCOMPARE(notes, DebugNotes::Recent());
            // The two notes are for the record with too few fields and the key without colon; the
            // unknown site writes none.
            QCOMPARE(notes.size(), 2);
        }
        // The key came twice: the alert stays from its first record, the 9 pages come from its
        // second.
        QCOMPARE(modGlobals::Visitors->VisitorFromKey("7:10.0.0.1")->Alert()->AlertNo, 3);
        QCOMPARE(modGlobals::Visitors->VisitorFromKey("7:10.0.0.1")->Pages, 9);

        // A list dropped before it is whole leaves the list in place as it was.
        const QStringList before = snapshot();
        {
            // The builder goes at the end of this block without a call to Finish, with one record
            // already handed to it.
            VisitorListBuilder dropped(modGlobals::Sites);
            dropped.Add(visitorRecord("7:10.1.1.1") + ESC);
        }
        QCOMPARE(snapshot(), before);
    }

    // The thread that builds a list moves off the reading thread's processor when it finds itself
    // there, and is then allowed every processor it was before: left out of one, it would never
    // come back to it.
    void steppingAsideKeepsEveryProcessor()
    {
        // Holds the processors this thread may run on at the start. The guard below restores them
        // on each way out, including a failed check, which leaves the function early.
        cpu_set_t allowed;
        QCOMPARE(pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
        if (CPU_COUNT(&allowed) < 2)
            QSKIP("One processor: there is nowhere to step aside to.");
        const auto restore =
            qScopeGuard([allowed] { pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed); });
        // Counts the rounds that end on another processor. Not each has to: the scheduler may move
        // the thread between the calls, so one move in 20 rounds is enough.
        int moved = 0;
        for (int round = 0; round < 20; ++round) {
            const int here = sched_getcpu();
            VisitorListBuilder::StepAside(here);
            moved += sched_getcpu() != here ? 1 : 0;
            cpu_set_t now;
            QCOMPARE(pthread_getaffinity_np(pthread_self(), sizeof now, &now), 0);
            // Checked after every round, because one processor lost each time would add up over
            // repeated calls.
            QVERIFY2(CPU_EQUAL(&now, &allowed), qPrintable(QStringLiteral("round %1").arg(round)));
        }
        QVERIFY(moved > 0);
    }

    // The visitors of a full list share blocks of memory that go back to the system with the last
    // visitor in them. A window may hold a visitor long after its list was replaced: its block must
    // stay while it does, and go once it lets go.
    void listMemoryGoesWithItsLastVisitor_data()
    {
        // The numbers are places in the list of 20,000 visitors, counted from 0, that are held
        // after the list is gone.
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("none") << QList<int>{};
        QTest::newRow("the first") << QList<int>{0};
        QTest::newRow("the first two") << QList<int>{0, 1};
        QTest::newRow("the last") << QList<int>{19999};
        QTest::newRow("the first and the last") << QList<int>{0, 19999};
        QTest::newRow("one of every thousand") << QList<int>{0, 1000, 5000, 9000, 13000, 17000};
    }
    void listMemoryGoesWithItsLastVisitor()
    {
        QFETCH(QList<int>, kept);
        clsVisitors &list = *modGlobals::Visitors;
        const auto key = [](int i) { return QStringLiteral("7:10.%1.%2.1").arg(i / 250).arg(i % 250); };
        // The block being filled stays: one held before the list, beside what the list takes.
        list.UpDate(visitorRecord(key(0)));
        list.UpDate(QString());
        // Replaced visitors go from the event loop, after the list.
        QTRY_COMPARE(int(list.LeavingCount()), 0);
        // Sets the starting point: blocks left from earlier tests would spoil the counts below.
        QCOMPARE(VisitorArena::BlocksHeld(), 1);

        QStringList records;
        // Each visitor gets a DNS text with its own number, so a held one can be told apart later
        // and its text checked.
        for (int i = 0; i < 20000; ++i)
            records << visitorRecord(key(i), {{6, QStringLiteral("host-%1.dsl.example.net").arg(i)}});
        list.UpDate(records.join(ESC));
        QCOMPARE(list.ListCount(), 20000);
        QVERIFY2(VisitorArena::BlocksHeld() >= 3, "20,000 visitors fill more than two blocks");

        // What stays: the block being filled (the last visitor's) and the blocks of those kept.
        const auto blockOf = [](const clsVisitor *v) { return quintptr(v) / (2 * 1024 * 1024); };
        // Begins with the block of the last visitor, which stays even if nobody holds a visitor in
        // it. Being a set, it counts a block once however many kept visitors lie in it.
        QSet<quintptr> blocks{blockOf(list.List().back().get())};
        std::vector<std::shared_ptr<clsVisitor>> held;
        for (const int i : kept) {
            // Copies the shared pointer, as a window would, so the visitor outlives the list.
            held.push_back(list.List()[size_t(i)]);
            blocks.insert(blockOf(held.back().get()));
        }
        list.UpDate(QString());
        QTRY_COMPARE(int(list.LeavingCount()), 0);
        QCOMPARE(VisitorArena::BlocksHeld(), int(blocks.size()));
        // The neighbours in the block are gone by now, yet the held visitors must still have their
        // texts and their site.
        for (size_t n = 0; n < held.size(); ++n) {
            QCOMPARE(held[n]->GridKey, key(kept[qsizetype(n)]));
            QCOMPARE(held[n]->DNS, QStringLiteral("host-%1.dsl.example.net").arg(kept[qsizetype(n)]));
            QCOMPARE(held[n]->Site, site(QStringLiteral("7")));
        }
        // Lets the last holders go. Their blocks must be returned at once, without the event loop,
        // and only the one being filled is left.
        held.clear();
        QCOMPARE(VisitorArena::BlocksHeld(), 1);
    }

    void extractTitleTag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("title") << "/a.html<title>Shoes & Co</title>"
                               << "Shoes & Co";
        QTest::newRow("capitals") << "/a<TITLE>Big</TITLE>"
                                  << "Big";
        // An opening tag alone gives no title; the rest of the text is not taken for one.
        QTest::newRow("no closing tag") << "/a<title>Big"
                                        << "";
        QTest::newRow("no tag") << "/a.html"
                                << "";
        QTest::newRow("empty title") << "/a<title></title>"
                                     << "";
        // The closing tag has to be looked for after the opening one, or the stray tag at the
        // start would end the title before it begins.
        QTest::newRow("closing before opening") << "</title>/a<title>T</title>"
                                                << "T";
    }
    void extractTitleTag()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(clsVisitors::ExtractTitleTag(text), title);
    }

    // Pairs the index of each contact field in the record with its place in the result of
    // contactTexts.
    void contactTextsFollowTheRecords_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("position");
        QTest::newRow("user name") << 8 << 0;
        QTest::newRow("friendly name") << 15 << 1;
        QTest::newRow("company") << 16 << 2;
        QTest::newRow("email") << 17 << 3;
        QTest::newRow("telephone") << 18 << 4;
    }

    void contactTextsFollowTheRecords()
    {
        QFETCH(int, field);
        QFETCH(int, position);
        clsVisitors &list = *modGlobals::Visitors;
        // The other four texts are expected to be empty, so a value stored under the wrong
        // property fails twice, where it is and where it is missing.
        const auto expect = [position](const QString &value) {
            QStringList texts(5);
            texts[position] = value;
            return texts;
        };

        // Later calls change this visitor in place, so the one pointer is enough to see the effect
        // of each record.
        const auto v = list.UpdateVisitor(visitorRecord("7:10.0.0.1"));
        QVERIFY(v);
        QCOMPARE(contactTexts(*v), expect(QString()));
        list.UpdateVisitor(
            visitorRecord("7:10.0.0.1", {{field, QStringLiteral("Ann Berg \u00e5 ann@example.com")}}));
        QCOMPARE(contactTexts(*v), expect(QStringLiteral("Ann Berg \u00e5 ann@example.com")));
        // A record without the text takes it away again.
        list.UpdateVisitor(visitorRecord("7:10.0.0.1"));
        QCOMPARE(contactTexts(*v), expect(QString()));
        // Sets the text again after it was cleared, to show that a visitor once emptied still
        // takes new values.
        list.UpdateVisitor(visitorRecord("7:10.0.0.1", {{field, QStringLiteral("42")}}));
        QCOMPARE(contactTexts(*v), expect(QStringLiteral("42")));
    }

    void copyHoldsItsOwnBlock()
    {
        // These visitors are made directly and never enter the list, so only copying and
        // assignment are at work here.
        clsVisitor original;
        original.SetEmail(QStringLiteral("ann@example.com"));
        original.SetVisitDetail(std::make_shared<clsVisitDetail>());
        clsVisitor copy = original;
        QCOMPARE(copy.Email(), QStringLiteral("ann@example.com"));
        // The detail is shared: both visitors point to the same object, although each has its own
        // pointer to it.
        QCOMPARE(copy.VisitDetail(), original.VisitDetail());

        // Clearing, dropping and adding on the copy are each checked against the original, which
        // must keep its email and its detail and gain no friendly name.
        copy.SetEmail(QString());
        copy.SetVisitDetail(nullptr);
        copy.SetFriendlyName(QStringLiteral("Ann"));
        QCOMPARE(original.Email(), QStringLiteral("ann@example.com"));
        QVERIFY(original.VisitDetail());
        QCOMPARE(original.FriendlyName(), QString());

        clsVisitor assigned;
        // Gives the target a text the original lacks; after the assignment it must be gone, not
        // mixed with the new ones.
        assigned.SetTelephone(QStringLiteral("+47 22 33 44 55"));
        assigned = original;
        QCOMPARE(contactTexts(assigned), contactTexts(original));
        // Writing after an assignment must be as separate as writing after a copy.
        assigned.SetEmail(QStringLiteral("bo@example.com"));
        QCOMPARE(original.Email(), QStringLiteral("ann@example.com"));
    }
};

BRELVO_TEST_MAIN(TestVisitors)
#include "test_visitors.moc"
