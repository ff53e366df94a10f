// The main window's lists give their rows the height set for them, and draw them with the painter
// the list has (the chats list paints its waiting times and its chats' marks with its own).
#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "support/testmain.h"
#include "ui/common/listbox.h"

namespace {

// Paints every cell in one colour.
class FillPainter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        painter->fillRect(option.rect, QColor(0xFF, 0x00, 0x00));
    }
};

} // namespace

class TestListBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsOfTheHeightSetDrawnByTheListsPainter_data()
    {
        QTest::addColumn<QList<int>>("heights"); // set one after the other
        QTest::newRow("a height") << QList<int>{18};
        QTest::newRow("a height set again") << QList<int>{18, 26};
    }

    void rowsOfTheHeightSetDrawnByTheListsPainter()
    {
        QFETCH(QList<int>, heights);
        ListBox list;
        list.Model()->appendRow(new QStandardItem(QStringLiteral("Alice")));
        list.setItemDelegate(new FillPainter(&list));
        for (int height : heights)
            list.SetDefaultRowHeight(height);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect row = list.visualRect(list.model()->index(0, 0));
        QCOMPARE(row.height(), heights.last());
        QCOMPARE(list.viewport()->grab().toImage().pixelColor(row.center()), QColor(0xFF, 0x00, 0x00));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestListBox)
#include "test_listbox.moc"
