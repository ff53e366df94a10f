// Every window shows its texts whole, at the desktop's default font and at a larger one (a desktop
// that sets a 12-point font): captions, check boxes, buttons, group titles and list headings fit the
// room their control gives them, inside the window and clear of the control beside them, and no
// toolbar hides buttons behind its overflow button. A list shows its rows' texts whole in their
// columns and reaches its last column, scrolling sideways where the columns are wider than the list.
// A window is as large as its content needs where its screen has the room: nothing in it scrolls
// that a larger window would show whole. The main window is also opened on the small and the large
// screens an operator's desktop has.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <optional>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/desktopfont.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/testmain.h"
#include "support/windowopenings.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"

namespace {

// The usual test screen, where windows without a parent open, and right of it the operator's two.
const QRect kUsualScreen(0, 0, 1920, 1200);
const QRect kLargeScreen(QPoint(kUsualScreen.right() + 1, 0), brelvo_test::kLargeScreen);
const QRect kSmallScreen(QPoint(kLargeScreen.right() + 1, 0), brelvo_test::kSmallScreen);

// What is left between a caption's text and the control that follows it on its right.
constexpr int kGap = 3;

QString NameOf(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

int TextWidth(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Inside a scroll area's viewport a control may lie outside what is shown: the operator scrolls.
bool Scrolled(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *at = widget->parentWidget(); at && at != window; at = at->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(at))
            return true;
    }
    return false;
}

// The part of the widget that can be seen: its rectangle cut by every widget around it, in the
// window's coordinates.
QRect Shown(const QWidget *widget, const QWidget *window)
{
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *at = widget->parentWidget(); at; at = at->parentWidget()) {
        shown &= QRect(at == window ? QPoint(0, 0) : at->mapTo(window, QPoint(0, 0)), at->size());
        if (at == window)
            break;
    }
    return shown;
}

// Where a one-line text of this width is painted inside rect with the alignment.
QRect TextSpan(const QRect &rect, int width, Qt::Alignment alignment)
{
    int left = rect.left();
    if (alignment & Qt::AlignRight)
        left = rect.right() + 1 - width;
    else if (alignment & Qt::AlignHCenter)
        left = rect.left() + (rect.width() - width) / 2;
    return {left, rect.top(), width, rect.height()};
}

// The texts of a list's rows that are wider than their columns, and the columns that lie past the
// list's right edge where no sideways scrolling reaches them.
QStringList CutInList(QAbstractItemView *view, QHeaderView *header)
{
    QStringList cut;
    const QString where = NameOf(view);
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (int column = 0; column < header->count(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const QString text = cell.data().toString();
            if (header->isSectionHidden(column) || text.isEmpty())
                continue;
            const int needed = view->sizeHintForIndex(cell).width();
            if (needed > header->sectionSize(column))
                cut << QStringLiteral("%1 row %2 \"%3\": needs %4 px, has %5")
                           .arg(where)
                           .arg(row)
                           .arg(text)
                           .arg(needed)
                           .arg(header->sectionSize(column));
        }
    }
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(header->logicalIndex(last)))
        --last;
    if (last < 0)
        return cut;
    last = header->logicalIndex(last);
    // Scrolled as far right as it goes, the last column ends inside the list.
    QScrollBar *sideways = view->horizontalScrollBar();
    const int before = sideways->value();
    if (view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        sideways->setValue(sideways->maximum());
    const int end = header->sectionViewportPosition(last) + header->sectionSize(last);
    sideways->setValue(before);
    if (end > header->width())
        cut << QStringLiteral("%1: column \"%2\" ends %3 px past the list's edge, out of reach")
                   .arg(where, model->headerData(last, Qt::Horizontal).toString())
                   .arg(end - header->width());
    return cut;
}

// The areas of the window that scroll though the window could have been made larger on its screen.
QStringList ScrolledWithRoomLeft(QWidget *window)
{
    QStringList scrolled;
    const QRect room = window->screen()->availableGeometry();
    const QList<QScrollArea *> areas = window->findChildren<QScrollArea *>();
    for (const QScrollArea *area : areas) {
        if (!area->isVisibleTo(window))
            continue;
        if (area->verticalScrollBar()->isVisibleTo(window) && window->height() < room.height())
            scrolled << QStringLiteral("%1 scrolls up and down in a window %2 px high on a screen of %3")
                            .arg(NameOf(area))
                            .arg(window->height())
                            .arg(room.height());
        if (area->horizontalScrollBar()->isVisibleTo(window) && window->width() < room.width())
            scrolled << QStringLiteral("%1 scrolls sideways in a window %2 px wide on a screen of %3")
                            .arg(NameOf(area))
                            .arg(window->width())
                            .arg(room.width());
    }
    return scrolled;
}

// Every text of the window that is cut: wider than its control, past the window's edge, or running
// into the control beside it.
QStringList CutTexts(QWidget *window)
{
    QStringList cut;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        const QString where = NameOf(w);
        // The span a text takes in the widget's own coordinates, and whether it is whole there.
        const auto check = [&](const QString &text, const QRect &span, const QRect &room) {
            if (!room.contains(span))
                cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                           .arg(where, text)
                           .arg(span.width())
                           .arg(room.width());
            else if (!Scrolled(w, window)) {
                const QRect inWindow(w->mapTo(window, span.topLeft()), span.size());
                const QRect shown = Shown(w, window);
                if (!shown.contains(QRect(inWindow.left(), shown.top(), inWindow.width(), 1)))
                    cut << QStringLiteral("%1 \"%2\": cut at the window's edge").arg(where, text);
            }
        };
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            const QRect room = label->contentsRect().marginsRemoved(
                QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
            const QRect span = TextSpan(room, TextWidth(label->font(), text), label->alignment());
            check(text, span, room);
            // A caption that ends where its field begins reads as one word with it.
            const QRect inParent = span.translated(label->pos());
            for (const QWidget *next :
                 label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                const QRect g = next->geometry();
                if (next == label || !next->isVisibleTo(window) || g.left() <= label->x() ||
                    g.bottom() < label->y() || g.top() > label->geometry().bottom())
                    continue;
                if (g.left() < inParent.right() + 1 + kGap)
                    cut << QStringLiteral("%1 \"%2\": runs into %3").arg(where, text, NameOf(next));
            }
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            const QString text = static_cast<QAbstractButton *>(w)->text();
            check(text, QRect(QPoint(0, 0), QSize(w->sizeHint().width(), w->height())), w->rect());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            // The style draws the caption inside the button's frame.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            if (button->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            const QRect room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
            int needed = TextWidth(w->font(), button->text());
            if (!button->icon().isNull())
                needed += button->iconSize().width() + 4;
            check(button->text(), TextSpan(room, needed, Qt::AlignHCenter), room);
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            if (box->title().isEmpty())
                continue;
            const QRect room = w->rect().adjusted(8, 0, -8, 0);
            check(box->title(), QRect(room.topLeft(), QSize(TextWidth(w->font(), box->title()), 1)), room);
        } else if (auto *bar = qobject_cast<QToolBar *>(w)) {
            const auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            if (more && more->isVisibleTo(window))
                cut << QStringLiteral("%1: buttons hidden behind the overflow button").arg(where);
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            const QAbstractItemModel *model = header->model();
            if (!model || header->orientation() != Qt::Horizontal)
                continue;
            for (int i = 0; i < header->count(); ++i) {
                const QString text = model->headerData(i, Qt::Horizontal).toString();
                if (header->isSectionHidden(i) || text.isEmpty())
                    continue;
                const int needed = HeadingNeeds(header, text);
                if (needed > header->sectionSize(i))
                    cut << QStringLiteral("%1 heading \"%2\": needs %3 px, has %4")
                               .arg(where, text)
                               .arg(needed)
                               .arg(header->sectionSize(i));
            }
        } else if (auto *tree = qobject_cast<QTreeView *>(w)) {
            cut << CutInList(tree, tree->header());
        } else if (auto *table = qobject_cast<QTableView *>(w)) {
            cut << CutInList(table, table->horizontalHeader());
        }
    }
    return cut;
}

const std::vector<WindowOpening> &Openings()
{
    static const std::vector<WindowOpening> openings = [] {
        std::vector<WindowOpening> all = CommonWindowOpenings();
        // The main window with its left column's captions at their widest: a dozen operators, ten
        // of them available.
        all.insert(all.begin(),
                   {"main window", [](QWidget *main) {
                        QString operators = QStringLiteral("@CLIENTS:");
                        for (int i = 0; i < 12; ++i) {
                            using namespace records::op;
                            operators += (i ? QString(QChar(27)) : QString()) +
                                         records::Record(Size, {{Connection, QString::number(10 + i)},
                                                                {Name, QStringLiteral("Op%1").arg(i)},
                                                                {Status, i < 10 ? "0" : "3"}});
                        }
                        auto &dispatcher = static_cast<MainWindow *>(main)->TheClient().Dispatcher();
                        dispatcher.ProcessServerData(operators.toUtf8());
                        // Sites whose names are long as shops' names go, and a chat one of the
                        // operators holds, which brings up the chats list.
                        for (const auto &[key, name] : {std::pair{"1", "Shop <One> & Garden Supplies"},
                                                        {"2", "Brelvo Outdoor Equipment Store"}}) {
                            using namespace records::site;
                            dispatcher.ProcessServerData(
                                (QStringLiteral("@SD:") +
                                 records::Record(Size, {{Key, key}, {Name, name}, {Domain, "shop.example"}}))
                                    .toUtf8());
                        }
                        chatevents::Chat chat;
                        chat.talkingTo = 10;
                        chat.monitoredBy = QStringLiteral("Op1");
                        dispatcher.ProcessServerData(chatevents::cev(chat).toUtf8());
                        return main;
                    }});
        all.insert(all.begin() + 2, {"suggested responses", [](QWidget *anchor) {
                                         return &WindowSuggestedCanned::Open(anchor, nullptr);
                                     }});
        return all;
    }();
    return openings;
}

} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT

    std::optional<DesktopFont> m_font;
    std::unique_ptr<AppShell> m_shell;

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        for (const QRect &screen : {kUsualScreen, kLargeScreen, kSmallScreen}) {
            const QScreen *at = QGuiApplication::screenAt(screen.center());
            QVERIFY(at && at->geometry() == screen);
        }
    }

    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!m_shell || window != m_shell->Window())
                window->close();
        }
        DeleteSingleWindows();
        if (m_shell && m_shell->Window())
            m_shell->Window()->close();
        m_shell.reset();
        m_font.reset();
    }

    void everyTextIsWhole_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("points"); // 0: the desktop's default font
        QTest::addColumn<QRect>("screen");
        for (int points : {0, 12}) {
            const QByteArray font = points ? QByteArray::number(points) + " pt" : QByteArray("default font");
            for (int i = 0; i < int(Openings().size()); ++i)
                QTest::addRow("%s, %s", Openings()[size_t(i)].name, font.constData())
                    << i << points << kUsualScreen;
            // The main window as it first opens on either screen: the small one sizes it down.
            QTest::addRow("main window, small screen, %s", font.constData()) << 0 << points << kSmallScreen;
            QTest::addRow("main window, large screen, %s", font.constData()) << 0 << points << kLargeScreen;
        }
    }

    void everyTextIsWhole()
    {
        QFETCH(int, index);
        QFETCH(int, points);
        QFETCH(QRect, screen);
        // The desktop's font is set before the client makes any window.
        m_font.emplace(points);
        modGlobals::CreateObjects();
        // Where the first start puts the main window, on that screen.
        modGlobals::Globals->WindowLeft = screen.left() + 200;
        modGlobals::Globals->WindowTop = screen.top() + 200;
        m_shell = std::make_unique<AppShell>();
        m_shell->OpenMainWindow();
        MainWindow *main = m_shell->Window();
        QVERIFY(main);
        main->TheClient().Session().StartTimer.stop();
        main->TheClient().SetCommandSink([](const QString &) {});
        QPointer<QWidget> window = Openings()[size_t(index)].open(main);
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QApplication::processEvents();
        QStringList cut;
        // Every page of a window that shows one page at a time.
        const QList<QStackedWidget *> stacks = window->findChildren<QStackedWidget *>();
        for (QStackedWidget *pages : stacks) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QApplication::processEvents();
                cut << CutTexts(window) << ScrolledWithRoomLeft(window);
            }
        }
        if (stacks.isEmpty())
            cut << CutTexts(window) << ScrolledWithRoomLeft(window);
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    if (!brelvo_test::UseScreens(scratch,
                                 {{"usual", kUsualScreen}, {"large", kLargeScreen}, {"small", kSmallScreen}}))
        return 1;
    QApplication app(argc, argv);
    TestTextsFit tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_textsfit.moc"
