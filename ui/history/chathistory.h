#pragma once
// The chat history windows as the rest of the program reaches them: the dispatcher's replies for
// them ("@CHATS", "@PREVCHAT"), the main window's chats list command and day summaries. One object
// for the program, made with the main window; the windows themselves come and go.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "session/dispatchports.h"
#include "ui/main/mainviews.h"

class ChatHistory : public HistoryWindows
{
public:
    using Send = std::function<void(const QString &command)>;

    // send: the main window's send routine; window: the main window, owner of the sheets.
    ChatHistory(Send send, QWidget *window);

    // The chats list window, created when none is open (MainViews::SetChatsListWindow).
    ChatsListWindow *ChatsList();

    // HistoryWindows
    // A reply for a closed window opens a new one and lists the reply in it.
    void ChatsListReceived(const QString &header, const QString &data) override;

private:
    Send m_send;
    QPointer<QWidget> m_window;
};
