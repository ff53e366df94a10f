// Every window shows its texts whole, at the desktop's default font and at a larger one (a desktop
// that sets a 12-point font): captions, check boxes, buttons, group titles and list headings fit the
// room their control gives them, inside the window and clear of the control beside them, and no
// toolbar hides buttons behind its overflow button; a toolbar's icons stand in one row whether
// their captions take one line or two, and a caption on two lines is read out on one. A list shows
// its rows' texts whole in their columns and reaches its last column, scrolling sideways where the
// columns are wider than the list; the main chats list keeps a chat's marks whole behind a long
// name. A label whose room is fixed shows a text too long for it shortened with "…", whole in its
// tooltip. A window is as large as its content needs where its screen has the room: nothing in it
// scrolls that a larger window would show whole, neither an area nor a list or a text box
// sideways; the main window and the chats list widen for their lists once, and a width the
// operator gives them stays. The main window, the chat window and the chats list are also opened
// on the small and the large screens an operator's desktop has.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <optional>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/desktopfont.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/records.h"
#include "support/scopedclock.h"
#include "support/screens.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "support/windowopenings.h"
#include "ui/common/listbox.h"
#include "ui/common/windowstacking.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/appshell.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainwindow.h"

namespace {

// The usual test screen, where windows without a parent open, and right of it the operator's two.
// Run on a desktop of its own (scripts/desktop), with a window manager's frames, the test takes the
// display's one screen for the usual and the large one, and leaves out what needs the small one:
// main() sets them so before the first test.
QRect kUsualScreen(0, 0, 1920, 1200);
QRect kLargeScreen(QPoint(kUsualScreen.right() + 1, 0), brelvo_test::kLargeScreen);
QRect kSmallScreen(QPoint(kLargeScreen.right() + 1, 0), brelvo_test::kSmallScreen);

// What is left between a caption's text and the control that follows it on its right.
constexpr int kGap = 3;

// Where the main window is when the first session's opening lists come: in the visitors view, in
// the board (the chats-only view), minimised, or in the visitors view that the operator chose in
// the board before they came.
enum class ListsAt { Visitors, Board, Minimised, VisitorsFromBoard };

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

// The areas of the window that scroll though the window could have been made larger on its screen:
// an area of controls either way; a list with rows, or a text box, sideways (how far down a list or
// a text goes is its content's; a list without rows has nothing to scroll to but its headings). The
// lists and text boxes go by the window's frame, which is what takes the room on the screen.
QStringList ScrolledWithRoomLeft(QWidget *window)
{
    QStringList scrolled;
    const QRect room = window->screen()->availableGeometry();
    const QList<QAbstractScrollArea *> areas = window->findChildren<QAbstractScrollArea *>();
    for (const QAbstractScrollArea *area : areas) {
        if (!area->isVisibleTo(window))
            continue;
        if (qobject_cast<const QScrollArea *>(area)) {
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
            continue;
        }
        const auto *list = qobject_cast<const QAbstractItemView *>(area);
        if (list && (!list->model() || list->model()->rowCount() == 0))
            continue;
        const QScrollBar *sideways = area->horizontalScrollBar();
        const int frame = window->frameGeometry().width();
        if (sideways->isVisibleTo(window) && sideways->maximum() > sideways->minimum() &&
            frame < room.width())
            scrolled << QStringLiteral(
                            "%1 scrolls sideways by %2 px in a window %3 px wide on a screen of %4")
                            .arg(NameOf(area))
                            .arg(sideways->maximum() - sideways->minimum())
                            .arg(frame)
                            .arg(room.width());
    }
    return scrolled;
}

// The faults of a toolbar's buttons with their captions under their icons: a button whose icon
// stands higher or lower than the others' (a button lower or shorter than its row), and a name read
// out with the line break of a caption on two lines.
QStringList ToolbarFaults(const QToolBar *bar)
{
    QStringList faults;
    const QString where = NameOf(bar);
    const QToolButton *first = nullptr;
    for (QAction *item : bar->actions()) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item));
        if (!button || !button->isVisibleTo(bar) || button->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            continue;
        const QString caption = QString(button->text()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button)) {
            if (read->text(QAccessible::Name).contains(QLatin1Char('\n')))
                faults << QStringLiteral("%1 button \"%2\": read out with a line break").arg(where, caption);
        }
        if (!first) {
            first = button;
            continue;
        }
        if (button->y() != first->y() || button->height() != first->height())
            faults << QStringLiteral("%1 button \"%2\" (top %3, %4 px high): its icon off the row of \"%5\" "
                                     "(top %6, %7 px high)")
                          .arg(where, caption)
                          .arg(button->y())
                          .arg(button->height())
                          .arg(QString(first->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                          .arg(first->y())
                          .arg(first->height());
    }
    return faults;
}

// The application's style, noting the texts the main chats list hands it for its Name cells and
// the room it draws each in.
class NameCellSpy : public QProxyStyle
{
public:
    struct Cell
    {
        QString text;
        int width = 0; // of the text in the cell's font
        int room = 0;
    };

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *cell = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (element == CE_ItemViewItem && cell && cell->index.column() == 0) {
            // The style draws the text inside the text's rectangle less a margin on either side.
            const int margin = pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
            m_cells[cell->index.row()] = {cell->text, QFontMetrics(cell->font).horizontalAdvance(cell->text),
                                          subElementRect(SE_ItemViewItemText, cell, widget).width() -
                                              2 * margin};
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // The Name cells as the list draws them now.
    QMap<int, Cell> Drawn(QWidget *list)
    {
        m_cells.clear();
        list->grab();
        return m_cells;
    }

private:
    mutable QMap<int, Cell> m_cells;
};

// A tooltip's text as it shows.
QString ShownTip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// Every text of the window that is cut: wider than its control, past the window's edge, or running
// into the control beside it; or shortened with "…" where the whole text is nowhere to be read.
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
            const QString whole = ShownTip(label->toolTip());
            if (text.endsWith(QChar(0x2026)) &&
                (whole.size() < text.size() || !whole.startsWith(text.chopped(1))))
                cut << QStringLiteral("%1 \"%2\": shortened, and its tooltip \"%3\" does not hold the whole")
                           .arg(where, text, whole);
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
            cut << ToolbarFaults(bar);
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

// Every fault of a window as it stands: its frame past its screen's edges (a window widened for its
// lists stays inside), and on every page of a window that shows one page at a time, the texts cut
// and what scrolls with room left.
QStringList Faults(QWidget *window)
{
    QStringList cut;
    const QRect frame = window->frameGeometry();
    if (!window->screen()->availableGeometry().contains(frame))
        cut << QStringLiteral("frame %1,%2 %3x%4 past the screen's edges")
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height());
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
    return cut;
}

// The operator records of count operators, the first available of them available, the rest away.
QString OperatorsList(int count, int available)
{
    QString operators = QStringLiteral("@CLIENTS:");
    for (int i = 0; i < count; ++i) {
        using namespace records::op;
        operators += (i ? QString(QChar(27)) : QString()) +
                     records::Record(Size, {{Connection, QString::number(10 + i)},
                                            {Name, QStringLiteral("Op%1").arg(i)},
                                            {Status, i < available ? "0" : "3"}});
    }
    return operators;
}

// The site record of a site of that key and name.
QString SiteRecord(const QString &key, const QString &name)
{
    using namespace records::site;
    return QStringLiteral("@SD:") +
           records::Record(Size, {{Key, key}, {Name, name}, {Domain, "shop.example"}});
}

// A visitor of site 1 as the full list "@CV" sends it. Its browser and system are short: the grid's
// column of them keeps its fixed width, where longer ones end in "…".
QString VisitorRecord(int i, const QString &host, const QString &page)
{
    using namespace records::visitor;
    return records::Record(Size, {{Connection, QStringLiteral("1:10.0.0.%1").arg(i)},
                                  {Number, QString::number(i)},
                                  {VisitNumber, QStringLiteral("2")},
                                  {Pages, QStringLiteral("3")},
                                  {Host, host},
                                  {Page, page},
                                  {PageTime, QStringLiteral("2026-12-14 09:58:12")},
                                  {Browser, QStringLiteral("Edge")},
                                  {System, QStringLiteral("iOS")},
                                  {Flags, QString(15, QLatin1Char('n'))},
                                  {Country, QStringLiteral("Ireland")},
                                  {SessionStarted, QStringLiteral("2026-12-14 09:41:03")}});
}

// The full visitor list of site 1: two visitors.
QString VisitorList()
{
    return QStringLiteral("@CV:") +
           QStringList{VisitorRecord(11, QStringLiteral("cable-11.isp.example"), QStringLiteral("/roses")),
                       VisitorRecord(12, QStringLiteral("dsl-12.net.example"), QStringLiteral("/checkout"))}
               .join(QChar(27));
}

// A chat one of the operators holds, Op1 monitoring it, and one that has waited 18 minutes 31
// seconds, whose "(Waiting)" tells it from the other.
QStringList ChatFrames()
{
    chatevents::Chat held;
    held.talkingTo = 10;
    held.monitoredBy = QStringLiteral("Op1");
    chatevents::Chat waiting;
    waiting.uid = QStringLiteral("UID-18");
    waiting.connection = 18;
    waiting.name = QStringLiteral("Quentin");
    waiting.seconds = 18 * 60 + 31;
    return {chatevents::cev(held), chatevents::cev(waiting)};
}

// The main window with its left column's captions at their widest (a dozen operators, ten of them
// available), sites whose names are long as shops' names go, the visitors of the first, the chats
// list with a chat one of the operators holds and one that has waited 18 minutes 31 seconds, and
// the status line of a session connected over TLS to a server of that build; the session's opening
// lists are in.
WindowOpening MainWindowOpening(const char *name, const QString &build)
{
    return {name, [build](QWidget *main) {
                auto &client = static_cast<MainWindow *>(main)->TheClient();
                auto &dispatcher = client.Dispatcher();
                dispatcher.ProcessServerData(OperatorsList(12, 10).toUtf8());
                dispatcher.ProcessServerData(SiteRecord("1", "Shop <One> & Garden Supplies").toUtf8());
                dispatcher.ProcessServerData(SiteRecord("2", "Brelvo Outdoor Equipment Store").toUtf8());
                dispatcher.ProcessServerData(VisitorList().toUtf8());
                for (const QString &chat : ChatFrames())
                    dispatcher.ProcessServerData(chat.toUtf8());
                modGlobals::Globals->ServerUseSSL = true;
                for (const QString &line : {QStringLiteral("@TLSHELLO"), QStringLiteral("@HELLO:0\t") + build,
                                            QStringLiteral("@CONNECTED")})
                    dispatcher.ProcessServerData(line.toUtf8());
                // Nothing more of the session: no server answers.
                client.SessionHandshake().StartupTimer.stop();
                client.SessionHandshake().TLSHelloTimer.stop();
                return main;
            }};
}

// A "@CHATS" record of a chat of site 1 on 14 December 2026: one an operator took, or, without
// one, a missed chat with the message the visitor left.
QString DayChatRecord(const QString &uid, const QString &name, const QString &op, const QString &message)
{
    using namespace records::chatrow;
    const bool taken = !op.isEmpty();
    return records::Record(Size, {{Host, "cable-11.isp.example"},
                                  {Location, "Dublin, Ireland"},
                                  {Visit, "2"},
                                  {Uid, uid},
                                  {Operator, op},
                                  {Department, "Sales"},
                                  {Started, "2026-12-14 09:15:00"},
                                  {Ended, "2026-12-14 09:30:12"},
                                  {VisitorName, name},
                                  {Waited, "42"},
                                  {Duration, taken ? "912" : ""},
                                  {Invited, "Y"},
                                  {Rating, taken ? "5" : ""},
                                  {Email, "visitor@mail.example"},
                                  {Message, message},
                                  {Skills, "Billing"}});
}

// The chats list window with the day's chats of a site listed, opened on the screen of the anchor
// as on an operator's desktop of that screen.
WindowOpening DayChatsOpening()
{
    return {"chats list, a day's chats", [](QWidget *anchor) {
                auto site = std::make_shared<clsSite>();
                site->SiteKey = QStringLiteral("1");
                site->SiteName = QStringLiteral("Shop");
                WindowChatsList *list = WindowChatsList::Instance([](const QString &) {});
                list->move(anchor->screen()->availableGeometry().topLeft() + QPoint(20, 20));
                list->SetForSite(site);
                list->SetForDate(Clock::Now());
                list->RequestData();
                list->DataReceived(
                    QStringLiteral("1:2026-12-14"),
                    QStringList{DayChatRecord(QStringLiteral("C-1"), QStringLiteral("Quentin"),
                                              QStringLiteral("Ann"), QString()),
                                DayChatRecord(QStringLiteral("C-2"), QStringLiteral("Bo"), QString(),
                                              QStringLiteral("Please call me back"))}
                        .join(QChar(27)));
                return list;
            }};
}

const std::vector<WindowOpening> &Openings()
{
    static const std::vector<WindowOpening> openings = [] {
        std::vector<WindowOpening> all = CommonWindowOpenings();
        all.insert(all.begin(), MainWindowOpening("main window", QStringLiteral("18.0.5")));
        all.insert(all.begin() + 1,
                   MainWindowOpening("main window, server of a long build",
                                     QStringLiteral("18.0.5 (build 2026.12.14.1530-release-candidate-7 for "
                                                    "hosted installations with the extended archive, "
                                                    "translation, ticketing and reporting modules, "
                                                    "licensed to Brelvo Outdoor Equipment Store)")));
        all.insert(all.begin() + 3, {"suggested responses", [](QWidget *anchor) {
                                         return &WindowSuggestedCanned::Open(anchor, nullptr);
                                     }});
        all.push_back(DayChatsOpening());
        return all;
    }();
    return openings;
}

// The opening of that name.
int OpeningIndex(const char *name)
{
    for (size_t i = 0; i < Openings().size(); ++i) {
        if (qstrcmp(Openings()[i].name, name) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT

    std::optional<DesktopFont> m_font;
    std::optional<ScopedClock> m_clock;
    std::unique_ptr<AppShell> m_shell;

    // The main window as the client first opens it on the screen, at the desktop's font of that
    // size; nullptr where it did not open. With a server, it logs in to it on its own; without,
    // it starts no session.
    // width: the content's stored width, 0 for the first start's; board: it opens in the board.
    MainWindow *OpenMainWindow(int points, const QRect &screen, const FakeServer *server = nullptr,
                               int width = 0, bool board = false)
    {
        // The desktop's font is set before the client makes any window.
        m_font.emplace(points);
        m_clock.emplace(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        modGlobals::CreateObjects();
        if (server)
            LogInToFakeServer(*server);
        if (width)
            modGlobals::Globals->WindowWidth = width;
        modGlobals::Globals->FocusOnChats = board;
        // Where the first start puts the main window, on that screen.
        modGlobals::Globals->WindowLeft = screen.left() + 200;
        modGlobals::Globals->WindowTop = screen.top() + 200;
        m_shell = std::make_unique<AppShell>();
        m_shell->OpenMainWindow();
        MainWindow *main = m_shell->Window();
        if (!main || server)
            return main;
        main->TheClient().Session().StartTimer.stop();
        main->TheClient().SetCommandSink([](const QString &) {});
        return main;
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        for (const QRect &screen : {kUsualScreen, kLargeScreen, kSmallScreen}) {
            const QScreen *at = QGuiApplication::screenAt(screen.center());
            QVERIFY(screen.isNull() || (at && at->geometry() == screen));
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
        m_clock.reset();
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
            // The main window as it first opens on either screen: the small one sizes it down; the
            // chat window opened on the small one; and the chats list with its columns on either.
            for (const char *name : {"main window", "chat window", "chats list, a day's chats"}) {
                for (const auto &[screenName, screen] :
                     {std::pair{"small", kSmallScreen}, {"large", kLargeScreen}}) {
                    if (qstrcmp(name, "chat window") == 0 && screen == kLargeScreen)
                        continue;
                    QTest::addRow("%s, %s screen, %s", name, screenName, font.constData())
                        << OpeningIndex(name) << points << screen;
                }
            }
        }
    }

    void everyTextIsWhole()
    {
        QFETCH(int, index);
        QFETCH(int, points);
        QFETCH(QRect, screen);
        if (screen.isNull())
            QSKIP("No such screen on this desktop");
        MainWindow *main = OpenMainWindow(points, screen);
        QVERIFY(main);
        // He works in the main window: what the client opens by itself opens behind it, not
        // minimised as with none of its windows in use.
        QTRY_COMPARE(QApplication::activeWindow(), main);
        QPointer<QWidget> window = Openings()[size_t(index)].open(main);
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        if (window != main && screen != kUsualScreen) {
            // Opened on that screen, where it is kept as it opens.
            window->hide();
            window->move(screen.topLeft() + QPoint(20, 20));
            window->show();
            QTRY_VERIFY(window->isVisible());
        }
        QApplication::processEvents();
        QCOMPARE(window->screen()->geometry(), screen);
        // A window manager frames the window after it shows: the window is fitted by that frame, and
        // widened for its lists once it is on the screen.
        QStringList cut;
        QTRY_VERIFY2((cut = Faults(window)).isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The main window logged in to a server that runs the opening as servers do: the sites and
    // their visitors, then, once the events have started, the operators and the chats. Its texts
    // fit as above, and the window has made room for its lists where its screen has it.
    void loggedInWindowFits_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<int>("points");
        for (const auto &[name, screen] : {std::pair{"small", kSmallScreen}, {"large", kLargeScreen}}) {
            for (int points : {0, 12})
                QTest::addRow("%s screen, %d pt", name, points) << screen << points;
        }
    }

    void loggedInWindowFits()
    {
        QFETCH(QRect, screen);
        if (screen.isNull())
            QSKIP("No such screen on this desktop");
        QFETCH(int, points);
        FakeServer server;
        QVERIFY(server.ListenPlain());
        // A build long enough that the status needs more than its 281 pixels at 12 points.
        FakeScript script = FakeScript::FullLogin({QStringLiteral("1"), QStringLiteral("2")},
                                                  QStringLiteral("18.0.5 (build 2026.12.14.1530)"));
        script.Expect(QStringLiteral("@GETSD:2"))
            .Send({SiteRecord("1", "Shop <One> & Garden Supplies"),
                   SiteRecord("2", "Brelvo Outdoor Equipment Store"), VisitorList()})
            .Expect(QStringLiteral("@STARTEVENTS"))
            .Send(QStringList{OperatorsList(12, 10)} << ChatFrames());
        server.SetScript(script);
        MainWindow *main = OpenMainWindow(points, screen, &server);
        QVERIFY(main);
        QTRY_COMPARE_WITH_TIMEOUT(main->ListChats()->model()->rowCount(), 2, kStuckMs);
        QTRY_COMPARE(main->Operators().List()->model()->rowCount(), 12);
        QApplication::processEvents();
        QCOMPARE(main->screen()->geometry(), screen);
        QStringList cut;
        QTRY_VERIFY2((cut = Faults(main)).isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The main chats list's Name column shows a first name of usual length whole with its marks,
    // the visitor typing and the chat waiting, which tells it from a taken one; a longer name is
    // shortened before its marks, which stay whole. A taken chat's name has no marks and ends in
    // "…" where it is too long.
    void chatsMarksShowWhole_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("taken"); // by another operator
        QTest::addColumn<QString>("marks");
        QTest::addColumn<bool>("whole");
        const QString longName = QStringLiteral("Christopher Alexander Montgomery-Whitfield");
        for (int points : {0, 12}) {
            const auto row = [points](const char *name) -> QTestData & {
                return QTest::addRow("%s, %d pt", name, points) << points;
            };
            row("a usual name, waiting") << "Quentin" << false << false << " (Waiting)" << true;
            row("a usual name, typing and waiting")
                << "Quentin" << true << false << " (Typing) (Waiting)" << true;
            row("the longest name with room")
                << "Alexandra" << true << false << " (Typing) (Waiting)" << true;
            row("a long name, waiting") << longName << false << false << " (Waiting)" << false;
            row("a long name, typing and waiting")
                << longName << true << false << " (Typing) (Waiting)" << false;
            row("a long name, taken") << longName << false << true << "" << false;
        }
        // Where the room follows that name, not the column's width at design: a letter more is cut.
        QTest::newRow("a letter past the longest name with room, 12 pt")
            << 12 << "Alexandras" << true << false << " (Typing) (Waiting)" << false;
    }

    void chatsMarksShowWhole()
    {
        QFETCH(int, points);
        QFETCH(QString, name);
        QFETCH(bool, typing);
        QFETCH(bool, taken);
        QFETCH(QString, marks);
        QFETCH(bool, whole);
        MainWindow *main = OpenMainWindow(points, kLargeScreen);
        QVERIFY(main);
        chatevents::Chat chat;
        chat.name = name;
        chat.talkingTo = taken ? 9 : 0;
        auto &dispatcher = main->TheClient().Dispatcher();
        dispatcher.ProcessServerData(chatevents::cev(chat).toUtf8());
        if (typing)
            dispatcher.ProcessServerData(QStringLiteral("@1:%1").arg(chat.connection).toUtf8());
        ListBox *list = main->ListChats();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->model()->index(0, 0).data().toString(), name + marks);
        NameCellSpy spy;
        list->setStyle(&spy);
        const NameCellSpy::Cell cell = spy.Drawn(list).value(0);
        list->setStyle(nullptr);
        const QString text = cell.text;
        if (whole) {
            QCOMPARE(text, name + marks);
            QVERIFY2(cell.width <= cell.room,
                     qPrintable(QStringLiteral("%1 px in %2").arg(cell.width).arg(cell.room)));
        } else if (marks.isEmpty()) {
            // Shortened by the style as every cell is.
            QCOMPARE(text, name);
            QVERIFY(cell.width > cell.room);
        } else {
            QVERIFY2(text.endsWith(QChar(0x2026) + marks) &&
                         name.startsWith(text.section(QChar(0x2026), 0, 0)) && text.size() > marks.size() + 1,
                     qPrintable(text));
            QVERIFY2(
                cell.width <= cell.room,
                qPrintable(QStringLiteral("\"%1\": %2 px in %3").arg(text).arg(cell.width).arg(cell.room)));
        }
    }

    // The main window takes the width its lists need once a start, at the first session's opening
    // lists: wider than they need it stays as it is, and a width the operator gives it later stays
    // through a lost connection and the login after it. A window that shows the board or is
    // minimised when the lists come has no lists to make room for then: it widens when the visitors
    // view shows or the window is restored, and a width given after that stays as well.
    void widenedOnceAStart_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("stored");   // the content's width at the start
        QTest::addColumn<int>("narrowTo"); // the window's width the operator sets; 0: none
        QTest::addColumn<int>("at");       // where the window is when the first lists come
        for (int points : {0, 12}) {
            QTest::addRow("narrower than its lists, %d pt", points)
                << kLargeScreen << points << 900 << 0 << int(ListsAt::Visitors);
            QTest::addRow("wider than its lists, %d pt", points)
                << kUsualScreen << points << 1800 << 0 << int(ListsAt::Visitors);
            QTest::addRow("narrowed to 800, %d pt", points)
                << kLargeScreen << points << 900 << 800 << int(ListsAt::Visitors);
        }
        QTest::newRow("board shown, narrowed to 800 after")
            << kLargeScreen << 0 << 900 << 800 << int(ListsAt::Board);
        QTest::newRow("window minimised, narrowed to 800 after")
            << kLargeScreen << 0 << 900 << 800 << int(ListsAt::Minimised);
        QTest::newRow("visitors view chosen in the board before the lists")
            << kLargeScreen << 0 << 900 << 0 << int(ListsAt::VisitorsFromBoard);
    }

    void widenedOnceAStart()
    {
        QFETCH(QRect, screen);
        if (screen.isNull())
            QSKIP("No such screen on this desktop");
        QFETCH(int, points);
        QFETCH(int, stored);
        QFETCH(int, narrowTo);
        QFETCH(int, at);
        if (stored + 100 > screen.width())
            QSKIP("The screen is too narrow for the stored width");
        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin({QStringLiteral("1")});
        script.Expect(QStringLiteral("@GETSD:1"))
            .Send({SiteRecord("1", "Shop <One> & Garden Supplies"), VisitorList()})
            .Expect(QStringLiteral("@STARTEVENTS"))
            .Send(QStringList{OperatorsList(12, 10)} << ChatFrames());
        server.SetScript(script);
        const auto where = ListsAt(at);
        MainWindow *main = OpenMainWindow(points, screen, &server, stored,
                                          where == ListsAt::Board || where == ListsAt::VisitorsFromBoard);
        QVERIFY(main);
        if (where == ListsAt::Minimised || where == ListsAt::VisitorsFromBoard) {
            // The operator acts once the window shows, before the client connects.
            ServerSession &session = main->TheClient().Session();
            session.StartTimer.stop();
            QVERIFY(QTest::qWaitForWindowExposed(main));
            if (where == ListsAt::Minimised) {
                main->showMinimized();
                // Off the screen once a window manager took it (the offscreen platform has none).
                const bool managed = QGuiApplication::platformName() == QLatin1String("xcb");
                QTRY_VERIFY(main->isMinimized() && !(managed && main->windowHandle()->isExposed()));
            } else
                main->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
            session.EnableStartTimer(0);
        }
        const int atStart = main->width();
        ListBox *grid = main->VisitorGrid().List();
        // The operators come after the opening lists, with the chats (listed on the board there).
        QTRY_COMPARE_WITH_TIMEOUT(main->Operators().List()->model()->rowCount(), 12, kStuckMs);
        if (where != ListsAt::Board)
            QTRY_COMPARE(main->ListChats()->model()->rowCount(), 2);
        QApplication::processEvents();
        if (where == ListsAt::Board || where == ListsAt::Minimised) {
            QCOMPARE(main->width(), atStart);
            if (where == ListsAt::Board)
                main->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
            else
                main->showNormal();
            QVERIFY(!modGlobals::Globals->FocusOnChats && !main->isMinimized());
            QTRY_VERIFY(grid->isVisible() && grid->model()->rowCount() > 0);
        }
        // As wide as the lists need, or as the screen has room for.
        const auto roomForLists = [&] {
            return (grid->horizontalScrollBar()->maximum() == 0 &&
                    main->ListChats()->horizontalScrollBar()->maximum() == 0) ||
                   main->frameGeometry().width() == main->screen()->availableGeometry().width();
        };
        if (stored < 1000)
            QTRY_VERIFY2(roomForLists(), qPrintable(QStringLiteral("%1 px wide").arg(main->width())));
        else
            QCOMPARE(main->Content()->width(), stored);
        // The operator goes on with the grid, which took the keys as the lists came.
        if (where == ListsAt::Visitors) {
            QCOMPARE(grid->currentIndex().row(), 0);
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
            QCOMPARE(grid->currentIndex().row(), 1);
        }
        if (narrowTo) {
            main->resize(narrowTo, main->height());
            QTRY_COMPARE(main->width(), narrowTo);
        }
        const int chosen = main->width();

        server.CloseAll();
        QTRY_VERIFY_WITH_TIMEOUT(server.ConnectionCount() == 2 &&
                                     server.ConnectionAt(1).received.contains(QStringLiteral("@STARTEVENTS")),
                                 kStuckMs);
        QTRY_COMPARE(main->ListChats()->model()->rowCount(), 2);
        QApplication::processEvents();
        QCOMPARE(main->width(), chosen);
    }

    // The chats list widens for its columns once, when it first lists a day's chats, whether the
    // operator asked for them or a reply came for a closed list: a width the operator gives it then
    // stays for the days he goes on to.
    void chatsListWidensOnce_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::newRow("asked for") << true;
        QTest::newRow("a reply for a closed list") << false;
    }

    void chatsListWidensOnce()
    {
        QFETCH(bool, asked);
        MainWindow *main = OpenMainWindow(0, kLargeScreen);
        QVERIFY(main);
        const QString day =
            DayChatRecord(QStringLiteral("C-1"), QStringLiteral("Quentin"), QStringLiteral("Ann"), {});
        QPointer<WindowChatsList> list;
        if (asked) {
            list = qobject_cast<WindowChatsList *>(
                Openings()[size_t(OpeningIndex("chats list, a day's chats"))].open(main));
        } else {
            main->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), main);
            list = WindowChatsList::Instance([](const QString &) {});
            list->move(kLargeScreen.topLeft() + QPoint(20, 20));
            list->ChatsListReceived(QStringLiteral("1:2026-12-14"), day);
        }
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->screen()->geometry(), kLargeScreen);
        QTRY_COMPARE(list->frameGeometry().width(), kLargeScreen.width());
        // What the operator types goes on into the search box: where the window opened with it when
        // he asked for it; a reply that opened it by itself left his keys where they were, and he
        // turns to it himself.
        if (!asked) {
            QTest::qWait(modGlobals::kKeyboardKeptMs);
            QCOMPARE(QApplication::activeWindow(), main);
            list->activateWindow();
        }
        QTRY_COMPARE(QApplication::activeWindow(), list);
        QTest::keyClicks(static_cast<QWidget *>(nullptr), QStringLiteral("Bo"));
        QCOMPARE(list->txtSearch()->text(), QStringLiteral("Bo"));

        list->resize(900, list->height());
        QTRY_COMPARE(list->width(), 900);
        const int chosen = list->width();
        list->ToolbarChatsList_Action(QStringLiteral("miPrev"));
        list->DataReceived(
            QStringLiteral("1:2026-12-13"),
            DayChatRecord(QStringLiteral("C-0"), QStringLiteral("Ida"), QStringLiteral("Ann"), {}));
        QCOMPARE(list->Rows()->rowCount(), 1);
        QApplication::processEvents();
        QCOMPARE(list->width(), chosen);
    }

    // The connection status shows whole where the top bar has the room for it before the message
    // line, at 12 points on the small screen too; a server's build too long for that ends in "…",
    // the whole status in the tooltip.
    void connectionStatusShowsWhole_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("whole");
        const QString longBuild =
            QStringLiteral("18.0.5 (build 2026.12.14.1530-release-candidate-7 for hosted "
                           "installations with the extended archive, ticketing and reporting modules)");
        for (const auto &[name, screen] : {std::pair{"small", kSmallScreen}, {"large", kLargeScreen}}) {
            for (int points : {0, 12}) {
                QTest::addRow("%s screen, %d pt", name, points) << screen << points << "18.0.5" << true;
                QTest::addRow("%s screen, %d pt, long build", name, points)
                    << screen << points << longBuild << false;
            }
        }
    }

    void connectionStatusShowsWhole()
    {
        QFETCH(QRect, screen);
        if (screen.isNull())
            QSKIP("No such screen on this desktop");
        QFETCH(int, points);
        QFETCH(QString, build);
        QFETCH(bool, whole);
        MainWindow *main = OpenMainWindow(points, screen);
        QVERIFY(main);
        auto &dispatcher = main->TheClient().Dispatcher();
        modGlobals::Globals->ServerUseSSL = true;
        for (const QString &line : {QStringLiteral("@TLSHELLO"), QStringLiteral("@HELLO:0\t") + build,
                                    QStringLiteral("@CONNECTED")})
            dispatcher.ProcessServerData(line.toUtf8());
        main->TheClient().SessionHandshake().StartupTimer.stop();
        main->TheClient().SessionHandshake().TLSHelloTimer.stop();
        QApplication::processEvents();
        const QString status = QStringLiteral("Connected To Brelvo ") + build + QStringLiteral(" (Secure)");
        const QLabel *label = main->lblStatus();
        if (whole) {
            QCOMPARE(label->text(), status);
            QVERIFY(label->toolTip().isEmpty());
        } else {
            QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
            QCOMPARE(ShownTip(label->toolTip()), status);
        }
        QVERIFY(CutTexts(main).filter(QStringLiteral("lblStatus")).isEmpty());
    }

    // The left column of the main window on the small screen at 12 points: where the operators
    // list has more operators than its share of the column shows, the sites list gives it the
    // height its own rows leave unused, and half the column where both lists are full.
    void operatorsListHasItsShare_data()
    {
        QTest::addColumn<int>("operators");
        QTest::addColumn<int>("sites");
        QTest::addColumn<int>("operatorRows"); // at least shown
        QTest::addColumn<int>("siteRows");     // at least shown
        // Four rows are the operators list's own share on that screen.
        QTest::newRow("four operators, a dozen sites") << 4 << 12 << 4 << 10;
        QTest::newRow("five operators, a dozen sites") << 5 << 12 << 5 << 10;
        QTest::newRow("a dozen operators, two sites") << 12 << 2 << 12 << 2;
        QTest::newRow("a dozen operators, no sites") << 12 << 0 << 12 << 0;
        QTest::newRow("a dozen operators, a dozen sites") << 12 << 12 << 7 << 7;
        QTest::newRow("two operators, a dozen sites") << 2 << 12 << 2 << 10;
    }

    void operatorsListHasItsShare()
    {
        QFETCH(int, operators);
        QFETCH(int, sites);
        QFETCH(int, operatorRows);
        QFETCH(int, siteRows);
        if (kSmallScreen.isNull())
            QSKIP("No small screen on this desktop");
        MainWindow *main = OpenMainWindow(12, kSmallScreen);
        QVERIFY(main);
        auto &dispatcher = main->TheClient().Dispatcher();
        dispatcher.ProcessServerData(OperatorsList(operators, operators).toUtf8());
        for (int i = 1; i <= sites; ++i)
            dispatcher.ProcessServerData(
                SiteRecord(QString::number(i), QStringLiteral("Site %1").arg(i)).toUtf8());
        QApplication::processEvents();
        // The rows a list shows whole.
        const auto shown = [](const QTreeView *list) {
            const int rows = list->model()->rowCount();
            return rows ? std::min(rows, list->viewport()->height() / list->sizeHintForRow(0)) : 0;
        };
        const int operatorsShown = shown(main->Operators().List());
        const int sitesShown = shown(main->Sites().List());
        QVERIFY2(operatorsShown >= operatorRows && sitesShown >= siteRows,
                 qPrintable(QStringLiteral("%1 operators and %2 sites shown; content %3 high")
                                .arg(operatorsShown)
                                .arg(sitesShown)
                                .arg(main->Content()->height())));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    const bool desktop = qgetenv("QT_QPA_PLATFORM") == "xcb";
    if (!desktop && !brelvo_test::UseScreens(
                        scratch, {{"usual", kUsualScreen}, {"large", kLargeScreen}, {"small", kSmallScreen}}))
        return 1;
    QApplication app(argc, argv);
    if (desktop) {
        kUsualScreen = kLargeScreen = QGuiApplication::primaryScreen()->geometry();
        kSmallScreen = QRect();
    }
    TestTextsFit tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_textsfit.moc"
