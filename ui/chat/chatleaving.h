#pragma once
// The chat window's leaving and closing of a chat: the wrap-up rule, the confirmation, the commands
// for the kind of chat, the lists rebuilt and the automatic busy status released; the list's menu
// for it; and the choice of a wrap-up, which may complete a close that waited for it.
#include <QPoint>
#include <QString>
#include <memory>

class WindowChats;
class clsChattingVisitor;
struct ChatWindowNeighbours;

class ChatLeaving
{
public:
    ChatLeaving(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours);

    // Leaves (or with close, closes) the current chat; the wrap-up rule and the confirmation may
    // stop it. A chat no longer his (another operator's, back in the queue) is put away instead: no
    // question, no wrap-up, no command, nothing written into it. The window closes when the
    // operator holds no live chat of his own any more.
    void LeaveChat(bool close);
    // The steps after the confirmation, on the chat it named.
    void FinishLeaving(const std::shared_ptr<clsChattingVisitor> &chat, bool closing);
    // A wrap-up link of the conversation chose value (hyperlink: the form's web address).
    void ChooseWrapUp(const QString &value, bool hyperlink);
    // The chats list's menu for its selected row.
    void ListChats_ContextMenu(const QPoint &at);

private:
    bool Send(const QString &command);
    // The chat has left him: the window lets it go and shows the next, the lists and the automatic
    // busy status follow, and the window closes when he holds no live chat.
    void LetGo(const std::shared_ptr<clsChattingVisitor> &chat);

    WindowChats &m_window;
    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
};
