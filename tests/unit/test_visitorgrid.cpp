// The visitor grid's rows under sequences of updates, moves, departures and sweeps; a refill
// against the rows the same arrivals made one by one; the texts and pictures of a row; and the
// change notices a view relies on.
#include <QRandomGenerator>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitorgrid.h"
#include "model/visitors.h"
#include "support/testmain.h"

#include <algorithm>

namespace {

// "F:text" for a group row, "key@header" for a visitor row, "R(key)@header" for a departing row.
QString describe(const VisitorGrid::Row &row)
{
    switch (row.Kind) {
    case VisitorGrid::RowKind::Group:
        return QStringLiteral("F:") + row.Cells[0];
    case VisitorGrid::RowKind::Departing:
        return QStringLiteral("R(%1)@%2").arg(row.Key.toString(), row.Header);
    case VisitorGrid::RowKind::Visitor:
        break;
    }
    return row.Key + QLatin1Char('@') + row.Header;
}

QStringList dump(const VisitorGrid &grid)
{
    QStringList rows;
    for (int i = 0; i < grid.RowCount(); ++i)
        rows << describe(grid.At(i));
    return rows;
}

// Keeps a copy of the rows from the notices alone, as a view does.
class MirrorListener : public VisitorGrid::Listener
{
public:
    explicit MirrorListener(const VisitorGrid &grid)
        : m_grid(grid)
    {}
    QStringList rows;
    QStringList faults;

    // The range is inclusive, and first may equal the number of rows: with 3 rows, 3..3 appends,
    // while 4..4 is a fault. It is kept because RowsInserted gets no arguments.
    void RowsAboutToBeInserted(int first, int last) override
    {
        pending = {first, last};
        if (first < 0 || first > rows.size() || last < first)
            faults << QStringLiteral("insert %1..%2 into %3 rows").arg(first).arg(last).arg(rows.size());
    }
    // Only now can the new rows be read from the grid. Going upwards puts each at its final index:
    // for 2..3, row 2 goes in first and row 3 lands right behind it.
    void RowsInserted() override
    {
        for (int i = pending.first; i <= pending.second; ++i)
            rows.insert(i, describe(m_grid.At(i)));
    }
    // The copy is cut at the announcement, as nothing has to be read from the grid for that. Last
    // is inclusive, hence the + 1: 1..2 of 4 rows takes out two. A range that does not fit is only
    // recorded.
    void RowsAboutToBeRemoved(int first, int last) override
    {
        if (first < 0 || last >= rows.size() || last < first)
            faults << QStringLiteral("remove %1..%2 of %3 rows").arg(first).arg(last).arg(rows.size());
        else
            rows.remove(first, last - first + 1);
    }
    void RowsRemoved() override {}
    void RowChanged(int row) override
    {
        if (row < 0 || row >= rows.size())
            faults << QStringLiteral("change of row %1 of %2").arg(row).arg(rows.size());
        else
            rows[row] = describe(m_grid.At(row));
    }
    void AboutToReset() override {}
    void Reset() override { rows = dump(m_grid); }

private:
    const VisitorGrid &m_grid;
    QPair<int, int> pending;
};

std::shared_ptr<clsSite> makeSite(const QString &key)
{
    auto site = std::make_shared<clsSite>();
    site->SiteKey = key;
    return site;
}

} // namespace

// Drives the grid with short scripts and long random runs, and holds the result against
// written-out rows, a second grid, a mirror or a plain list. QTest calls init before each test
// function and each data row, so records and grouping start afresh.
class TestVisitorGrid : public QObject
{
    Q_OBJECT

    std::shared_ptr<clsSite> site = makeSite(QStringLiteral("1"));
    // One record per key, so a later step changes the record an earlier one made. Letter case
    // counts here: a and A are two records, which the letter case row of sequences needs.
    QHash<QString, std::shared_ptr<clsVisitor>> visitors;

    std::shared_ptr<clsVisitor> visitor(const QString &key)
    {
        auto &v = visitors[key];
        if (!v) {
            v = std::make_shared<clsVisitor>();
            v->GridKey = key;
            v->DNS = key + QStringLiteral(".host");
            v->Site = site;
        }
        return v;
    }

    // Steps separated by ";": "u KEY [PAGE]" updates the visitor (grouped by current page, an
    // absent page is the empty header), "r KEY" removes it, "t" is the removal timer's tick.
    void run(VisitorGrid &grid, const QString &script)
    {
        for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList w = step.trimmed().split(QLatin1Char(' '));
            if (w[0] == QLatin1String("u")) {
                auto v = visitor(w[1]);
                // value(2) gives an empty string when the step has no third word, so "u e" clears
                // the page even if an earlier step had set one.
                v->LastPage = w.value(2);
                grid.Update(*v);
            } else if (w[0] == QLatin1String("r")) {
                grid.Remove(w[1]);
            } else if (w[0] == QLatin1String("t")) {
                grid.Sweep();
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        // Groups by page with the query cut off: /x and /x?q=1 share the header /x. Tests that
        // need another grouping set it after this.
        modGlobals::Globals->CurrentGroupBy = 4;
        visitors.clear();
    }

    void sequences_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("new group goes to the bottom, members after the last member")
            << "u a /x; u b /y; u c /x" << QStringList{"F:/x", "a@/x", "c@/x", "F:/y", "b@/y"};
        QTest::newRow("update in place keeps the row where it is")
            << "u a /x; u b /x; u a /x?q=1" << QStringList{"F:/x", "a@/x", "b@/x"};
        // After the third step the rows are F:/x, F:/y, b and a. The late c still finds the empty
        // group row and does not start a new group at the bottom.
        QTest::newRow("member moving to another group goes to its end; the old group row stays")
            << "u a /x; u b /y; u a /y; u c /x" << QStringList{"F:/x", "c@/x", "F:/y", "b@/y", "a@/y"};
        QTest::newRow("member moving to a new group")
            << "u a /x; u a /z" << QStringList{"F:/x", "F:/z", "a@/z"};
        QTest::newRow("departing row waits for the tick")
            << "u a /x; u b /x; r a" << QStringList{"F:/x", "R(a)@/x", "b@/x"};
        QTest::newRow("two departing members go with their group row")
            << "u a /x; u b /x; u c /y; r a; r b; t" << QStringList{"F:/y", "c@/y"};
        QTest::newRow("a group keeping a member keeps its row")
            << "u a /x; u b /x; u c /y; r b; t" << QStringList{"F:/x", "a@/x", "F:/y", "c@/y"};
        QTest::newRow("last visitor of the grid leaves") << "u a /x; r a; t" << QStringList{};
        // The move leaves F:/x, b, F:/y and a. Once b departs and the tick comes, /x has no member
        // left and its row goes too.
        QTest::newRow("group emptied by a move stays, then goes with a departure")
            << "u a /x; u b /x; u a /y; r b; t" << QStringList{"F:/y", "a@/y"};
        // A departing row is not taken back into use: a arrives as if unknown and goes behind b,
        // so until the tick its key shows twice.
        QTest::newRow("returning visitor before the tick gets a new row")
            << "u a /x; u b /x; r a; u a /x" << QStringList{"F:/x", "R(a)@/x", "b@/x", "a@/x"};
        QTest::newRow("returning visitor after the tick")
            << "u a /x; u b /x; r a; u a /x; t" << QStringList{"F:/x", "b@/x", "a@/x"};
        QTest::newRow("returning visitor keeps its group row at the tick")
            << "u a /x; r a; u a /x; t" << QStringList{"F:/x", "a@/x"};
        QTest::newRow("unknown key marks nothing") << "u a /x; r zz; t" << QStringList{"F:/x", "a@/x"};
        QTest::newRow("removing twice marks once")
            << "u a /x; u b /x; r a; r a; t" << QStringList{"F:/x", "b@/x"};
        // The group row keeps the spelling it was made with, /X, while the visitor's row takes the
        // key and header of the latest record: A updates the row of a in place.
        QTest::newRow("headers and keys ignore letter case")
            << "u a /X; u b /x; u A /x" << QStringList{"F:/X", "A@/x", "b@/x"};
        QTest::newRow("empty header is a group of its own")
            << "u e; u a /x; u f; u b /x" << QStringList{"F:", "e@", "f@", "F:/x", "a@/x", "b@/x"};
        // f belongs at index 2, between e and F:/x: the empty group ends where the next group row
        // starts, not at the bottom of the grid.
        QTest::newRow("empty-header visitor never lands in the next group")
            << "u e; u a /x; u f" << QStringList{"F:", "e@", "f@", "F:/x", "a@/x"};
        QTest::newRow("empty group leaving takes only its own group row")
            << "u e; u a /x; u f; r e; r f; t" << QStringList{"F:/x", "a@/x"};
        // Before the tick the rows are F:/x, R(a), F: and e. Only the first two may go.
        QTest::newRow("departure below an empty group row leaves the other group alone")
            << "u a /x; u e; r a; t" << QStringList{"F:", "e@"};
    }
    void sequences()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, rows);
        VisitorGrid grid;
        MirrorListener mirror(grid);
        // Set while grid and mirror are both empty, so the mirror has to reach the final rows
        // through the notices alone.
        grid.SetListener(&mirror);
        run(grid, script);
        QCOMPARE(dump(grid), rows);
        QCOMPARE(mirror.faults, QStringList());
        QCOMPARE(mirror.rows, rows);
        for (int i = 0; i < grid.RowCount(); ++i) {
            if (grid.At(i).Kind == VisitorGrid::RowKind::Visitor)
                QCOMPARE(grid.IndexOfKey(grid.At(i).Key), i);
        }
    }

    void noGroupingIsOneEmptyGroup()
    {
        // Overrides the grouping from init. With 0 the header is empty for everyone, so the pages
        // /x and /y do not separate a from b.
        modGlobals::Globals->CurrentGroupBy = 0;
        VisitorGrid grid;
        run(grid, "u a /x; u b /y");
        QCOMPARE(dump(grid), (QStringList{"F:", "a@", "b@"}));
        run(grid, "r a; r b; t");
        QCOMPARE(grid.RowCount(), 0);
    }

    void refillEqualsArrivalsOneByOne()
    {
        // Arrivals and in-place updates only: a refill from the list must give the same rows.
        const auto other = makeSite(QStringLiteral("2"));
        std::vector<std::shared_ptr<clsVisitor>> list;
        VisitorGrid incremental;
        for (int i = 0; i < 300; ++i) {
            auto v = visitor(QStringLiteral("1:10.0.%1.%2").arg(i / 50).arg(i));
            v->LastPage = QStringLiteral("/page%1").arg((i * 7) % 11);
            v->Pages = i;
            if (i % 13 == 0)
                v->LastPage.clear();
            // Visitors 0, 17, 34 and so on, 18 of the 300, belong to the other site. They go into
            // the list but not into the incremental grid, so Fill has to leave them out.
            if (i % 17 == 0)
                v->Site = other;
            list.push_back(v);
            if (v->Site == site)
                incremental.Update(*v);
            // Every fifth arrival also touches visitor i / 2, for example 2 when i is 5. The added
            // query leaves the header alone, even for an empty page, which becomes ?again and
            // still has an empty header. So no row moves, and the order of arrival holds within
            // each group.
            if (i % 5 == 0) {
                // An earlier visitor's new record within the same page.
                auto earlier = list[size_t(i / 2)];
                earlier->Pages += 1;
                earlier->LastPage += QStringLiteral("?again");
                if (earlier->Site == site)
                    incremental.Update(*earlier);
            }
        }
        VisitorGrid refilled;
        MirrorListener mirror(refilled);
        refilled.SetListener(&mirror);
        refilled.Fill(site, list);
        QCOMPARE(dump(refilled), dump(incremental));
        QCOMPARE(mirror.rows, dump(incremental));
        // dump shows no cells of a visitor row, so the page counts and the added queries are
        // compared here.
        for (int i = 0; i < refilled.RowCount(); ++i)
            QCOMPARE(refilled.At(i).Cells, incremental.At(i).Cells);
        const auto ofSite =
            std::count_if(list.begin(), list.end(), [this](const auto &v) { return v->Site == site; });
        int visitorRows = 0;
        for (int i = 0; i < refilled.RowCount(); ++i)
            visitorRows += refilled.At(i).Kind == VisitorGrid::RowKind::Visitor ? 1 : 0;
        QCOMPARE(visitorRows, int(ofSite));

        refilled.Fill(nullptr, list);
        QCOMPARE(refilled.RowCount(), 0);
    }

    void bigGridStaysInStepWithItsView()
    {
        // Thousands of rows, so that rows move between the grid's internal blocks, split them and
        // empty them: every notice must name the right rows, and every row its right index.
        std::vector<std::shared_ptr<clsVisitor>> list;
        for (int i = 0; i < 3000; ++i) {
            auto v = visitor(QStringLiteral("1:10.%1.%2").arg(i / 250).arg(i % 250));
            v->LastPage = QStringLiteral("/page%1").arg(i % 40);
            list.push_back(v);
        }
        VisitorGrid grid;
        MirrorListener mirror(grid);
        grid.SetListener(&mirror);
        grid.Fill(site, list);
        // The fixed seed gives the same steps in each run, so a failure can be repeated.
        QRandomGenerator random(20);
        for (int step = 1; step <= 4000; ++step) {
            // Picks from 3000 to 3399 stand for visitors outside the list. Such a record is made
            // at its first pick and found again later.
            const int pick = int(random.bounded(3400));
            auto v = pick < 3000 ? list[size_t(pick)] : visitor(QStringLiteral("1:new.%1").arg(pick));
            // On average one step in ten removes, two update without a page change and seven draw
            // a new page. The visitor may be unknown to the grid, departing or already swept; an
            // update then has to make a new row.
            switch (random.bounded(10)) {
            case 0:
                grid.Remove(v->GridKey);
                break;
            case 1:
            case 2:
                ++v->Pages;
                grid.Update(*v);
                break;
            default:
                // Most visitors move on to another page; a few to a page no one is on yet.
                v->LastPage = QStringLiteral("/page%1").arg(random.bounded(step % 7 ? 40 : 400));
                grid.Update(*v);
            }
            if (step % 500 == 0)
                grid.Sweep();
            // The sweep comes first, so the checks at 500, 1000 and so on see a freshly swept
            // grid, while those at 250, 750 and so on can meet departing rows.
            if (step % 250 == 0) {
                QCOMPARE(mirror.faults, QStringList());
                QCOMPARE(mirror.rows, dump(grid));
                for (int i = 0; i < grid.RowCount(); ++i) {
                    if (grid.At(i).Kind == VisitorGrid::RowKind::Visitor)
                        QCOMPARE(grid.IndexOfKey(grid.At(i).Key), i);
                }
            }
        }
        // Everyone leaves: the sweep empties the grid but for groups their members left.
        for (int i = 0; i < grid.RowCount(); ++i) {
            // Remove only marks the row, so the indexes stay put during this loop. Were rows taken
            // out at once, the loop would skip the row after each.
            if (grid.At(i).Kind == VisitorGrid::RowKind::Visitor)
                grid.Remove(grid.At(i).Key);
        }
        grid.Sweep();
        QCOMPARE(mirror.rows, dump(grid));
        for (int i = 0; i < grid.RowCount(); ++i)
            QCOMPARE(grid.At(i).Kind, VisitorGrid::RowKind::Group);
    }

    void bigGridMovesRowsAsAPlainListWould()
    {
        // The grid's blocks against a plain list of rows under the same moves: a visitor whose
        // page changed goes to the end of its new group, a new group to the bottom. Groups of a
        // dozen rows, so that many moves stay within one block, in both directions.
        std::vector<std::shared_ptr<clsVisitor>> list;
        QStringList plain;
        for (int i = 0; i < 3000; ++i) {
            auto v = visitor(QStringLiteral("1:10.%1.%2").arg(i / 250).arg(i % 250));
            v->LastPage = QStringLiteral("/page%1").arg(i % 250);
            list.push_back(v);
        }
        VisitorGrid grid;
        grid.Fill(site, list);
        // The list starts from the grid's own rows, so this test judges the moves and not the
        // fill.
        plain = dump(grid);
        // Gives the index just behind the group's last row. For an unknown header it first appends
        // the group row, which is why plain is captured by reference, and returns the new end of
        // the list.
        const auto groupEnd = [&plain](const QString &header) {
            qsizetype at = plain.indexOf(QStringLiteral("F:") + header);
            if (at < 0) {
                plain << QStringLiteral("F:") + header;
                return plain.size();
            }
            while (++at < plain.size() && !plain[at].startsWith(QLatin1String("F:"))) {
            }
            return at;
        };
        QRandomGenerator random(48);
        for (int step = 1; step <= 3000; ++step) {
            auto v = list[size_t(random.bounded(3000))];
            const QString page = QStringLiteral("/page%1").arg(random.bounded(step % 9 ? 250 : 300));
            // Has to be built before the page changes, since it is the text by which the old row
            // is found in the list.
            const QString before = v->GridKey + QLatin1Char('@') + v->LastPage;
            v->LastPage = page;
            grid.Update(*v);
            if (before.endsWith(QLatin1Char('@') + page))
                continue;
            // The old row goes before groupEnd counts. With it still in place, an index behind it
            // would be one too high: a row moving from 5 to a group ending at 20 belongs at 19.
            plain.removeOne(before);
            plain.insert(groupEnd(page), v->GridKey + QLatin1Char('@') + page);
            if (step % 300 == 0)
                QCOMPARE(dump(grid), plain);
        }
        // Covers the steps since the last check, and any check passed over because its step kept
        // the page.
        QCOMPARE(dump(grid), plain);
        for (int i = 0; i < grid.RowCount(); ++i) {
            if (grid.At(i).Kind == VisitorGrid::RowKind::Visitor)
                QCOMPARE(grid.IndexOfKey(grid.At(i).Key), i);
        }
    }

    void refillDropsDepartingRows()
    {
        VisitorGrid grid;
        run(grid, "u a /x; u b /x; r a");
        grid.Fill(site, {visitor("b")});
        QCOMPARE(dump(grid), (QStringList{"F:/x", "b@/x"}));
        QCOMPARE(grid.DepartingCount(), 0);
        // A mark left over from before the refill could make this sweep take rows that are new.
        grid.Sweep();
        QCOMPARE(dump(grid), (QStringList{"F:/x", "b@/x"}));
    }

    // A refill shows the new rows at once; the visitors that only the rows it replaced still
    // held go from the event loop after it, every one of them.
    void refillLetsGoOfTheOldRowsAfterwards()
    {
        VisitorGrid grid;
        std::vector<std::weak_ptr<clsVisitor>> old;
        {
            std::vector<std::shared_ptr<clsVisitor>> list;
            for (int i = 0; i < 3000; ++i) {
                // Made directly and not through visitor(), whose hash would keep every record
                // alive to the end of the test.
                auto v = std::make_shared<clsVisitor>();
                v->GridKey = QStringLiteral("old%1").arg(i);
                v->LastPage = QStringLiteral("/x");
                v->Site = site;
                list.push_back(v);
                old.push_back(v);
            }
            grid.Fill(site, list);
        }
        const auto alive = [&old] {
            return int(std::count_if(old.cbegin(), old.cend(), [](const auto &v) { return !v.expired(); }));
        };
        QCOMPARE(grid.RowCount(), 3001);
        visitor("b")->LastPage = QStringLiteral("/y");
        grid.Fill(site, {visitor("b")});
        QCOMPARE(dump(grid), (QStringList{"F:/y", "b@/y"}));
        QCOMPARE(grid.IndexOfKey(QStringLiteral("old7")), -1);
        // No event loop has run since the refill, so all the old visitors must still exist, though
        // the list that brought them ended with its block.
        QCOMPARE(alive(), 3000);
        // QTRY_COMPARE runs the event loop until the count reaches 0 or its time is up.
        QTRY_COMPARE(alive(), 0);
        QCOMPARE(dump(grid), (QStringList{"F:/y", "b@/y"}));
    }

    void cells_data()
    {
        QTest::addColumn<QString>("friendly");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("opsys");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("browserCell");
        QTest::newRow("no friendly name") << ""
                                          << "Firefox"
                                          << "Linux"
                                          << "h.example" << false << "Firefox Linux";
        // A friendly name goes in brackets before the host name and makes the row bold. The blank
        // between browser and system stays even when a part is empty, hence the leading space.
        QTest::newRow("friendly name") << "Ann"
                                       << ""
                                       << "Linux"
                                       << "(Ann) h.example" << true << " Linux";
        QTest::newRow("both parts empty") << ""
                                          << ""
                                          << ""
                                          << "h.example" << false << " ";
    }
    void cells()
    {
        QFETCH(QString, friendly);
        QFETCH(QString, browser);
        QFETCH(QString, opsys);
        QFETCH(QString, first);
        QFETCH(bool, bold);
        QFETCH(QString, browserCell);
        clsVisitor v;
        v.GridKey = QStringLiteral("1:10.0.0.1");
        v.DNS = QStringLiteral("h.example");
        v.SetFriendlyName(friendly);
        v.Browser = browser;
        v.OpSys = opsys;
        v.VisitNumber = 3;
        v.LastPage = QStringLiteral("/a?b");
        v.Pages = 12;
        v.SessionStarted = QStringLiteral("2026-12-14 08:00:00");
        v.LastPageDateTime = QStringLiteral("08:05");
        v.CountryName = QStringLiteral("Norway - Oslo");
        v.Referer = QStringLiteral("https://search.example/?q=x");
        const QStringList expected{first,
                                   "3",
                                   "/a?b",
                                   "12",
                                   "2026-12-14 08:00:00",
                                   "08:05",
                                   browserCell,
                                   "Norway - Oslo",
                                   "https://search.example/?q=x"};
        const auto cells = VisitorGrid::Cells(v);
        QCOMPARE(QStringList(cells.begin(), cells.end()), expected);
        VisitorGrid grid;
        grid.Update(v);
        // With one visitor the group row is at 0 and the visitor at 1. The group row is bold with
        // or without a friendly name.
        QCOMPARE(grid.At(1).Bold, bold);
        QVERIFY(grid.At(0).Bold);
    }

    void statePicture_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("picture");
        QTest::newRow("none") << QStringList{} << "internet-user_symbol_green.png";
        QTest::newRow("not moving") << QStringList{"NotMoving"} << "internet-user_symbol_grey.png";
        // ProspectNew counts without Prospect, whereas CustomerNew alone, two rows below, falls
        // back to the green picture.
        QTest::newRow("new prospect alone") << QStringList{"ProspectNew"} << "prospect-new.png";
        QTest::newRow("prospect") << QStringList{"Prospect", "NotMoving"} << "prospect.png";
        QTest::newRow("new customer without customer")
            << QStringList{"CustomerNew"} << "internet-user_symbol_green.png";
        QTest::newRow("new customer")
            << QStringList{"Customer", "CustomerNew", "Prospect"} << "customer-new.png";
        // From here on the cases fix which flag wins: an invitation over a customer, a call back
        // over a chat, a spider over both of these.
        QTest::newRow("invited customer") << QStringList{"Customer", "Invited"} << "invite.png";
        QTest::newRow("chatting and waiting for a call back")
            << QStringList{"Chatting", "WaitingForCallBack"} << "callback.png";
        QTest::newRow("spider outranks all")
            << QStringList{"Spider", "Chatting", "WaitingForCallBack"} << "spider.png";
    }
    void statePicture()
    {
        QFETCH(QStringList, flags);
        QFETCH(QString, picture);
        clsVisitor v;
        // contains compares whole entries, so ProspectNew in the list does not set Prospect.
        v.Spider = flags.contains("Spider");
        v.NotMoving = flags.contains("NotMoving");
        v.ProspectNew = flags.contains("ProspectNew");
        v.Prospect = flags.contains("Prospect");
        v.Customer = flags.contains("Customer");
        v.CustomerNew = flags.contains("CustomerNew");
        v.Invited = flags.contains("Invited");
        v.Chatting = flags.contains("Chatting");
        v.WaitingForCallBack = flags.contains("WaitingForCallBack");
        QCOMPARE(VisitorGrid::StatePicture(v), picture);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output is included below,
// after the class it refers to.
BRELVO_TEST_MAIN(TestVisitorGrid)
#include "test_visitorgrid.moc"
