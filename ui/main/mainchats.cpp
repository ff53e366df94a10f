/*
 * Shows the chats model in the main window, as a list or as an HTML board, and turns the server's
 * chat offers into notifications and sounds. Each change of the chats rebuilds the active view
 * from the model, which also sets the waiting timer, the badge and the count in the window title.
 * Between rebuilds the list's cells read their chat live, so a repaint is enough to move the
 * waiting times on. The notifier, badge and sound player exist only after Event_Open has run, and
 * the code that uses them tests for that.
 */
#include "ui/main/mainchats.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "core/numbers.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "platform/badge.h"
#include "ui/chat/chatwindow.h"
#include "ui/main/lazyhtmlview.h"
#include "ui/main/mainwindow.h"

namespace {

// The fields of a chat payload by position. The server's payloads are not checked for their
// length; a field that did not come reads as empty and leaves a note.
class Fields
{
public:
    // The word serves only to name the command in the note about a missing field.
    Fields(const QString &word, const QStringList &fields)
        : word(word)
        , fields(fields)
    {}
    QString operator[](int i) const
    {
        // Only the upper end is checked, as callers pass fixed positions counted from 0.
        if (i < fields.size())
            return fields.at(i);
        DebugNotes::Record(word + QStringLiteral(": field ") + QString::number(i) +
                           QStringLiteral(" missing, read as empty"));
        return {};
    }

private:
    QString word;
    QStringList fields;
};

// A name that is not among the resources gives a null image rather than an error.
QImage picture(const char *name)
{
    return QImage(QStringLiteral(":/lists/") + QLatin1String(name));
}

// A button the operator's rights would make do nothing is left out: the notification still tells
// of the chat, and its body still brings the main window up.
Notifier::Button takeButton()
{
    return modGlobals::Globals->CanChat ? Notifier::Button::Take : Notifier::Button::None;
}

Notifier::Button monitorButton()
{
    return modGlobals::Globals->CanTrain ? Notifier::Button::Monitor : Notifier::Button::None;
}

// The offers, new lines and transfers of a chat share the key "@CHAT:" plus its connection, for
// example "@CHAT:17", so one removal by key is enough for the chat.
QString chatKey(const char *prefix, qint64 connection)
{
    // Plain decimal, whatever the server wrote: the removal builds its key the same way.
    return QLatin1String(prefix) + QString::number(connection);
}

// Paints the background itself and leaves only icon and text to the style, so that the row colours
// chosen by MainChats show through.
class ChatsListPainter : public QStyledItemDelegate
{
public:
    ChatsListPainter(MainChats &chats, QObject *parent)
        : QStyledItemDelegate(parent)
        , chats(chats)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->fillRect(option.rect, chats.ListChats_CellBackgroundPaint(index.row(), index.column()));
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // The selected state and the background brush are taken off after initStyleOption, which
        // sets them; otherwise the style would paint its own highlight over the colour just filled
        // in.
        cell.state &= ~QStyle::State_Selected;
        cell.backgroundBrush = Qt::NoBrush;
        cell.palette.setColor(QPalette::Text, chats.ListChats_CellTextPaint(index.row()));
        // The view may be null, in which case the application's style draws the cell.
        const QWidget *view = option.widget;
        (view ? view->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    }

private:
    MainChats &chats;
};

// A cell of ListChats whose text follows its chat: the name with its marks, and for a waiting chat
// the waiting time and the last operator. The waiting-times tick then only repaints what is on
// screen, however many chats wait; what the rebuild stored stands for a chat that has gone or no
// longer waits. A cell tag set on the cell wins over the live count.
class LiveChatCell : public QStandardItem
{
public:
    enum class Kind { Name, WaitedFor, Operator };

    // The text passed in is what the cell falls back on once its chat is gone or, except for the
    // name, once it is taken.
    LiveChatCell(const std::shared_ptr<clsChattingVisitor> &chat, Kind kind, const QString &text)
        : QStandardItem(text)
        , chat(chat)
        , kind(kind)
    {
        setEditable(false);
    }

    QVariant data(int role) const override
    {
        const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
        // Only the waiting-time cell answers the tag role live; the painter reads the seconds for
        // its colours from there.
        const bool tag = role == MainChats::CellTagRole && kind == Kind::WaitedFor;
        if (!text && !tag)
            return QStandardItem::data(role);
        // The cell holds the chat weakly, so a row left on screen does not keep an ended chat
        // alive.
        const auto live = chat.lock();
        if (!live)
            return QStandardItem::data(role);
        if (kind == Kind::Name)
            return text ? QVariant(live->ListName()) : QStandardItem::data(role);
        // From here on only waiting chats are live: a chat that somebody holds, or any value but
        // 0, shows the time and operator stored at the last rebuild.
        if (live->TalkingToConnection != 0)
            return QStandardItem::data(role);
        if (tag) {
            // A stored tag wins, which is why RebuildList must not store one for a waiting chat:
            // its count would stand still.
            const QVariant stored = QStandardItem::data(role);
            return stored.isValid() ? stored : QVariant(QString::number(live->WaitedForSeconds()));
        }
        return kind == Kind::WaitedFor
                   ? live->WaitedFor()
                   : DisplayText::Cut(live->TalkingToOperatorName(), DisplayText::kCellCharacters);
    }

private:
    std::weak_ptr<clsChattingVisitor> chat;
    Kind kind;
};

} // namespace

MainChats::MainChats(MainWindow &window)
    : QObject(&window)
    , w(window)
{
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    w.ListChats->setItemDelegate(new ChatsListPainter(*this, w.ListChats));
    QPalette palette = w.ListChats->palette();
    // The painter fills cells in fixed colours, so the palette is fixed to match; the system's own
    // colours could otherwise differ around the rows.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x33, 0x33, 0x33));
    w.ListChats->setPalette(palette);
    connect(&w.WaitingTimer, &QTimer::timeout, this, &MainChats::WaitingTimer_Action);
    w.HTMLChatsList->SetCancelLoad([this](const QString &url) { return HTMLChatsList_CancelLoad(url); });
    w.ListChats->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w.ListChats, &QWidget::customContextMenuRequested, this, &MainChats::OpenListMenu);
    connect(w.ListChats, &QAbstractItemView::doubleClicked, this, [this] { ListChats_DoubleClick(); });
}

MainChats::~MainChats() = default;

// Each helper is made only once, so opening the window again keeps the existing ones and their
// connections.
void MainChats::Event_Open()
{
    auto &globals = *modGlobals::Globals;
    if (!notifier) {
        notifier = new Notifier(globals.AppName, this);
        connect(notifier, &Notifier::noted, this, [](const QString &note) { DebugNotes::Record(note); });
        connect(notifier, &Notifier::activated, this, &MainChats::NotificationActivated);
        connect(notifier, &Notifier::availableChanged, this,
                [](bool available) { modGlobals::Globals->NotificationsAvailable = available; });
    }
    // Asked afresh on each opening; between openings the availableChanged signal keeps the flag
    // current.
    globals.NotificationsAvailable = notifier->Available();
    if (!badge)
        badge = new Badge(this);
    if (!sounds) {
        // Registers the sound resources by hand, as is needed when they are linked in from a
        // static library, and must come before the player loads from them.
        Q_INIT_RESOURCE(sounds);
        sounds = new SoundPlayer(QUrl(QStringLiteral("qrc:/sounds/")), this);
        sounds->Load();
    }
}

void MainChats::RemoveAllNotifications()
{
    if (!notifier)
        return;
    notifier->RemoveAll();
    // The program ends right after: the calls must have left before it does.
    notifier->WaitForServer(500);
}

// ---------------------------------------------------------------- chats list and board

void MainChats::UpdateChatsList()
{
    // The two views exclude each other; callers use this method so that they need not know which
    // is in use.
    if (modGlobals::Globals->FocusOnChats)
        RebuildBoard();
    else
        RebuildList();
}

// Remembers the selected chat, empties the list, fills it from the model in the model's order, and
// restores the selection. Timer, visibility, badge and menus follow from the new rows, so they
// come last.
void MainChats::RebuildList()
{
    auto &globals = *modGlobals::Globals;
    ListBox &list = *w.ListChats;
    auto *model = qobject_cast<QStandardItemModel *>(list.model());
    // The selection follows the chat, not the row: a chat arriving or going above it must not
    // make Take or Close act on another one.
    const int selectedRow = list.ListIndex();
    // Read before the rows are deleted. The tag is the chat's UID, which is stored on each row
    // further down.
    const QString selectedChat = selectedRow >= 0 ? list.RowTag(selectedRow) : QString();
    QItemSelectionModel *selection = list.selectionModel();
    // Blocked until this method returns, so that clearing and reselecting do not look like the
    // operator's own clicks. The menus are therefore updated by hand at the end.
    const QSignalBlocker quiet(selection);
    list.DeleteAllRows();

    static const QIcon chatting(QStringLiteral(":/lists/chatting.png"));
    static const QIcon waiting(QStringLiteral(":/lists/bluedelay.png"));
    bool aChatWaits = false;
    int reselect = -1;
    // Texts from the server are shown cut; the chats model keeps them whole.
    const auto cut = [](const QString &text) { return DisplayText::Cut(text, DisplayText::kCellCharacters); };
    using Kind = LiveChatCell::Kind;
    for (const auto &chat : modGlobals::ChattingVisitors->List()) {
        // Chats with other operators are kept in the same model but shown only in the chat window.
        if (chat->ChatSession.IsOtherOperator)
            continue;
        // The order of the cells is a contract: the painter takes column 2 for the waiting time
        // and column 3 for the operator, and the name cell carries the row's tag and icon.
        QList<QStandardItem *> row{new LiveChatCell(chat, Kind::Name, chat->ListName())};
        row << new QStandardItem(cut(chat->Domain))
            << new LiveChatCell(chat, Kind::WaitedFor, chat->WaitedFor())
            << new LiveChatCell(chat, Kind::Operator, cut(chat->TalkingToOperatorName()));
        for (const QString &text :
             {cut(chat->Language), chat->Translating ? QStringLiteral("Yes") : QString(),
              cut(chat->Department), cut(chat->MonitoredBy), cut(chat->WantsSkills)})
            row << new QStandardItem(text);
        for (QStandardItem *item : row)
            item->setEditable(false);
        row.at(0)->setData(chat->ChatSession.ChatUID, RowTagRole);
        // Freezes the seconds for a chat that is not waiting. A waiting one gets no tag, so its
        // cell goes on counting.
        if (chat->TalkingToConnection != 0)
            row.at(2)->setData(QString::number(chat->WaitedForSeconds()), CellTagRole);
        // Only a connection above 0 counts as chatting; 0 and below show the waiting icon and keep
        // the timer going.
        if (chat->TalkingToConnection > 0) {
            row.at(0)->setIcon(chatting);
        } else {
            row.at(0)->setIcon(waiting);
            aChatWaits = true;
        }
        // Taken before the row is appended, the row count is the index this row is about to get:
        // with two rows in the list it is 2. The first match is kept.
        if (reselect < 0 && !selectedChat.isEmpty() &&
            chat->ChatSession.ChatUID.compare(selectedChat, Qt::CaseInsensitive) == 0)
            reselect = model->rowCount();
        model->appendRow(row);
    }
    if (reselect >= 0)
        selection->select(model->index(reselect, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // The chats have changed: the next tick looks at every one for its 30-second notice.
    noticeDueMs = 0;
    // Started only when off: restarting it on every change would starve its tick.
    if (aChatWaits && !w.WaitingTimer.isActive())
        w.WaitingTimer.start();

    // Acts only when the list goes from empty to filled or back, so the window is not laid out
    // again on every change.
    const bool hasRows = model->rowCount() > 0;
    if (hasRows && !globals.ChatListVisible) {
        globals.ChatListVisible = true;
        list.show();
        w.SeparatorChats->show();
        w.SizeWindow();
    } else if (!hasRows && globals.ChatListVisible) {
        globals.ChatListVisible = false;
        list.hide();
        w.SeparatorChats->hide();
        // With no rows nobody waits, so the timer has nothing left to do.
        w.WaitingTimer.stop();
        w.SizeWindow();
    }
    UpdateBadge();
    // No selection signal fires for a rebuild, yet the selected chat may have changed its state
    // (another operator took it) or gone.
    if (!selectedChat.isEmpty() || reselect >= 0)
        w.EnableMenus();
}

// The board replaces the list, so a list still visible is hidden first. The page is then built
// whole from the model each time, with no selection to carry over.
void MainChats::RebuildBoard()
{
    auto &globals = *modGlobals::Globals;
    if (!w.ListChats->isHidden() || globals.ChatListVisible) {
        w.ListChats->hide();
        w.SeparatorChats->hide();
        globals.ChatListVisible = false;
    }
    const auto &chats = *modGlobals::ChattingVisitors;
    w.HTMLChatsList->LoadPage(chats.HTML());
    noticeDueMs = 0;
    // The timer starts when chats are pending for this operator but stops only once there are no
    // chats at all; in between it keeps whatever state it has.
    if (chats.MyTotalPendingChats() > 0 && !w.WaitingTimer.isActive())
        w.WaitingTimer.start();
    if (chats.ListCount() == 0)
        w.WaitingTimer.stop();
    UpdateBadge();
}

// Pending chats are counted afresh, so the badge and the title cannot drift from the model.
void MainChats::UpdateBadge()
{
    const int waiting = modGlobals::ChattingVisitors->MyTotalPendingChats();
    if (badge)
        badge->SetCount(waiting);
    static const QRegularExpression countInFront(QStringLiteral("^\\(\\d+\\) "));
    // A count from last time is taken off before the new one goes in: "(3) Name" becomes "Name"
    // first. Otherwise the counts would pile up in front of the title.
    QString title = w.windowTitle();
    title.remove(countInFront);
    w.setWindowTitle(Badge::Title(title, waiting));
}

// Blue for the selected row and white for the rest; a long wait overrides both in the waiting-time
// cell.
QColor MainChats::ListChats_CellBackgroundPaint(int row, int column) const
{
    const ListBox &list = *w.ListChats;
    QColor colour = row == list.ListIndex() ? QColor(0x11, 0x51, 0xE6) : QColor(Qt::white);
    // Coloured only while the operator cell is empty, so a chat that shows an operator keeps the
    // row's colour.
    if (column == 2 && row >= 0 && row < list.model()->rowCount() && list.Cell(row, 3).isEmpty()) {
        // Goes through the cell's tag, which is the live count for a waiting chat. 29 seconds
        // change nothing, 30 to 59 give green, and 60 or more give red.
        const qint64 seconds = leadingInt(list.model()->index(row, 2).data(CellTagRole).toString());
        if (seconds >= 60)
            colour = QColor(0xFF, 0x00, 0x00);
        else if (seconds >= 30)
            colour = QColor(0x00, 0xFF, 0x00);
    }
    return colour;
}

// Has to use the same test as the background: white text is readable only on the blue of the
// selected row.
QColor MainChats::ListChats_CellTextPaint(int row) const
{
    return row == w.ListChats->ListIndex() ? QColor(Qt::white) : QColor(0x33, 0x33, 0x33);
}

// ---------------------------------------------------------------- notifications

void MainChats::Deliver(const Notifier::Notification &notification, SoundPlayer::Sound sound)
{
    // Null until Event_Open has run; a request that comes earlier is dropped without harm to the
    // caller.
    if (notifier)
        notifier->Deliver(notification);
    // Whatever became of the notification, the operator still hears the request.
    if (sounds)
        sounds->Play(sound);
}

void MainChats::NotificationChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    Notifier::Notification n;
    n.title = QStringLiteral("Chat Waiting");
    // A chat whose site is not known is still announced, just without the subtitle.
    if (const auto site = chat->Site())
        n.subtitle = site->SiteName;
    n.text = DisplayText::Cut(chat->Name, DisplayText::kCellCharacters) + QStringLiteral(" Is Waiting");
    n.button = takeButton();
    n.key = chatKey("@CHAT:", chat->Connection);
    Deliver(n, SoundPlayer::Sound::ChatRequest);
}

void MainChats::NotificationNewMessage(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text)
{
    Notifier::Notification n;
    n.title = DisplayText::Cut(chat->Name, DisplayText::kCellCharacters) + QStringLiteral(" Says:");
    // Only the name is cut here; the message goes to the notifier whole.
    n.text = text;
    n.key = chatKey("@CHAT:", chat->Connection);
    Deliver(n, SoundPlayer::Sound::ChatLine);
}

void MainChats::NotificationChatRemove(qint64 connection)
{
    // Removes by the "@CHAT:" key only, so a monitor request for the same connection, kept under
    // "@MONITOR:", is not touched.
    if (notifier)
        notifier->RemoveByKey(chatKey("@CHAT:", connection));
}

// Data is "kind TAB text", where the text may begin with a subtitle in square brackets. Shown only
// when notifications are both available and switched on for new visitors.
void MainChats::NotificationShow(const QString &data)
{
    const auto &globals = *modGlobals::Globals;
    if (!globals.NotificationsAvailable || !globals.NotificationNew)
        return;
    const Fields fields(QStringLiteral("@POPUP"), data.split(QLatin1Char('\t')));
    const QString kind = fields[0];
    Notifier::Notification n;
    n.sound = Notifier::Sound::Alert;
    if (kind == QLatin1String("A")) {
        n.title = globals.AppName + QStringLiteral(" New Visitor");
        n.picture = picture("user_symbol_blue.png");
    } else if (kind == QLatin1String("P")) {
        n.title = globals.AppName + QStringLiteral(" New Prospect");
        n.picture = picture("user_id.png");
    } else {
        // Any other kind is still delivered, but silently and without title or picture.
        n.sound = Notifier::Sound::Silent;
    }
    QString text = fields[1].trimmed();
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // "[Site] Anna" has its "]" at 5, so the four characters from 1 give the subtitle "Site" and
    // the trimmed rest gives "Anna". Without a closing bracket the text stays whole.
    if (text.startsWith(QLatin1Char('[')) && close >= 1) {
        n.subtitle = text.mid(1, close - 1);
        text = text.mid(close + 1).trimmed();
    }
    n.text = text;
    // Goes straight to the notifier and not through Deliver, so the sound player stays quiet and
    // only the notification's own sound setting applies.
    if (notifier)
        notifier->Deliver(n);
}

// ---------------------------------------------------------------- chat offers

void MainChats::NewChat(const QString &data, bool autoOpen)
{
    const auto &globals = *modGlobals::Globals;
    // The fields are the connection, the subtitle, the visitor's name and an optional note, parted
    // by ":". The word passed in only makes a note about a missing field name the right command.
    const Fields fields(autoOpen ? QStringLiteral("@ACCEPTCHAT") : QStringLiteral("@CHAT"),
                        data.split(QLatin1Char(':')));
    const qint64 connection = leadingInt(fields[0]);
    // May be null: the notification is built from the payload alone, and only the automatic
    // opening needs the chat.
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (globals.NotificationChat) {
        const QString note = fields[3];
        Notifier::Notification n;
        n.title = QStringLiteral("New Chat Request On ");
        n.subtitle = fields[1];
        // A note "VIP" from Anna reads "Anna (VIP) Wants To Chat"; without a note the brackets are
        // left out as well.
        n.text = fields[2] + (note.isEmpty() ? QString() : QStringLiteral(" (") + note + QLatin1Char(')')) +
                 QStringLiteral(" Wants To Chat");
        n.button = takeButton();
        n.key = chatKey("@CHAT:", connection);
        Deliver(n, SoundPlayer::Sound::ChatRequest);
    }
    // Independent of the notification setting. An accepted chat opens by itself only in a window
    // that is already up; this method does not open one.
    if (autoOpen && globals.ChatWindowActive && chat) {
        if (ChatWindow *window = ChatWindows::Existing()) {
            // StartChat takes no argument, so the chat has to be made the current one before it.
            window->SetCurrentChat(chat);
            window->StartChat();
        }
    }
}

void MainChats::NewTransfer(const QString &data)
{
    const Fields fields(QStringLiteral("@TRANSFER"), data.split(QLatin1Char(':')));
    const qint64 connection = leadingInt(fields[0]);
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    // Unlike a new offer, a transfer names the visitor from the model and not from the payload, so
    // an unknown chat cannot be announced.
    if (!chat)
        return;
    Notifier::Notification n;
    n.title = modGlobals::Globals->AppName + QStringLiteral(" Chat Transfer");
    n.text = QStringLiteral("Please pick up ") + chat->Name;
    // An operator who has left the list meanwhile is not named rather than named wrongly.
    if (const auto from = modGlobals::Operators->OperatorFromConnection(leadingInt(fields[1])))
        n.text += QStringLiteral(" from ") + from->Name;
    n.button = takeButton();
    n.picture = picture("chat-user_symbol_blue.png");
    // Same key as the chat's own offer, so the end of the chat clears the transfer notice too.
    n.key = chatKey("@CHAT:", connection);
    Deliver(n, SoundPlayer::Sound::ChatRequest);
}

void MainChats::NewMonitorRequest(const QString &data)
{
    // The first carriage return parts the TAB-separated fields from a free message, which may
    // therefore contain TABs itself. Without one there is no message.
    const qsizetype cr = data.indexOf(QLatin1Char('\r'));
    const QString head = cr >= 0 ? data.left(cr) : data;
    const QString message = cr >= 0 ? data.mid(cr + 1) : QString();
    const Fields fields(QStringLiteral("@REQUESTMONITOR"), head.split(QLatin1Char('\t')));
    Notifier::Notification n;
    n.title = QStringLiteral("Chat Monitor Request");
    // The requester's field is read only when there is no message, so its absence leaves no note
    // when a message came.
    n.subtitle = message.isEmpty() ? fields[3] + QStringLiteral(" requests that you montor") : message;
    n.text = fields[2] + QStringLiteral(" on ") + fields[0];
    n.button = monitorButton();
    n.picture = picture("chat-user_symbol_blue.png");
    // A prefix of its own keeps the request apart from the chat's "@CHAT:" notifications on the
    // same connection.
    n.key = chatKey("@MONITOR:", leadingInt(fields[1]));
    Deliver(n, SoundPlayer::Sound::ChatRequest);
}
