// Every window shows its texts whole, at the desktop's default font and at a larger one (a desktop
// that sets a 12-point font): captions, check boxes, buttons, group titles and list headings fit the
// room their control gives them, inside the window and clear of the control beside them, and no
// toolbar hides buttons behind its overflow button.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>

#include <optional>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/desktopfont.h"
#include "support/records.h"
#include "support/testmain.h"
#include "support/windowopenings.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"

namespace {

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
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                const QString text = model->headerData(i, Qt::Horizontal).toString();
                if (header->isSectionHidden(i) || text.isEmpty())
                    continue;
                const int needed = TextWidth(header->font(), text) + 2 * margin;
                if (needed > header->sectionSize(i))
                    cut << QStringLiteral("%1 heading \"%2\": needs %3 px, has %4")
                               .arg(where, text)
                               .arg(needed)
                               .arg(header->sectionSize(i));
            }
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
                        static_cast<MainWindow *>(main)->TheClient().Dispatcher().ProcessServerData(
                            operators.toUtf8());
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
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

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
        for (int points : {0, 12}) {
            for (int i = 0; i < int(Openings().size()); ++i) {
                if (points)
                    QTest::addRow("%s, %d pt", Openings()[size_t(i)].name, points) << i << points;
                else
                    QTest::addRow("%s, default font", Openings()[size_t(i)].name) << i << points;
            }
        }
    }

    void everyTextIsWhole()
    {
        QFETCH(int, index);
        QFETCH(int, points);
        // The desktop's font is set before the client makes any window.
        m_font.emplace(points);
        modGlobals::CreateObjects();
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
                cut << CutTexts(window);
            }
        }
        if (stacks.isEmpty())
            cut << CutTexts(window);
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestTextsFit)
#include "test_textsfit.moc"
