#include "ui/chats/chatslistpanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWebEnginePage>
#include <algorithm>
#include <limits>
#include <optional>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "core/numbers.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "session/chatevents.h"
#include "ui/chat/chatwindow.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"

namespace {

// The marks after a chat's name in its Name cell (" (Typing) (Waiting)"); "" for none.
constexpr int kNameMarksRole = Qt::UserRole + 16;

class ChatsListPainter : public QStyledItemDelegate
{
public:
    ChatsListPainter(ChatsListPanel &chats, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_chats(chats)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->fillRect(option.rect, m_chats.ListChats_CellBackgroundPaint(index.row(), index.column()));
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        cell.state &= ~QStyle::State_Selected;
        cell.backgroundBrush = Qt::NoBrush;
        cell.palette.setColor(QPalette::Text, m_chats.ListChats_CellTextPaint(index.row(), index.column()));
        const QWidget *view = option.widget;
        const QStyle *style = view ? view->style() : QApplication::style();
        KeepMarks(cell, index.data(kNameMarksRole).toString(), style);
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    }

private:
    // A name too long for its cell is shortened before its marks, not at the end of the text: the
    // marks tell a waiting chat from a taken one.
    static void KeepMarks(QStyleOptionViewItem &cell, const QString &marks, const QStyle *style)
    {
        if (marks.isEmpty() || !cell.text.endsWith(marks))
            return;
        // The style draws the text inside the text's rectangle less a margin on either side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
        const int room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget).width() - 2 * margin;
        const QFontMetrics &metrics = cell.fontMetrics;
        if (metrics.horizontalAdvance(cell.text) <= room)
            return;
        const QString name = cell.text.chopped(marks.size());
        for (int left = room - metrics.horizontalAdvance(marks); left > 0; --left) {
            const QString shown = metrics.elidedText(name, Qt::ElideRight, left) + marks;
            if (metrics.horizontalAdvance(shown) <= room) {
                cell.text = shown;
                return;
            }
        }
    }

private:
    ChatsListPanel &m_chats;
};

// A cell of ListChats whose text follows its chat: the name with its marks, the waiting time, and
// for a waiting chat the last operator. The waiting-times tick then only repaints what is on
// screen, however many chats wait; what the rebuild stored stands for a chat that has gone, and
// for a taken chat's operator and cell tag. A cell tag set on the cell wins over the live count.
class LiveChatCell : public QStandardItem
{
public:
    enum class Kind { Name, WaitedFor, Operator };

    // shownAtMs: the panel's last reading of the clock, from which every cell counts.
    LiveChatCell(const std::shared_ptr<clsChattingVisitor> &chat, Kind kind,
                 std::shared_ptr<const qint64> shownAtMs)
        : m_chat(chat)
        , m_kind(kind)
        , m_shownAtMs(std::move(shownAtMs))
    {
        setEditable(false);
    }

    QVariant data(int role) const override
    {
        const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
        const bool tag = role == ChatsListPanel::CellTagRole && m_kind == Kind::WaitedFor;
        if (role == kNameMarksRole && m_kind == Kind::Name) {
            const auto live = m_chat.lock();
            return live ? QVariant(live->ListMarks()) : QVariant();
        }
        if (!text && !tag)
            return QStandardItem::data(role);
        const auto live = m_chat.lock();
        if (!live)
            return QStandardItem::data(role);
        if (m_kind == Kind::Name)
            return text ? QVariant(live->ListName()) : QStandardItem::data(role);
        // A taken chat's wait is read as well: one that waits for him counts on, and the wait of
        // one he has answered stops there, not at what the last rebuild stored. Its other cells
        // show what the rebuild stored.
        if (live->TalkingToConnection != 0 && !(m_kind == Kind::WaitedFor && text))
            return QStandardItem::data(role);
        if (tag) {
            const QVariant stored = QStandardItem::data(role);
            return stored.isValid() ? stored
                                    : QVariant(QString::number(live->WaitedForSecondsAt(*m_shownAtMs)));
        }
        return m_kind == Kind::WaitedFor
                   ? live->WaitedForAt(*m_shownAtMs)
                   : DisplayText::Cut(live->TalkingToOperatorName(), DisplayText::kCellCharacters);
    }

private:
    std::weak_ptr<clsChattingVisitor> m_chat;
    Kind m_kind;
    std::shared_ptr<const qint64> m_shownAtMs;
};

} // namespace

// What a row of ListChats was made from. The live cells read the name, the waiting time and the
// last operator from the chat when painted; the other cells, and those of a chat that does not
// wait, hold what the rebuild that wrote the row stored, which this keeps to compare.
struct ChatsListRow
{
    std::weak_ptr<clsChattingVisitor> chat;
    const clsChattingVisitor *raw = nullptr; // the chat's address while chat has not expired
    QStandardItem *first = nullptr;          // the row's first cell, to notice rows changed elsewhere
    QString chatUID, domain, language, department, monitoredBy, wantsSkills, operatorName;
    bool translating = false;
    // Waits for this operator (clsChattingVisitor::WaitsFor).
    bool waitsForMe = false;
    qint64 talkingTo = 0;
    qint64 waitedSeconds = 0;
};

namespace {

// The cells of a row of ListChats: name, site, waited for, operator, language, translating,
// department, monitored by, skills.
constexpr int kChatColumns = 9;
// How many rows a rebuild removes one by one; more are removed together with the rows after them.
constexpr int kRowsRemovedOneByOne = 32;
constexpr qint64 kNoticeSeconds = 30;

// When a waiting chat reaches its 30-second notice; a wait that does not count up reaches it only
// after a change, which has it queued again.
std::optional<qint64> noticeDueAt(const clsChattingVisitor &chat, qint64 nowMs)
{
    if (chat.WaitedForSecondsAt(nowMs) >= kNoticeSeconds)
        return nowMs;
    if (chat.WaitCountsUp())
        return chat.ConnectedMs() + kNoticeSeconds * 1000;
    return std::nullopt;
}

// Equal texts; a text the row still shares with its chat is equal without reading its letters,
// which for a list of many chats would each be a trip to memory.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Texts from the server are shown cut; the chats model keeps them whole.
QString cut(const QString &text)
{
    return DisplayText::Cut(text, DisplayText::kCellCharacters);
}

} // namespace

ChatsListPanel::ChatsListPanel(Neighbours neighbours, ChatAlertsPanel &alerts)
    : QObject(neighbours.window)
    , m_n(std::move(neighbours))
    , m_alerts(alerts)
{
    m_n.list->setItemDelegate(new ChatsListPainter(*this, m_n.list));
    QPalette palette = m_n.list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x33, 0x33, 0x33));
    m_n.list->setPalette(palette);
    connect(m_n.waitingTimer, &QTimer::timeout, this, &ChatsListPanel::WaitingTimer_Action);
    m_n.board->SetCancelLoad([this](const QString &url) { return HTMLChatsList_CancelLoad(url); });
    m_n.list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_n.list, &QWidget::customContextMenuRequested, this, &ChatsListPanel::OpenListMenu);
    connect(m_n.list, &QAbstractItemView::doubleClicked, this, [this] { ListChats_DoubleClick(); });
    // A page the view gave up on, or whose renderer went, holds none of the boxes handed on. Heard
    // from the view's making on: its first page may be given up, or its renderer end, before the
    // board takes its first change. Where no page can be shown there is none to lose: the renderers
    // of the board's tries, which end as they start, leave the boxes noted as they are.
    m_n.board->WhenMade([this](HtmlView &view) {
        connect(&view, &HtmlView::PageLoaded, this, [this, &view](bool ok) { BoardLoaded(view, ok); });
        connect(view.page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
            if (!m_boardWithoutPages)
                m_boardFollows = false;
        });
    });
    m_boardRetry = new QTimer(this);
    m_boardRetry->setSingleShot(true);
    connect(m_boardRetry, &QTimer::timeout, this, &ChatsListPanel::TryBoardPageAgain);
}

ChatsListPanel::~ChatsListPanel() = default;

// ---------------------------------------------------------------- chats list and board

void ChatsListPanel::UpdateChatsList()
{
    if (!modGlobals::Globals->FocusOnChats) {
        // The board's page misses the changes the list takes.
        m_boardFollows = false;
        RebuildList();
        return;
    }
    // The rows of the list miss the changes the board takes: the list walks them when next shown.
    m_rowsFollow = false;
    if (!WriteChangedBoxes(modGlobals::ChattingVisitors->TakeChanged()))
        RebuildBoard();
}

void ChatsListPanel::VisitorsListed(const clsVisitor *visitor)
{
    // Only the board shows where a visitor is, and only boxes made before their visitor was listed
    // lack it: a visitor of none of them costs one lookup.
    if (!modGlobals::Globals->FocusOnChats || m_unplacedCount == 0)
        return;
    if (visitor) {
        QString address = visitor->IPAddress.toLower();
        if (!m_unplaced.contains(address))
            return;
        m_addressesListed.push_back(std::move(address));
    } else {
        m_wholeListListed = true;
    }
    UpdateChatsList();
}

bool ChatsListPanel::RowChanged(ChatsListRow &image, const clsChattingVisitor &c, bool made, qint64 nowMs)
{
    // A chat that does not wait shows the waiting time and the operator of this rebuild.
    const bool live = c.TalkingToConnection == 0;
    const qint64 seconds = live ? 0 : c.WaitedForSecondsAt(nowMs);
    const QString operatorName = live ? QString() : c.TalkingToOperatorName();
    const bool waitsForMe = c.WaitsFor(modGlobals::Globals->MyConnection);
    if (!made && image.talkingTo == c.TalkingToConnection && image.translating == c.Translating &&
        image.waitsForMe == waitsForMe && image.waitedSeconds == seconds &&
        sameText(image.chatUID, c.ChatSession.ChatUID) && sameText(image.domain, c.Domain) &&
        sameText(image.language, c.Language) && sameText(image.department, c.Department) &&
        sameText(image.monitoredBy, c.MonitoredBy) && sameText(image.wantsSkills, c.WantsSkills) &&
        sameText(image.operatorName, operatorName))
        return false;
    image.talkingTo = c.TalkingToConnection;
    image.translating = c.Translating;
    image.waitsForMe = waitsForMe;
    image.waitedSeconds = seconds;
    image.chatUID = c.ChatSession.ChatUID;
    image.domain = c.Domain;
    image.language = c.Language;
    image.department = c.Department;
    image.monitoredBy = c.MonitoredBy;
    image.wantsSkills = c.WantsSkills;
    image.operatorName = operatorName;
    return true;
}

void ChatsListPanel::FillRow(const QList<QStandardItem *> &cells, const clsChattingVisitor &c,
                             const ChatsListRow &image, qint64 nowMs)
{
    static const QIcon chatting(QStringLiteral(":/lists/chatting.png"));
    static const QIcon waiting(QStringLiteral(":/lists/bluedelay.png"));
    // A chat waiting for the operator in the chat window: the chat window's mark, and bold.
    static const QIcon waitsForMe(QStringLiteral(":/lists/chat-user_symbol_blue.png"));
    cells[0]->setText(c.ListName());
    cells[0]->setData(image.chatUID, RowTagRole);
    cells[0]->setIcon(image.waitsForMe ? waitsForMe : image.talkingTo > 0 ? chatting : waiting);
    QFont font = cells[0]->font();
    if (font.bold() != image.waitsForMe) {
        font.setBold(image.waitsForMe);
        cells[0]->setFont(font);
    }
    cells[1]->setText(cut(image.domain));
    cells[2]->setText(c.WaitedForAt(nowMs));
    cells[2]->setData(image.talkingTo == 0 ? QVariant() : QVariant(QString::number(image.waitedSeconds)),
                      CellTagRole);
    cells[3]->setText(cut(c.TalkingToOperatorName()));
    cells[4]->setText(cut(image.language));
    cells[5]->setText(image.translating ? QStringLiteral("Yes") : QString());
    cells[6]->setText(cut(image.department));
    cells[7]->setText(cut(image.monitoredBy));
    cells[8]->setText(cut(image.wantsSkills));
}

void ChatsListPanel::RebuildList()
{
    auto &globals = *modGlobals::Globals;
    ListBox &list = *m_n.list;
    auto *model = qobject_cast<QStandardItemModel *>(list.model());
    // The selection follows the chat, not the row: a chat arriving or going above it must not
    // make Take or Close act on another one.
    const int selectedRow = list.ListIndex();
    const QString selectedChat = selectedRow >= 0 ? list.RowTag(selectedRow) : QString();
    QItemSelectionModel *selection = list.selectionModel();
    const QSignalBlocker quiet(selection);

    // One reading of the clock for every row written, and for the live cells until the next tick.
    const qint64 nowMs = Clock::Now().toMSecsSinceEpoch();
    *m_shownAtMs = nowMs;
    auto &chatsModel = *modGlobals::ChattingVisitors;
    const std::vector<const clsChattingVisitor *> changed = chatsModel.TakeChanged();
    if (model != m_watched) {
        // Rows that anyone else adds, removes or moves part them from the chats: the next rebuild
        // walks every row.
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = model;
        m_rowsFollow = false;
        const auto moved = [this] {
            if (!m_writingRows)
                m_rowsFollow = false;
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, moved);
        connect(model, &QAbstractItemModel::rowsRemoved, this, moved);
        connect(model, &QAbstractItemModel::rowsMoved, this, moved);
        connect(model, &QAbstractItemModel::modelReset, this, moved);
        connect(model, &QAbstractItemModel::layoutChanged, this, moved);
    }
    std::vector<std::shared_ptr<clsChattingVisitor>> written;
    bool walked = false;
    {
        const QScopedValueRollback writing(m_writingRows, true);
        walked = !WriteChangedRows(changed, nowMs, written);
        if (walked)
            WriteAllRows(nowMs);
    }
    m_rowsFollow = true;
    m_seenShape = chatsModel.Shape();
    m_seenChats = chatsModel.ListCount();
    const bool aChatWaits = m_waitingRows > 0 || ATakenWaitTicks(false);

    // The selected chat's row stays selected as rows come and go around it; a row made again for
    // it is selected again.
    if (!selectedChat.isEmpty()) {
        const int now = list.ListIndex();
        if (now < 0 || list.RowTag(now).compare(selectedChat, Qt::CaseInsensitive) != 0) {
            selection->clearSelection();
            for (int k = 0; k < model->rowCount(); ++k) {
                if (m_rows[size_t(k)].chatUID.compare(selectedChat, Qt::CaseInsensitive) == 0) {
                    selection->select(model->index(k, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    break;
                }
            }
        }
    }

    // The chats may have changed in ways no row shows (a wait started again, a monitor ended): the
    // chats that told of a change are queued again (an entry that no longer holds is dropped or
    // queued anew when it falls due), and after a walk the next tick works out every one's
    // 30-second notice again.
    if (walked) {
        m_noticesStale = true;
    } else if (!m_noticesStale) {
        for (const auto &chat : written) {
            if (!Waits(*chat, false) || chat->Notified30)
                continue;
            if (const auto at = noticeDueAt(*chat, nowMs))
                m_notices.push(NoticeDue{*at, chat});
        }
    }
    // Started only when off: restarting it on every change would starve its tick.
    if (aChatWaits && !m_n.waitingTimer->isActive())
        m_n.waitingTimer->start();

    const bool hasRows = model->rowCount() > 0;
    if (hasRows && !globals.ChatListVisible) {
        globals.ChatListVisible = true;
        list.show();
        m_n.separator->show();
        m_n.sizeWindow();
    } else if (!hasRows && globals.ChatListVisible) {
        globals.ChatListVisible = false;
        list.hide();
        m_n.separator->hide();
        m_n.waitingTimer->stop();
        m_n.sizeWindow();
    }
    m_alerts.UpdateBadge();
    // No selection signal fires for a rebuild, yet the selected chat may have changed its state
    // (another operator took it) or gone.
    if (!selectedChat.isEmpty())
        m_n.enableMenus();
}

bool ChatsListPanel::WriteChangedRows(const std::vector<const clsChattingVisitor *> &changed, qint64 nowMs,
                                      std::vector<std::shared_ptr<clsChattingVisitor>> &written)
{
    auto *model = qobject_cast<QStandardItemModel *>(m_n.list->model());
    const auto &chatsModel = *modGlobals::ChattingVisitors;
    const auto &chats = chatsModel.List();
    // Only while every row still stands for its chat in the chats' order, and chats have only been
    // added since.
    if (!m_rowsFollow || model != m_watched || model->rowCount() != qsizetype(m_rows.size()) ||
        chatsModel.Shape() != m_seenShape || chats.size() < m_seenChats)
        return false;
    if (!m_rowOfValid) {
        m_rowOf.clear();
        m_rowOf.reserve(m_rows.size());
        for (size_t row = 0; row < m_rows.size(); ++row)
            m_rowOf.insert_or_assign(m_rows[row].raw, int(row));
        m_rowOfValid = true;
    }
    std::unordered_set<const clsChattingVisitor *> added;
    for (qsizetype k = m_seenChats; k < chats.size(); ++k)
        added.insert(chats[k].get());
    // The rows to look at again: those of the chats that changed, and those whose shown wait counts
    // on with the clock. A chat that came into view or left it has the rows walked.
    std::vector<int> rows;
    rows.reserve(changed.size() + m_countingRows.size());
    for (const clsChattingVisitor *chat : changed) {
        const int row = ValueOr(m_rowOf, chat, -1);
        const bool shown = !chat->ChatSession.IsOtherOperator;
        if (row >= 0 ? !shown : shown && !added.contains(chat))
            return false;
        if (row >= 0)
            rows.push_back(row);
    }
    for (const clsChattingVisitor *chat : std::as_const(m_countingRows))
        rows.push_back(ValueOr(m_rowOf, chat, -1));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::shared_ptr<clsChattingVisitor>> rowChats;
    rowChats.reserve(rows.size());
    for (const int row : rows) {
        auto chat = row >= 0 ? m_rows[size_t(row)].chat.lock() : nullptr;
        if (!chat)
            return false;
        rowChats.push_back(std::move(chat));
    }
    for (size_t k = 0; k < rows.size(); ++k)
        WriteRow(rows[k], *rowChats[k], nowMs);
    written = std::move(rowChats);
    for (qsizetype k = m_seenChats; k < chats.size(); ++k) {
        if (chats[k]->ChatSession.IsOtherOperator)
            continue;
        m_rowOf.insert_or_assign(chats[k].get(), model->rowCount());
        MakeRow(model->rowCount(), chats[k], nowMs);
        written.push_back(chats[k]);
    }
    return true;
}

void ChatsListPanel::WriteRow(int row, const clsChattingVisitor &chat, qint64 nowMs)
{
    auto *model = qobject_cast<QStandardItemModel *>(m_n.list->model());
    ChatsListRow &image = m_rows[size_t(row)];
    const qint64 heldBy = image.talkingTo;
    ++m_rowsCompared;
    if (RowChanged(image, chat, false, nowMs)) {
        ForgetRow(heldBy);
        NoteRow(image);
        QList<QStandardItem *> cells;
        for (int column = 0; column < kChatColumns; ++column)
            cells << model->item(row, column);
        FillRow(cells, chat, image, nowMs);
    }
    NoteCounting(image, chat);
}

void ChatsListPanel::MakeRow(int row, const std::shared_ptr<clsChattingVisitor> &chat, qint64 nowMs)
{
    using Kind = LiveChatCell::Kind;
    auto *model = qobject_cast<QStandardItemModel *>(m_n.list->model());
    QList<QStandardItem *> cells{new LiveChatCell(chat, Kind::Name, m_shownAtMs), new QStandardItem,
                                 new LiveChatCell(chat, Kind::WaitedFor, m_shownAtMs),
                                 new LiveChatCell(chat, Kind::Operator, m_shownAtMs)};
    for (int column = 4; column < kChatColumns; ++column)
        cells << new QStandardItem;
    for (QStandardItem *item : cells)
        item->setEditable(false);
    ChatsListRow made;
    made.chat = chat;
    made.raw = chat.get();
    made.first = cells.first();
    RowChanged(made, *chat, true, nowMs);
    NoteRow(made);
    NoteCounting(made, *chat);
    FillRow(cells, *chat, made, nowMs);
    model->insertRow(row, cells);
    m_rows.insert(m_rows.begin() + row, std::move(made));
}

void ChatsListPanel::NoteCounting(const ChatsListRow &image, const clsChattingVisitor &chat)
{
    // Its "Waited For" cell counts on by itself when painted, as a waiting chat's does; the
    // rebuilds write the rest of its row, the wait it stores among it, again.
    if (image.talkingTo != 0 && chat.WaitCountsUp())
        m_countingRows.insert(image.raw);
    else
        m_countingRows.erase(image.raw);
    if (TicksWhileTaken(chat))
        m_tickingRows.insert_or_assign(image.raw, image.chat);
    else
        m_tickingRows.erase(image.raw);
}

bool ChatsListPanel::TicksWhileTaken(const clsChattingVisitor &chat)
{
    return chat.TalkingToConnection != 0 && chat.ChatSession.WaitingOrder() > 0 && chat.WaitCountsUp();
}

void ChatsListPanel::NoteBoxTicking(const clsChattingVisitor &chat)
{
    m_tickingBoxes.erase(&chat);
    if (!TicksWhileTaken(chat))
        return;
    auto held = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(chat.ChatSession.ChatUID);
    if (held.get() == &chat)
        m_tickingBoxes.emplace(&chat, std::move(held));
}

bool ChatsListPanel::ATakenWaitTicks(bool board) const
{
    return board ? !m_tickingBoxes.empty() : !m_tickingRows.empty();
}

bool ChatsListPanel::ForgetStoppedWaits(bool board)
{
    auto &ticking = board ? m_tickingBoxes : m_tickingRows;
    const auto stopped = std::erase_if(ticking, [this](const auto &entry) {
        ++m_chatsLookedAt;
        const auto chat = entry.second.lock();
        return !chat || !TicksWhileTaken(*chat);
    });
    return stopped > 0;
}

void ChatsListPanel::WriteAllRows(qint64 nowMs)
{
    ListBox &list = *m_n.list;
    auto *model = qobject_cast<QStandardItemModel *>(list.model());
    m_rowOfValid = false;
    m_countingRows.clear();
    // Rows removed or made elsewhere (a lost connection empties every list): all made again.
    bool rowsAsMade = model->rowCount() == qsizetype(m_rows.size());
    for (int row = 0; rowsAsMade && row < model->rowCount(); ++row)
        rowsAsMade = model->item(row, 0) == m_rows[size_t(row)].first;
    if (!rowsAsMade) {
        list.DeleteAllRows();
        m_rows.clear();
        m_shownOperators.clear();
        m_waitingRows = 0;
    }

    // The rows follow the shown chats in list order. Walked side by side they match up to the
    // first change; from there on, a row whose chat is no longer shown goes and a chat without a
    // row gets one where it belongs. The chats list keeps its order, only adding at the end.
    const auto &chats = modGlobals::ChattingVisitors->List();
    const qsizetype count = chats.size();
    const auto shown = [&chats](qsizetype i) { return !chats[i]->ChatSession.IsOtherOperator; };
    const auto same = [this, &chats](int row, qsizetype i) {
        const ChatsListRow &r = m_rows[size_t(row)];
        return r.raw == chats[i].get() && !r.chat.expired();
    };
    bool parted = false;
    std::unordered_set<const clsChattingVisitor *> unmatchedChats, unmatchedRows;
    int row = 0;
    qsizetype i = 0;
    while (true) {
        while (i < count && !shown(i))
            ++i;
        const int rows = model->rowCount();
        if (row >= rows && i >= count)
            break;
        if (row < rows && i < count && same(row, i)) {
            WriteRow(row, *chats[i], nowMs);
            if (parted) {
                unmatchedChats.erase(chats[i].get());
                unmatchedRows.erase(chats[i].get());
            }
            ++row;
            ++i;
            continue;
        }
        if (!parted) {
            parted = true;
            for (qsizetype k = i; k < count; ++k) {
                if (shown(k))
                    unmatchedChats.insert(chats[k].get());
            }
            int goneRows = 0;
            for (int k = row; k < rows; ++k) {
                const ChatsListRow &r = m_rows[size_t(k)];
                if (!r.chat.expired() && unmatchedChats.contains(r.raw))
                    unmatchedRows.insert(r.raw);
                else
                    ++goneRows;
            }
            // Rows are removed one at a time below, each moving the rows after it: past a few,
            // the rest of the rows are made again instead.
            if (goneRows > kRowsRemovedOneByOne) {
                model->removeRows(row, rows - row);
                for (auto gone = m_rows.begin() + row; gone != m_rows.end(); ++gone)
                    ForgetRow(gone->talkingTo);
                m_rows.erase(m_rows.begin() + row, m_rows.end());
                unmatchedRows.clear();
                continue;
            }
        }
        const ChatsListRow *r = row < rows ? &m_rows[size_t(row)] : nullptr;
        const bool rowGone = r && (r->chat.expired() || !unmatchedChats.contains(r->raw));
        // A chat that has a row further down stands before that row's chat: it moved to the end
        // of the list (removed and added again), so the rows in between go.
        if (rowGone || (r && (i >= count || unmatchedRows.contains(chats[i].get())))) {
            if (!r->chat.expired())
                unmatchedRows.erase(r->raw);
            model->removeRow(row);
            ForgetRow(r->talkingTo);
            m_rows.erase(m_rows.begin() + row);
            continue;
        }
        MakeRow(row, chats[i], nowMs);
        unmatchedChats.erase(chats[i].get());
        ++row;
        ++i;
    }
}

void ChatsListPanel::RebuildBoard()
{
    auto &globals = *modGlobals::Globals;
    if (!m_n.list->isHidden() || globals.ChatListVisible) {
        m_n.list->hide();
        m_n.separator->hide();
        globals.ChatListVisible = false;
    }
    const auto &chats = *modGlobals::ChattingVisitors;
    m_boardMadeMs = Clock::Now().toMSecsSinceEpoch();
    m_boardSecond = kNoSecond;
    *m_shownAtMs = m_boardMadeMs;
    // Each box as the page holds it, and the operators the boxes name, as they name them: a later
    // operators list that names one of them otherwise has the board made again.
    m_boardOperators.clear();
    m_boardBoxes.clear();
    m_boardBoxesOf.clear();
    m_unplaced.clear();
    m_unplacedCount = 0;
    m_wholeListListed = false;
    m_addressesListed.clear();
    for (const auto &chat : chats.List()) {
        if (chat->ChatSession.IsOtherOperator)
            continue;
        NoteBox(*chat, clsChattingVisitors::BoardBoxId(chat->Connection, ++m_boardBoxesOf[chat->Connection]));
        NoteBoxTicking(*chat);
    }
    // Where no page can be shown, none is made: every change would make it whole again, and with
    // many chats that costs seconds each time.
    if (!m_boardWithoutPages) {
        m_n.board->LoadPage(chats.HTML(m_boardMadeMs));
        m_boxesWritten += qint64(m_boardBoxes.size());
    }
    m_boardFollows = true;
    m_boardShape = chats.Shape();
    m_boardSeen = chats.ListCount();
    m_boardLanguage = modGlobals::Globals->MyLanguage;
    m_noticesStale = true;
    if ((chats.MyTotalPendingChats() > 0 || ATakenWaitTicks(true)) && !m_n.waitingTimer->isActive())
        m_n.waitingTimer->start();
    if (chats.ListCount() == 0)
        m_n.waitingTimer->stop();
    m_alerts.UpdateBadge();
}

void ChatsListPanel::SetBoardRetry(int firstMs, int longestMs)
{
    m_boardRetryFirstMs = firstMs;
    m_boardRetryLongestMs = longestMs;
    m_boardRetryMs = firstMs;
}

int ChatsListPanel::BoardRetryMs() const
{
    return m_boardRetry->interval();
}

void ChatsListPanel::BoardLoaded(const HtmlView &view, bool ok)
{
    const bool trying = std::exchange(m_boardTrying, false);
    if (ok) {
        if (!trying)
            return;
        // A page process has started again: the board's page is made whole, now if it is shown,
        // otherwise when the operator comes back to it.
        m_boardWithoutPages = false;
        m_boardFollows = false;
        m_boardRetryMs = m_boardRetryFirstMs;
        DebugNotes::Record(QStringLiteral("Chats board: pages can be shown again"));
        if (modGlobals::Globals->FocusOnChats)
            RebuildBoard();
        return;
    }
    if (!view.PageProcessFailed() && !trying) {
        m_boardFollows = false;
        return;
    }
    if (!m_boardWithoutPages) {
        // Boxes handed to the page went nowhere: they are noted again at the next change.
        m_boardWithoutPages = true;
        m_boardFollows = false;
    }
    m_boardRetry->start(m_boardRetryMs);
    m_boardRetryMs = int(std::min<qint64>(2 * qint64(m_boardRetryMs), m_boardRetryLongestMs));
}

void ChatsListPanel::TryBoardPageAgain()
{
    if (!m_boardWithoutPages)
        return;
    // An empty page costs the engine a page process and the client nothing; the board is made
    // whole only once one has started.
    m_boardTrying = true;
    m_n.board->LoadPage(QStringLiteral("<!DOCTYPE html><html><body></body></html>"));
}

void ChatsListPanel::NoteBox(const clsChattingVisitor &chat, const QString &id)
{
    ++m_boxesNoted;
    BoardBox &box = m_boardBoxes[&chat];
    if (box.index < 0)
        box.index = int(m_boardBoxes.size()) - 1;
    box.id = id;
    if (chat.TalkingToConnection > 0 && !m_boardOperators.contains(chat.TalkingToConnection))
        m_boardOperators.emplace(chat.TalkingToConnection, chat.TalkingToOperatorName());
    if (!chat.CountryKnown()) {
        m_unplaced[chat.IPAddress.toLower()].append(&chat);
        ++m_unplacedCount;
    }
}

bool ChatsListPanel::WriteChangedBoxes(const std::vector<const clsChattingVisitor *> &changed)
{
    const auto &chatsModel = *modGlobals::ChattingVisitors;
    const auto &chats = chatsModel.List();
    // Only while every box still stands for its chat in the chats' order, and chats have only been
    // added since.
    if (!m_boardFollows || chatsModel.Shape() != m_boardShape || chats.size() < m_boardSeen ||
        modGlobals::Globals->MyLanguage != m_boardLanguage)
        return false;
    std::unordered_set<const clsChattingVisitor *> added;
    for (qsizetype k = m_boardSeen; k < chats.size(); ++k)
        added.insert(chats[k].get());
    // The boxes to hand over, in the order they are found, each once.
    std::vector<const clsChattingVisitor *> boxes;
    std::unordered_set<const clsChattingVisitor *> handed;
    for (const clsChattingVisitor *chat : changed) {
        const bool shown = !chat->ChatSession.IsOtherOperator;
        const bool held = m_boardBoxes.contains(chat);
        if (held ? !shown : shown && !added.contains(chat))
            return false;
        if (held && !handed.contains(chat)) {
            handed.insert(chat);
            boxes.push_back(chat);
        }
    }
    for (qsizetype k = m_boardSeen; k < chats.size(); ++k) {
        const clsChattingVisitor &chat = *chats[k];
        if (chat.ChatSession.IsOtherOperator)
            continue;
        NoteBox(chat, clsChattingVisitors::BoardBoxId(chat.Connection, ++m_boardBoxesOf[chat.Connection]));
        handed.insert(&chat);
        boxes.push_back(&chat);
    }
    m_boardSeen = chats.size();
    // A box whose visitor was not listed names no place; it is written again once the visitor is
    // listed with a country. Only the boxes of the visitors listed since are looked at: those at
    // their addresses, or after a whole list, the boxes found from whichever of the two is the
    // shorter, the visitors or those boxes.
    if (m_unplacedCount > 0 && modGlobals::Visitors && (m_wholeListListed || !m_addressesListed.empty())) {
        const auto placed = [&](const clsChattingVisitor *chat) {
            ++m_placesLookedAt;
            if (!chat->CountryKnown())
                return false;
            if (!handed.contains(chat)) {
                handed.insert(chat);
                boxes.push_back(chat);
            }
            --m_unplacedCount;
            return true;
        };
        const auto lookAgain = [&](const QString &address) {
            const auto it = m_unplaced.find(address);
            if (it == m_unplaced.end())
                return;
            it->second.removeIf(placed);
            if (it->second.isEmpty())
                m_unplaced.erase(it);
        };
        const auto &visitors = modGlobals::Visitors->List();
        if (!m_wholeListListed) {
            for (const QString &address : m_addressesListed)
                lookAgain(address);
        } else if (qsizetype(visitors.size()) < m_unplacedCount) {
            for (const auto &visitor : visitors)
                lookAgain(visitor->IPAddress.toLower());
        } else {
            for (auto it = m_unplaced.begin(); it != m_unplaced.end();) {
                it->second.removeIf(placed);
                it = it->second.isEmpty() ? m_unplaced.erase(it) : std::next(it);
            }
        }
    }
    m_wholeListListed = false;
    m_addressesListed.clear();
    for (const clsChattingVisitor *chat : boxes)
        NoteBoxTicking(*chat);
    const qint64 nowMs = Clock::Now().toMSecsSinceEpoch();
    *m_shownAtMs = nowMs;
    if (!boxes.empty() && !m_boardWithoutPages) {
        // Made at the page's time, as the page's own boxes: the page counts their waits on from it.
        QString script = QStringLiteral("setBoxes([");
        for (size_t k = 0; k < boxes.size(); ++k) {
            const BoardBox &box = m_boardBoxes[boxes[k]];
            if (k)
                script += QLatin1Char(',');
            script += QLatin1Char('[') + QString::number(box.index) + QLatin1Char(',');
            clsChattingVisitors::AppendBoardBox(script, *boxes[k], box.id, m_boardMadeMs);
            script += QLatin1Char(']');
        }
        script += QStringLiteral("]);");
        m_n.board->ExecuteJavaScript(script);
        m_boxesWritten += qint64(boxes.size());
    }
    // The chats changed may have had their waits begin again, or be taken: their notices are
    // queued again, as the list's rebuild does.
    for (size_t k = 0; k < boxes.size() && !m_noticesStale; ++k) {
        const clsChattingVisitor &chat = *boxes[k];
        if (!Waits(chat, true) || chat.Notified30)
            continue;
        auto held = chatsModel.ChattingVisitorFromChatUID(chat.ChatSession.ChatUID);
        if (held.get() != &chat)
            m_noticesStale = true;
        else if (const auto at = noticeDueAt(chat, nowMs))
            m_notices.push(NoticeDue{*at, std::move(held)});
    }
    if ((chatsModel.MyTotalPendingChats() > 0 || ATakenWaitTicks(true)) && !m_n.waitingTimer->isActive())
        m_n.waitingTimer->start();
    m_alerts.UpdateBadge();
    return true;
}

QColor ChatsListPanel::WaitingColour(int row, int column) const
{
    const ListBox &list = *m_n.list;
    if (column != 2 || row < 0 || row >= list.model()->rowCount() || !list.Cell(row, 3).isEmpty())
        return QColor();
    const qint64 seconds = leadingInt(list.model()->index(row, 2).data(CellTagRole).toString());
    if (seconds >= 60)
        return QColor(0xFF, 0x00, 0x00);
    if (seconds >= 30)
        return QColor(0x00, 0xFF, 0x00);
    return QColor();
}

QColor ChatsListPanel::ListChats_CellBackgroundPaint(int row, int column) const
{
    const QColor waiting = WaitingColour(row, column);
    if (waiting.isValid())
        return waiting;
    return row == m_n.list->ListIndex() ? QColor(0x11, 0x51, 0xE6) : QColor(Qt::white);
}

QColor ChatsListPanel::ListChats_CellTextPaint(int row, int column) const
{
    if (WaitingColour(row, column).isValid())
        return Qt::black;
    return row == m_n.list->ListIndex() ? QColor(Qt::white) : QColor(0x33, 0x33, 0x33);
}

std::shared_ptr<clsChattingVisitor> ChatsListPanel::SelectedChat() const
{
    const int row = m_n.list->ListIndex();
    if (row < 0)
        return nullptr;
    return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(m_n.list->RowTag(row));
}

// The waiting times between two rebuilds of the chats list: the tick of WaitingTimer counts them up
// in the list or on the board and raises the "Chat Waiting" notice once per chat at 30 seconds.
// A tick runs twice a second while a chat waits, so it costs what changes on screen, not what the
// chats hold: it reads the clock once; the list's cells read their chat and that reading when
// painted, so only the rows on screen are drawn again; the board is handed the reading and writes
// the boxes in view itself; and the notices come from a queue ordered by when each falls due.
void ChatsListPanel::WaitingTimer_Action()
{
    UpdateChatsWaiting();
}

QString ChatsListPanel::WaitingScript(const clsChattingVisitor &chat)
{
    return WaitingScript(chat, modGlobals::ChattingVisitors->BoardId(chat));
}

QString ChatsListPanel::WaitingScript(const clsChattingVisitor &chat, const QString &boardId)
{
    // The box id is the client's own (digits and "_"), quoted as the page's ids are text.
    return QStringLiteral("updateWaiting('") + boardId + QStringLiteral("','") + chat.WaitedFor() +
           QStringLiteral("',") + QString::number(chat.WaitedForSeconds()) + QStringLiteral(");");
}

bool ChatsListPanel::Waits(const clsChattingVisitor &chat, bool board)
{
    return chat.TalkingToConnection == 0 && (board || !chat.ChatSession.IsOtherOperator);
}

bool ChatsListPanel::AChatWaits(bool board)
{
    // The chat found waiting last time mostly still waits: the list is walked only when it no
    // longer does, and a walk that finds none stops the timer.
    const auto &chats = *modGlobals::ChattingVisitors;
    if (const auto known = m_aWaitingChat.lock()) {
        ++m_chatsLookedAt;
        if (Waits(*known, board) && chats.ChattingVisitorFromChatUID(known->ChatSession.ChatUID) == known)
            return true;
    }
    m_aWaitingChat.reset();
    for (const auto &chat : chats.List()) {
        ++m_chatsLookedAt;
        if (Waits(*chat, board)) {
            m_aWaitingChat = chat;
            return true;
        }
    }
    return false;
}

void ChatsListPanel::NoticesDue(bool board, qint64 nowMs)
{
    // Every change rebuilds the list, which queues the changed chats again or has this queue
    // made again.
    const auto dueAt = [nowMs](const clsChattingVisitor &chat) { return noticeDueAt(chat, nowMs); };
    const auto &chats = *modGlobals::ChattingVisitors;
    if (m_noticesStale) {
        std::vector<NoticeDue> due;
        for (const auto &chat : chats.List()) {
            ++m_chatsLookedAt;
            if (!Waits(*chat, board) || chat->Notified30)
                continue;
            if (const auto at = dueAt(*chat))
                due.push_back(NoticeDue{*at, chat});
        }
        m_notices = decltype(m_notices)(std::greater<>(), std::move(due));
        m_noticesStale = false;
    }
    while (!m_notices.empty() && m_notices.top().dueMs <= nowMs) {
        const auto chat = m_notices.top().chat.lock();
        m_notices.pop();
        ++m_chatsLookedAt;
        if (!chat || chat->Notified30 || !Waits(*chat, board) ||
            chats.ChattingVisitorFromChatUID(chat->ChatSession.ChatUID) != chat)
            continue;
        if (chat->WaitedForSecondsAt(nowMs) < kNoticeSeconds) {
            // Its wait began again since it was queued.
            if (const auto at = dueAt(*chat))
                m_notices.push(NoticeDue{*at, chat});
            continue;
        }
        chat->Notified30 = true;
        // A visitor who has gone can no longer be taken: no notice, whose Take would do nothing.
        if (modGlobals::Globals->NotificationChat30 && !chat->ChatSession.IsFinishedByVisitor)
            m_alerts.NotificationChat(chat);
    }
}

void ChatsListPanel::UpdateChatsWaiting()
{
    const bool board = modGlobals::Globals->FocusOnChats;
    // A taken chat's wait that the ticks counted on and that has stopped (his line went out, the
    // chat went to another operator) is written as it stopped before this tick counts it on: until
    // the next change of the list its row or box would go on counting past its end.
    if (ForgetStoppedWaits(board))
        UpdateChatsList();
    const qint64 nowMs = Clock::Now().toMSecsSinceEpoch();
    *m_shownAtMs = nowMs;
    NoticesDue(board, nowMs);
    // A taken chat that waits for him keeps the tick going as a waiting one does; the chats are
    // walked for one of those only when no such wait is shown.
    const bool aChatWaits = ATakenWaitTicks(board) || AChatWaits(board);

    if (board) {
        // The board writes the boxes in view from the clock's reading: the script is the same
        // few bytes however many chats wait. Its times turn over with the whole seconds since the
        // page was made, so a tick within the second last handed over would write nothing, and
        // is not sent: each script is a round trip to the engine's renderer.
        const qint64 since = nowMs - m_boardMadeMs;
        const qint64 second = since >= 0 ? since / 1000 : -((999 - since) / 1000);
        if (aChatWaits && second != m_boardSecond) {
            m_boardSecond = second;
            m_n.board->ExecuteJavaScript(QStringLiteral("tickWaiting(") + QString::number(since) +
                                         QStringLiteral(");"));
        }
    } else if (m_n.list->isVisible()) {
        RepaintChangedCells();
    } else {
        m_onScreen.clear();
    }
    if (!aChatWaits)
        m_n.waitingTimer->stop();
}

void ChatsListPanel::RepaintChangedCells()
{
    // The cells read their chats when painted: of the rows on screen, only the cells of the columns
    // that change with the time or the chat's marks are looked at, and only those that now show
    // another text are drawn again. A waiting time changes once a second, the tick comes twice,
    // and the cells of taken chats hold still, but for the wait of one waiting for him: most ticks
    // draw a column's worth of cells or none.
    // Each one drawn is work for the window system and, where an accessibility bridge is at work,
    // for whatever reads the screen.
    static constexpr int kLiveColumns[] = {0, 2, 3};
    ListBox &list = *m_n.list;
    const auto &model = *qobject_cast<QStandardItemModel *>(list.model());
    const int height = list.viewport()->height();
    const int firstBefore = m_onScreen.empty() ? 0 : m_onScreen.front().row;
    std::vector<ShownCells> shown;
    QRegion changed;
    // The rows on screen, each with the band of the viewport it takes, found by the point (the view
    // tells the row at a point at once; asked where a row is, it may walk the whole list).
    int top = 0;
    while (top < height) {
        const QModelIndex at = list.indexAt(QPoint(0, top));
        if (!at.isValid())
            break;
        const int row = at.row();
        int bottom = top + 1;
        while (bottom < height && list.indexAt(QPoint(0, bottom)).row() == row)
            ++bottom;
        ShownCells cells;
        cells.row = row;
        cells.first = model.item(row, 0);
        const size_t index = size_t(row - firstBefore);
        const ShownCells *before =
            row >= firstBefore && index < m_onScreen.size() ? &m_onScreen[index] : nullptr;
        const bool same = before && before->first == cells.first;
        for (size_t k = 0; k < std::size(kLiveColumns); ++k) {
            const int column = kLiveColumns[k];
            cells.texts[k] = model.index(row, column).data().toString();
            if (!same || before->texts[k] != cells.texts[k])
                changed +=
                    QRect(list.columnViewportPosition(column), top, list.columnWidth(column), bottom - top);
        }
        shown.push_back(std::move(cells));
        top = bottom;
    }
    m_onScreen = std::move(shown);
    if (!changed.isEmpty())
        list.viewport()->update(changed);
}

// ---- The operators the rows and boxes name

QString ChatsListPanel::OperatorName(qint64 connection)
{
    const auto op =
        modGlobals::Operators ? modGlobals::Operators->OperatorFromConnection(connection) : nullptr;
    return op ? op->Name : QString();
}

void ChatsListPanel::NoteRow(const ChatsListRow &image)
{
    if (image.talkingTo <= 0) {
        ++m_waitingRows;
        return;
    }
    ShownOperator &shown = m_shownOperators[image.talkingTo];
    if (shown.rows == 0)
        shown.name = image.operatorName;
    ++shown.rows;
}

void ChatsListPanel::ForgetRow(qint64 connection)
{
    if (connection <= 0) {
        --m_waitingRows;
        return;
    }
    const auto it = m_shownOperators.find(connection);
    if (it != m_shownOperators.end() && --it->second.rows <= 0)
        m_shownOperators.erase(it);
}

void ChatsListPanel::UpdateOperatorNames()
{
    if (modGlobals::Globals->FocusOnChats) {
        // The board is made whole, as on every change of its chats, when a box names an operator
        // otherwise than the operators list now does.
        for (const auto &[connection, name] : m_boardOperators) {
            if (name != OperatorName(connection)) {
                RebuildBoard();
                break;
            }
        }
    }
    // The list's rows follow the names in either view: the list comes back from the board with its
    // rows as they stand. Every row of an operator so always shows the name he had at the last
    // operators list. The operators whose rows show another name than the list now gives them;
    // usually none, so the rows are not walked at all.
    std::unordered_map<qint64, QString> renamed;
    for (auto &[connection, shown] : m_shownOperators) {
        const QString name = OperatorName(connection);
        if (shown.name != name) {
            renamed.insert_or_assign(connection, name);
            shown.name = name;
        }
    }
    if (renamed.empty())
        return;
    auto *model = qobject_cast<QStandardItemModel *>(m_n.list->model());
    if (model->rowCount() != qsizetype(m_rows.size()))
        return; // emptied elsewhere: the next rebuild makes every row again
    for (int row = 0; row < model->rowCount(); ++row) {
        ChatsListRow &image = m_rows[size_t(row)];
        const auto name = renamed.find(image.talkingTo);
        if (name == renamed.end() || model->item(row, 0) != image.first || image.operatorName == name->second)
            continue;
        image.operatorName = name->second;
        model->item(row, 3)->setText(cut(name->second));
    }
}

// Clicks on the chats board: a box takes the waiting chat, opens my own, or monitors another
// operator's chat once the operator has said so. Other links leave through the link policy.
namespace {

bool monitoredBySomeoneElse(const clsChattingVisitor &chat)
{
    return !chat.MonitoredBy.isEmpty() &&
           chat.MonitoredBy.compare(modGlobals::Globals->MyName, Qt::CaseInsensitive) != 0;
}

} // namespace

void ChatsListPanel::SetMonitorQuestion(MonitorQuestion ask)
{
    m_monitorQuestion = std::move(ask);
}

void ChatsListPanel::AskMonitor(const QString &message, const QString &button,
                                std::function<void(bool)> answered)
{
    if (m_monitorQuestion) {
        m_monitorQuestion(message, button, std::move(answered));
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QString(), message, QMessageBox::NoButton, m_n.window);
    box->setTextFormat(Qt::PlainText);
    QPushButton *monitor = box->addButton(button, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(monitor);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [box, monitor, answered = std::move(answered)](int) {
        answered(box->clickedButton() == monitor);
    });
    box->open();
}

bool ChatsListPanel::HTMLChatsList_CancelLoad(const QString &url)
{
    const auto &g = *modGlobals::Globals;
    if (!g.CanChat && !g.CanTrain)
        return true;
    if (!url.contains(QLatin1String("chat://"), Qt::CaseInsensitive)) {
        // The board is never replaced by another page: the link leaves through the policy.
        UrlOpener::System().Open(url);
        return true;
    }
    const qint64 connection = leadingInt(url.mid(7));
    const auto chat =
        connection > 0 ? modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection) : nullptr;
    if (!chat) {
        DebugNotes::Record(QStringLiteral("Chats board: no chat for ") + url);
        return true;
    }
    if (chat->TalkingToConnection == 0) {
        if (g.CanChat)
            m_n.events().SendTake(chat);
    } else if (chat->TalkingToConnection == g.MyConnection) {
        m_n.events().OpenInChatWindow(chat, ChatOpening::Asked);
    } else {
        if (monitoredBySomeoneElse(*chat))
            return true;
        if (g.CanTrain) {
            if (chat->ChatSession.IsMonitoredByMe) {
                m_n.events().OpenInChatWindow(chat, ChatOpening::Asked);
            } else {
                // The question opens after the view has its answer; what it decides is applied to
                // the chat as it is then.
                const QString message = QStringLiteral("Do you want to monitor the chat session with ") +
                                        chat->Name + QStringLiteral(" and operator ") +
                                        chat->TalkingToOperatorName() + QLatin1Char('?');
                const QString button = QStringLiteral("Monitor Chat With ") +
                                       QString(chat->Name).replace(QLatin1Char('&'), QLatin1String("&&"));
                QTimer::singleShot(0, this, [this, message, button, connection] {
                    AskMonitor(message, button, [this, connection](bool yes) {
                        if (yes)
                            MonitorFromBoard(connection);
                    });
                });
                return true;
            }
        }
    }
    m_alerts.RemoveChatNotice(chat->Connection);
    return true;
}

void ChatsListPanel::MonitorFromBoard(qint64 connection)
{
    const auto &g = *modGlobals::Globals;
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    // The chat may have ended, been taken back or got another monitor while the question was open.
    if (!chat || !g.CanTrain || chat->TalkingToConnection == 0 ||
        chat->TalkingToConnection == g.MyConnection || monitoredBySomeoneElse(*chat)) {
        DebugNotes::Record(QStringLiteral("Chats board: chat %1 no longer to be monitored").arg(connection));
        return;
    }
    if (chat->ChatSession.IsMonitoredByMe)
        m_n.events().OpenInChatWindow(chat, ChatOpening::Asked);
    else
        m_n.events().SendMonitor(chat);
    m_alerts.RemoveChatNotice(chat->Connection);
}

// The commands on a row of the chats list: its context menu (take, monitor, close), the double
// click, and closing the selected chat after the operator has confirmed it.
namespace {

bool isMine(const clsChattingVisitor &chat)
{
    return chat.TalkingToConnection == modGlobals::Globals->MyConnection;
}

} // namespace

void ChatsListPanel::ListChats_ConstructContextualMenu(QMenu &menu)
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    const auto &g = *modGlobals::Globals;
    const bool waitingOrMine = chat->TalkingToConnection == 0 || isMine(*chat);
    bool monitorEnabled = false;
    if (g.CanChat) {
        // Names come from visitors: a "&" would otherwise underline the next letter.
        QAction *start = menu.addAction(QStringLiteral("Start Chatting To: ") +
                                        QString(chat->Name).replace(QLatin1Char('&'), QLatin1String("&&")));
        start->setObjectName(QStringLiteral("miStartChat"));
        start->setEnabled(waitingOrMine);
    }
    if (g.CanTrain) {
        QAction *monitor = menu.addAction(QStringLiteral("Monitor This Chat Session"));
        monitor->setObjectName(QStringLiteral("miMonitorChat"));
        monitorEnabled =
            chat->TalkingToConnection > 0 && !isMine(*chat) &&
            (chat->MonitoredBy.isEmpty() || chat->MonitoredBy.compare(g.MyName, Qt::CaseInsensitive) == 0);
        monitor->setEnabled(monitorEnabled);
    }
    QAction *close = menu.addAction(QStringLiteral("Close This Chat Session"));
    close->setObjectName(QStringLiteral("miCloseChat"));
    close->setEnabled(waitingOrMine || monitorEnabled);
}

void ChatsListPanel::ListChats_ContextualMenuAction(const QString &name)
{
    if (name == QLatin1String("miStartChat"))
        emit startChat();
    else if (name == QLatin1String("miMonitorChat"))
        emit startMonitor();
    else if (name == QLatin1String("miCloseChat"))
        CloseChat();
}

void ChatsListPanel::ListChats_DoubleClick()
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    if (chat->ChatSession.IsFinishedByVisitor) {
        if (m_n.chatWindows)
            m_n.chatWindows->Open().Show(ChatOpening::Asked);
        return;
    }
    if (chat->TalkingToConnection == 0 || isMine(*chat))
        emit startChat();
}

void ChatsListPanel::OpenListMenu(const QPoint &at)
{
    auto *menu = new QMenu(m_n.list);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ListChats_ConstructContextualMenu(*menu);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    connect(menu, &QMenu::triggered, this,
            [this](QAction *item) { ListChats_ContextualMenuAction(item->objectName()); });
    // popup, not exec: the receive pump must not run inside a nested event loop.
    menu->popup(m_n.list->viewport()->mapToGlobal(at));
}

void ChatsListPanel::CloseChat()
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    const QString uid = chat->ChatSession.ChatUID;
    const clsChat &session = chat->ChatSession;
    if (session.IsMonitoredByMe || session.IsOtherOperator || session.CloseOnUnload) {
        CloseChatConfirmed(uid);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, m_n.window->windowTitle(),
                                QStringLiteral("Are you sure you want to close this chat session?"),
                                QMessageBox::NoButton, m_n.window);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        QStringLiteral("Other operators will not be able to pick up this chat session once it "
                       "is closed. The visitor will receive a 'Chat Session Closed' message."));
    QPushButton *closeButton =
        box->addButton(QStringLiteral("Close Chat With ") +
                           QString(chat->Name).replace(QLatin1Char('&'), QLatin1String("&&")),
                       QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(closeButton);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [this, box, closeButton, uid](int) {
        if (box->clickedButton() == closeButton)
            CloseChatConfirmed(uid);
    });
    box->open();
}

void ChatsListPanel::CloseChatConfirmed(const QString &chatUID)
{
    // Looked up again: the server may have ended the chat while the question was open.
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(chatUID);
    if (!chat)
        return;
    auto &g = *modGlobals::Globals;
    clsChat &session = chat->ChatSession;
    const bool monitored = session.IsMonitoredByMe;
    if (!monitored) {
        chat->TalkingToConnection = 0;
        session.IsOperatorTyping = false;
        session.IsTyping = false;
        session.IsWaitingForResponse = true;
        session.HasStartedChatting = false;
        chat->SecondsSinceLast = 0;
        chat->ConnectedDate = Clock::Now();
    }
    const QString conn = QString::number(chat->Connection);
    if (!session.IsOtherOperator && !session.IsFinishedByVisitor)
        m_n.send((monitored ? QStringLiteral("@STOPMONITOR:") : QStringLiteral("@CLOSECHAT:")) + conn);
    session.IsMonitoredByMe = false;
    chat->Changed();
    // A chat the visitor has left goes at once, as the chat window's own close does.
    if (session.IsOtherOperator || session.IsFinishedByVisitor)
        modGlobals::ChattingVisitors->RemoveChatter(chatUID);
    ChatWindow *window = g.ChatWindowActive && m_n.chatWindows ? m_n.chatWindows->Existing() : nullptr;
    if (window)
        window->UpdateChatsList();
    UpdateChatsList();
    m_n.events().ReleaseAutoBusy();
    if (window && g.ChatWindowActive && modGlobals::ChattingVisitors->MyTotalCurrentChats() == 0)
        window->Close();
}
