#pragma once
// The chats list docked under the visitor grid, or the chats board of the chats-only view: their
// rebuilds from the chats model, the waiting times counted up between them, the rows' commands and
// the board's links. The chat events refresh it as the list they keep current.
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/standardmaps.h"
#include "session/sessionports.h"

class ChatAlertsPanel;
class ChatEvents;
class ChatWindowSource;
class HtmlView;
class LazyHtmlView;
class ListBox;
class QMenu;
class QPoint;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QWidget;
class clsChattingVisitor;
struct ChatsListRow;

class ChatsListPanel : public QObject, public MainChatsList
{
    Q_OBJECT
public:
    // What the panel shows and needs; the main window lays the controls out.
    struct Neighbours
    {
        QWidget *window = nullptr; // owns the panel, holds its questions
        ListBox *list = nullptr;
        LazyHtmlView *board = nullptr;
        QWidget *separator = nullptr;
        QTimer *waitingTimer = nullptr;
        std::function<void()> sizeWindow;
        std::function<void()> enableMenus;
        // Made after the panel, which the events refresh.
        std::function<ChatEvents &()> events;
        std::function<bool(const QString &)> send;
        // Where the chat window comes from; nullptr: it never opens.
        ChatWindowSource *chatWindows = nullptr;
    };
    ChatsListPanel(Neighbours neighbours, ChatAlertsPanel &alerts);
    ~ChatsListPanel() override;

    // ---- The chats list and board
    // Rebuilds the list (visitors view) or the board (chats-only view) from the chats model.
    void UpdateChatsList() override;
    // The operators list has changed: the rows whose operator now has another name are written
    // again (only those), and the board is made again when one of its boxes names one.
    void UpdateOperatorNames() override;
    // On the board, the boxes that named no place for their visitor and whose visitor is now
    // listed with a country are handed over again: those of that visitor's address, or after a
    // whole list, all of them. Nothing else is written, and the page is not made again.
    void VisitorsListed(const clsVisitor *visitor) override;
    // The tick of WaitingTimer: waiting times counted up in place, the 30-second notice.
    void WaitingTimer_Action();
    void UpdateChatsWaiting();
    // The chats the waiting-times ticks have looked at so far: what they cost, which grows with the
    // chats whose notice falls due, not with the chats held.
    qint64 ChatsLookedAt() const { return m_chatsLookedAt; }
    // The rows the rebuilds of the list have compared with their chats so far: what a rebuild
    // costs, which follows the chats that told of a change, not the chats held.
    qint64 RowsCompared() const { return m_rowsCompared; }
    // The boxes the board has been handed so far, in whole pages or one by one: what a change of
    // the chats costs the board, which follows the chats that told of a change, not the chats held.
    qint64 BoxesWritten() const { return m_boxesWritten; }
    // The boxes the board has noted so far, all of them or those of the chats added, with a page or
    // without one: what a change of the chats costs the board where no page can be shown.
    qint64 BoxesNoted() const { return m_boxesNoted; }
    // The boxes without a place that have been looked at again so far: what the visitors frames
    // cost the board, which follows the visitors listed, not the boxes held.
    qint64 PlacesLookedAt() const { return m_placesLookedAt; }
    // Whether the board has no page to show because no page process could be started for its view:
    // its boxes are then only noted, never made into a page or handed to one, until a page process
    // starts again.
    bool BoardWithoutPages() const { return m_boardWithoutPages; }
    // How long the board waits, once no page process could be started for it, before it tries again
    // with an empty page, and the longest it waits as tries fail (each waits twice the one before).
    static constexpr int kBoardRetryFirstMs = 10000;
    static constexpr int kBoardRetryLongestMs = 600000;
    void SetBoardRetry(int firstMs, int longestMs);
    // The wait before the board's next try, while it has no pages.
    int BoardRetryMs() const;
    // The board's script for one waiting chat: only the client's own texts go into it.
    static QString WaitingScript(const clsChattingVisitor &chat);
    // The same for the chat's box on the board, boardId as clsChattingVisitors::BoardId gives it.
    static QString WaitingScript(const clsChattingVisitor &chat, const QString &boardId);
    // The colours of a cell of ListChats. A waiting chat's "Waited For" cell turns green at 30
    // seconds and red at 60, selected or not; its text is black there, where the row's grey or the
    // selection's white would not read.
    QColor ListChats_CellBackgroundPaint(int row, int column) const;
    QColor ListChats_CellTextPaint(int row, int column) const;

    // The chat of the selected row; null when none.
    std::shared_ptr<clsChattingVisitor> SelectedChat() const;

    // ---- The chats list's row commands
    // The row menu of the selected chat: start (CanChat), monitor (CanTrain), close.
    void ListChats_ConstructContextualMenu(QMenu &menu);
    void ListChats_ContextualMenuAction(const QString &name);
    void ListChats_DoubleClick();
    // Closes the selected chat, after the operator confirmed it where a question is due.
    void CloseChat();

    // ---- The chats board's links
    // True cancels the view's load; every click on the board is answered here at once.
    bool HTMLChatsList_CancelLoad(const QString &url);
    // The question before monitoring from the board; tests answer it themselves.
    using MonitorQuestion = std::function<void(const QString &message, const QString &button,
                                               std::function<void(bool yes)> answered)>;
    void SetMonitorQuestion(MonitorQuestion ask);

    // Row roles of ListChats: the row tag (chat UID) on column 0, the cell tag on column 2.
    static constexpr int RowTagRole = Qt::UserRole;
    static constexpr int CellTagRole = Qt::UserRole + 1;

signals:
    // The row commands that take or monitor the selected chat.
    void startChat();
    void startMonitor();

private:
    // The colour of a waiting chat's "Waited For" cell from 30 seconds on; invalid for any other cell.
    QColor WaitingColour(int row, int column) const;
    void CloseChatConfirmed(const QString &chatUID);
    void AskMonitor(const QString &message, const QString &button, std::function<void(bool)> answered);
    void MonitorFromBoard(qint64 connection);
    void OpenListMenu(const QPoint &at);
    void RebuildList();
    // Writes again only the rows of the chats that told of a change, those whose shown wait counts
    // on, and rows for the chats added at the end, whose chats it hands back in written; false
    // (nothing written) when the rows no longer follow the chats that way, and WriteAllRows must
    // walk them.
    bool WriteChangedRows(const std::vector<const clsChattingVisitor *> &changed, qint64 nowMs,
                          std::vector<std::shared_ptr<clsChattingVisitor>> &written);
    // Walks the rows beside the shown chats: rows of chats gone are removed, chats without a row
    // get one, and every other row is compared with its chat.
    void WriteAllRows(qint64 nowMs);
    void WriteRow(int row, const clsChattingVisitor &chat, qint64 nowMs);
    void MakeRow(int row, const std::shared_ptr<clsChattingVisitor> &chat, qint64 nowMs);
    void NoteCounting(const ChatsListRow &image, const clsChattingVisitor &chat);
    // A chat taken here whose wait the tick counts on: one that waits for him (it reached him and
    // he has not answered it, clsChat::WaitingOrder). A chat taken and not yet started counts on as
    // well, but keeps no tick going by itself: the chats that are his at a start stay so all day.
    static bool TicksWhileTaken(const clsChattingVisitor &chat);
    // Notes whether the chat's box, as just made or handed to the board, ticks while taken.
    void NoteBoxTicking(const clsChattingVisitor &chat);
    // Whether the list's rows (or the board's boxes) show a taken chat's wait that ticks.
    bool ATakenWaitTicks(bool board) const;
    // Forgets those that have stopped ticking, or gone, since their row or box was written; true
    // when there were any.
    bool ForgetStoppedWaits(bool board);
    // Makes the board's page again, whole; or only notes its boxes while no page can be shown.
    void RebuildBoard();
    // The board's view has ended a load: a page given up holds none of the boxes handed on, and one
    // given up for want of a page process has the board wait and try again with an empty page.
    void BoardLoaded(const HtmlView &view, bool ok);
    void TryBoardPageAgain();
    // Hands the board only the boxes of the chats that told of a change, of those added at the
    // end and of those whose visitor has since come into the visitors list; false (nothing
    // handed) when the boxes no longer follow the chats that way and the page must be made again.
    bool WriteChangedBoxes(const std::vector<const clsChattingVisitor *> &changed);
    // Notes the chat's box, made at the board's page time, as the page now holds it.
    void NoteBox(const clsChattingVisitor &chat, const QString &id);
    // Notes in image what the chat's row must show, its waiting time at nowMs; true when that
    // differs from what it noted before (always for a row being made).
    static bool RowChanged(ChatsListRow &image, const clsChattingVisitor &chat, bool made, qint64 nowMs);
    // Writes the cells of the chat's row, in column order, from the chat and its image.
    static void FillRow(const QList<QStandardItem *> &cells, const clsChattingVisitor &chat,
                        const ChatsListRow &image, qint64 nowMs);
    // A chat that waits in the view (the board also shows operator-to-operator chats).
    static bool Waits(const clsChattingVisitor &chat, bool board);
    // Whether any chat of the view waits; walks the chats only when the one found last has
    // stopped waiting.
    bool AChatWaits(bool board);
    // Raises the 30-second notices due by nowMs.
    void NoticesDue(bool board, qint64 nowMs);
    // Draws again the cells on screen whose text has changed since the last tick.
    void RepaintChangedCells();
    static QString OperatorName(qint64 connection);
    // Counts a row into m_shownOperators (by its operator) or m_waitingRows, or takes out a row
    // that goes or changes, by the operator it had.
    void NoteRow(const ChatsListRow &image);
    void ForgetRow(qint64 connection);

    Neighbours m_n;
    ChatAlertsPanel &m_alerts;
    MonitorQuestion m_monitorQuestion;
    // The clock's last reading (ms since the epoch), by the tick or a rebuild: the list's live
    // cells show the waiting times at it.
    std::shared_ptr<qint64> m_shownAtMs = std::make_shared<qint64>(0);
    // The waiting chats not yet told, by when their 30-second notice falls due, earliest first;
    // made again at the first tick after a rebuild.
    struct NoticeDue
    {
        qint64 dueMs = 0;
        std::weak_ptr<clsChattingVisitor> chat;
        bool operator>(const NoticeDue &other) const { return dueMs > other.dueMs; }
    };
    std::priority_queue<NoticeDue, std::vector<NoticeDue>, std::greater<>> m_notices;
    bool m_noticesStale = true;
    std::weak_ptr<clsChattingVisitor> m_aWaitingChat;
    // What the rows on screen showed at the last tick in the columns that change with the time or
    // the chat's marks (name, waited for, operator); a row is known by its first cell.
    struct ShownCells
    {
        int row = -1;
        const QStandardItem *first = nullptr;
        QString texts[3];
    };
    std::vector<ShownCells> m_onScreen;
    qint64 m_chatsLookedAt = 0;
    qint64 m_rowsCompared = 0;
    // For each operator that rows of ListChats name: how many, and the name they all show.
    struct ShownOperator
    {
        int rows = 0;
        QString name;
    };
    // Standard containers here and below, as they grow with the chats list: a growth that cannot
    // get memory throws, ending the session, not the program (core/standardmaps.h).
    std::unordered_map<qint64, ShownOperator> m_shownOperators;
    // The clock's reading at which the board's page was made, and the whole second since then
    // that the last tick handed to the page fell in (kNoSecond: none since the page was made).
    static constexpr qint64 kNoSecond = std::numeric_limits<qint64>::min();
    qint64 m_boardMadeMs = 0;
    qint64 m_boardSecond = kNoSecond;
    // The operators the board's boxes name, as they name them.
    std::unordered_map<qint64, QString> m_boardOperators;
    // Whether the board's page still holds a box for each chat it shows as the last change left it:
    // the page loaded, the chats list kept its shape and had m_boardSeen chats then, and the boxes
    // were made in the language they name as "mine".
    bool m_boardFollows = false;
    // No page process could be started for the board's view: see BoardWithoutPages. While it holds,
    // a timer tries an empty page at growing intervals (m_boardTrying while that page loads).
    bool m_boardWithoutPages = false;
    bool m_boardTrying = false;
    QTimer *m_boardRetry = nullptr;
    int m_boardRetryFirstMs = kBoardRetryFirstMs;
    int m_boardRetryLongestMs = kBoardRetryLongestMs;
    int m_boardRetryMs = kBoardRetryFirstMs;
    quint64 m_boardShape = 0;
    qsizetype m_boardSeen = 0;
    QString m_boardLanguage;
    // The place (from 0) and id of each chat's box on the board, and how many boxes each
    // connection has there.
    struct BoardBox
    {
        int index = -1;
        QString id;
    };
    // Standard maps: a board too large for memory throws, ending the session, not the program.
    std::unordered_map<const clsChattingVisitor *, BoardBox> m_boardBoxes;
    std::unordered_map<qint64, int> m_boardBoxesOf;
    // The boxes that name no place for their visitor (not in the visitors list when the box was
    // made), by the visitor's address in lower case: written again once the visitor is listed.
    std::unordered_map<QString, QList<const clsChattingVisitor *>, TextHash> m_unplaced;
    qsizetype m_unplacedCount = 0;
    // The visitors listed since the boxes were last handed over, for whom boxes are looked at
    // again: a whole list, or those at these addresses (in lower case).
    bool m_wholeListListed = false;
    std::vector<QString> m_addressesListed;
    qint64 m_placesLookedAt = 0;
    qint64 m_boxesWritten = 0;
    qint64 m_boxesNoted = 0;
    // What each row of ListChats was last made from, row for row: a rebuild rewrites only the rows
    // whose chat has changed, so its cost follows what changed, not how many chats are held.
    std::vector<ChatsListRow> m_rows;
    // Rows of waiting chats.
    int m_waitingRows = 0;
    // Whether the rows still follow the chats as the last rebuild left them: nobody else has added,
    // removed or moved rows (m_watched's signals while m_writingRows is off), and the chats list
    // has kept its shape and had m_seenChats chats then.
    QStandardItemModel *m_watched = nullptr;
    bool m_writingRows = false;
    bool m_rowsFollow = false;
    quint64 m_seenShape = 0;
    qsizetype m_seenChats = 0;
    // The row of each chat, made again after a walk when first needed. Standard containers, here
    // and below: a list too long for memory throws, ending the session, not the program.
    std::unordered_map<const clsChattingVisitor *, int> m_rowOf;
    bool m_rowOfValid = false;
    // The chats not waiting whose rows show a wait that counts on with the clock (one that waits
    // for him, or one taken here and not yet started): written again at every rebuild, as a walk
    // would.
    std::unordered_set<const clsChattingVisitor *> m_countingRows;
    // Of the taken chats' rows and boxes whose wait counts on, those that keep the tick going
    // (TicksWhileTaken); the board's page counts its boxes on by itself from the time the tick
    // hands it.
    std::unordered_map<const clsChattingVisitor *, std::weak_ptr<clsChattingVisitor>> m_tickingRows;
    std::unordered_map<const clsChattingVisitor *, std::weak_ptr<clsChattingVisitor>> m_tickingBoxes;
};
