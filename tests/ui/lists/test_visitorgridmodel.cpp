// The visitor grid's item model under bursts of visitor events: the rows a view reads, their order
// and the selection after a burst must be those of the same events applied to a grid on its own,
// with the selected visitor still selected wherever its row moved.
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitorgrid.h"
#include "model/visitors.h"
#include "support/testmain.h"
#include "ui/lists/visitorgridmodel.h"

namespace {

QString describe(const VisitorGrid::Row &row)
{
    return row.Tag() + QLatin1Char('@') + row.Header + QLatin1Char('|') + row.Cells[0];
}

// The rows as the model answers a view.
QStringList modelRows(const VisitorGridModel &model)
{
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex cell = model.index(i, 0);
        rows << cell.data(Qt::UserRole).toString() + QLatin1Char('@') +
                    cell.data(VisitorGridModel::CellTagRole).toString() + QLatin1Char('|') +
                    cell.data(Qt::DisplayRole).toString();
    }
    return rows;
}

QStringList gridRows(const VisitorGrid &grid)
{
    QStringList rows;
    for (int i = 0; i < grid.RowCount(); ++i) {
        const VisitorGrid::Row &row = grid.At(i);
        // A group row carries no cell tag in the model.
        rows << (row.Kind == VisitorGrid::RowKind::Group ? row.Tag() + QStringLiteral("@|") + row.Cells[0]
                                                         : describe(row));
    }
    return rows;
}

} // namespace

class TestVisitorGridModel : public QObject
{
    Q_OBJECT

    std::shared_ptr<clsSite> site;
    std::vector<std::shared_ptr<clsVisitor>> list;

    std::shared_ptr<clsVisitor> visitorOf(int i) const { return list[size_t(i)]; }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = 4;
        site = std::make_shared<clsSite>();
        site->SiteKey = QStringLiteral("1");
        list.clear();
        for (int i = 0; i < 40; ++i) {
            auto v = std::make_shared<clsVisitor>();
            v->GridKey = QStringLiteral("1:10.0.0.%1").arg(i);
            v->DNS = QStringLiteral("host%1.example").arg(i);
            v->Site = site;
            v->LastPage = QStringLiteral("/page%1").arg(i % 5);
            list.push_back(v);
        }
    }

    // Each burst: "visitor:page" steps, a page no one is on yet making a new group; "visitor:" an
    // update in place. The selected visitor is the first step's unless a "*" marks another.
    void burstEqualsEventsOneByOne_data()
    {
        QTest::addColumn<QString>("burst");
        QTest::addColumn<int>("selected");
        QTest::newRow("one move down") << "3:/page4" << 3;
        QTest::newRow("one move up") << "4:/page0" << 4;
        QTest::newRow("within the group") << "7:" << 7;
        QTest::newRow("others move round the selected") << "1:/page3 6:/page0 11:/page2 16:/page4" << 21;
        QTest::newRow("the selected moves twice") << "2:/page3 2:/page0 9:/page1" << 2;
        QTest::newRow("to a new group and back") << "5:/new 5:/page0 10:/new" << 5;
        QTest::newRow("every member leaves the selected's group")
            << "0:/page1 5:/page1 10:/page1 15:/page1 20:/page1 25:/page1 30:/page1 35:/page1" << 35;
        QString many;
        for (int n = 0; n < 400; ++n)
            many += QStringLiteral("%1:/page%2 ").arg((n * 7) % 40).arg((n * 3) % 6);
        QTest::newRow("hundreds of moves") << many.trimmed() << 13;
    }

    void burstEqualsEventsOneByOne()
    {
        QFETCH(QString, burst);
        QFETCH(int, selected);

        VisitorGridModel model;
        model.Grid().Fill(site, list);
        VisitorGrid alone;
        alone.Fill(site, list);
        QItemSelectionModel selection(&model);
        const QString selectedKey = visitorOf(selected)->GridKey;
        const QModelIndex start = model.index(model.Grid().IndexOfKey(selectedKey), 0);
        selection.setCurrentIndex(start, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QPersistentModelIndex held(start);

        for (const QString &step : burst.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int colon = int(step.indexOf(QLatin1Char(':')));
            const auto v = visitorOf(step.left(colon).toInt());
            const QString page = step.mid(colon + 1);
            if (!page.isEmpty())
                v->LastPage = page;
            ++v->Pages;
            model.Grid().Update(std::shared_ptr<const clsVisitor>(v));
            alone.Update(*v);
        }

        QCOMPARE(modelRows(model), gridRows(alone));
        const int row = alone.IndexOfKey(selectedKey);
        QCOMPARE(held.row(), row);
        QCOMPARE(selection.currentIndex().row(), row);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(selection.selectedRows().first().row(), row);
        QCOMPARE(selection.selectedRows().first().data(Qt::UserRole).toString(), selectedKey);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestVisitorGridModel)
#include "test_visitorgridmodel.moc"
