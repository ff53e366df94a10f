// Under a dark desktop theme the main window's lists, which paint their own light backgrounds,
// still show dark text on them.
#include <QApplication>
#include <QStandardItemModel>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "support/records.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/main/mainwindow.h"

namespace {

const QString ESC = QString(QChar(27));

using records::Record;

QString Site(const QString &key, const QString &name)
{
    return Record(records::site::Size, {{records::site::Key, key}, {records::site::Name, name}});
}

QString Visitor(const QString &connection, const QString &page)
{
    using namespace records::visitor;
    return Record(Size, {{Connection, connection},
                         {Number, "41"},
                         {Pages, "3"},
                         {Host, connection.section(':', 1) + ".isp.example"},
                         {Page, page},
                         {PageTime, "2026-12-14 09:00:00"},
                         {Flags, QString(15, QLatin1Char('n'))},
                         {SessionStarted, "2026-12-14 08:59:00"}});
}

QString Operator(qint64 connection, const QString &name)
{
    using namespace records::op;
    return Record(Size, {{Connection, QString::number(connection)}, {Name, name}, {Status, "0"}});
}

QPalette Dark()
{
    QPalette p;
    const QColor panel(0x2B, 0x2B, 0x2B);
    const QColor field(0x1E, 0x1E, 0x1E);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, panel);
        p.setColor(group, QPalette::Button, panel);
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, panel);
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::Text,
                   group == QPalette::Disabled ? QColor(0x9A, 0x9A, 0x9A) : QColor(Qt::white));
        p.setColor(group, QPalette::Highlight, QColor(0x3D, 0x7A, 0xD6));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

double Luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestDarkTheme : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setPalette(Dark());
        modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = 4;
        w = std::make_unique<MainWindow>();
        w->TheClient().SetCommandSink([](const QString &) {});
        feed(QStringLiteral("@SD:") + Site("1", "Shop"));
        feed(QStringLiteral("@SD:") + Site("2", "Blog"));
        feed(QStringLiteral("@CV:") + Visitor("1:10.0.0.1", "/a") + ESC + Visitor("1:10.0.0.2", "/b"));
        feed(QStringLiteral("@CLIENTS:") + Operator(10, "Ann") + ESC + Operator(11, "Bob"));
        w->show();
    }

    void cleanupTestCase() { w.reset(); }

    void listTextsContrastWithTheirBackgrounds_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("selected");
        for (const char *list : {"ListSites", "ListOperators", "ListVisitors"}) {
            QTest::addRow("%s", list) << QString::fromLatin1(list) << false;
            QTest::addRow("%s, selected row", list) << QString::fromLatin1(list) << true;
        }
    }

    void listTextsContrastWithTheirBackgrounds()
    {
        QFETCH(QString, list);
        QFETCH(bool, selected);
        auto *view = w->findChild<ListBox *>(list);
        QVERIFY(view);
        const QAbstractItemModel *model = view->model();
        QVERIFY2(model->rowCount() > 0, "the frames filled the list");
        const QPalette &p = view->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (int row = 0; row < model->rowCount(); ++row) {
                // A departing visitor's row fades out on purpose.
                if (model->index(row, 0).data(Qt::UserRole).toString() == QLatin1String("R"))
                    continue;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex cell = model->index(row, column);
                    if (cell.data().toString().isEmpty())
                        continue;
                    const QVariant ownText = cell.data(Qt::ForegroundRole);
                    const QVariant ownBack = cell.data(Qt::BackgroundRole);
                    QColor text = p.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
                    QColor back = p.color(group, selected ? QPalette::Highlight : QPalette::Base);
                    if (!selected && ownText.isValid())
                        text = ownText.value<QBrush>().color();
                    if (!selected && ownBack.isValid())
                        back = ownBack.value<QBrush>().color();
                    QVERIFY2(Contrast(text, back) >= 4.5,
                             qPrintable(QStringLiteral("%1 on %2 in row %3, column %4")
                                            .arg(text.name(), back.name())
                                            .arg(row)
                                            .arg(column)));
                }
            }
        }
    }
};

BRELVO_WIDGET_TEST_MAIN(TestDarkTheme)
#include "test_darktheme.moc"
