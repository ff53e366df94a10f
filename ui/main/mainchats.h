#pragma once
// The main window's share of the chats: the chats list (docked under the grid) or the chats board
// (the chats-only view), the user notifications that offer chats, the launcher badge with the
// number of waiting chats, and the two sounds. It handles the server's chat offers ("@CHAT",
// "@ACCEPTCHAT", "@TRANSFER", "@REQUESTMONITOR") and visitor alerts ("@POPUP") as the dispatcher's
// ChatEvents.
#include <QColor>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/notifier.h"
#include "platform/soundplayer.h"
#include "session/dispatchports.h"

class Badge;
class MainWindow;
class clsChattingVisitor;

class MainChats : public QObject, public ChatEvents
{
    Q_OBJECT
public:
    explicit MainChats(MainWindow &window);
    ~MainChats() override;

    // The main window's first opening: the notifier, the badge and the sounds, for the window's life.
    void Event_Open();
    // The way out: takes every notification away and waits (briefly) until the server has.
    void RemoveAllNotifications();

    Notifier *NotificationM() const { return notifier; }
    Badge *DockBadge() const { return badge; }
    SoundPlayer *Sounds() const { return sounds; }

    // ---- The chats list and board
    // Rebuilds the list (visitors view) or the board (chats-only view) from the chats model.
    void UpdateChatsList();
    // The waiting chats on the badge and in the window title.
    void UpdateBadge();
    // The colours of a cell of ListChats.
    QColor ListChats_CellBackgroundPaint(int row, int column) const;
    QColor ListChats_CellTextPaint(int row) const;

    // ---- Notifications
    void NotificationChat(const std::shared_ptr<clsChattingVisitor> &chat);
    void NotificationNewMessage(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text);

    // ---- ChatEvents
    void NewChat(const QString &data, bool autoOpen) override;
    void NewTransfer(const QString &data) override;
    void NewMonitorRequest(const QString &data) override;
    void NotificationShow(const QString &data) override;
    void NotificationChatRemove(qint64 connection) override;

    // Row roles of ListChats: the row tag (chat UID) on column 0, the cell tag on column 2.
    static constexpr int RowTagRole = Qt::UserRole;
    static constexpr int CellTagRole = Qt::UserRole + 1;

private:
    void RebuildList();
    void RebuildBoard();
    void Deliver(const Notifier::Notification &notification, SoundPlayer::Sound sound);

    MainWindow &w;
    Notifier *notifier = nullptr;
    Badge *badge = nullptr;
    SoundPlayer *sounds = nullptr;
};
