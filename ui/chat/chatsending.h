#pragma once
// The chat window's sending: the operator's text with its placeholders replaced, a link in it
// offered for pushing, its line breaks made CR LF, a translation added, the command for the kind
// of chat, the transcript line; and the typing state reported to the server.
//
// A send works on the chat current when Return was pressed. Its sheet and its translation answer
// later; every step after them first checks that the chat is still in the chats list and the
// window still open, and nothing goes out otherwise.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class WindowChats;
class clsChattingVisitor;
struct ChatWindowNeighbours;

class ChatSending
{
public:
    ChatSending(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours);

    // Return in the input: sends the current chat's draft.
    void SendText();
    // The draft's placeholders replaced for the chat, the date and time read once as now.
    static QString TextReplacements(const QString &text, const clsChattingVisitor &chat,
                                    const QDateTime &now);
    // A page name found in the text becomes a page of the chat's domain.
    static QString CompleteLink(const QString &link, const QString &domain);

    // A key that does not send: the operator types in the current chat.
    void Typed();
    // The typing timer's tick: a pause of more than 2 seconds ends the typing.
    void TypingTimer_Action();
    // Sends the stop for the current chat when the operator was typing there.
    void StopTyping();
    // Tells the server whether the operator types in the current chat.
    void SendOperatorTypingStatus();

private:
    // The steps of a send, each on the chat captured when Return was pressed.
    void SendLink(const std::shared_ptr<clsChattingVisitor> &chat, const QString &link,
                  std::function<void(bool goOn)> done);
    bool PushLink(const std::shared_ptr<clsChattingVisitor> &chat, const QString &link);
    void SendLines(const std::shared_ptr<clsChattingVisitor> &chat, QString text);
    void SendTextCommand(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text);
    bool Send(const QString &command);

    WindowChats &m_window;
    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
    // A send waits for its sheet or translation.
    bool m_sending = false;
};
