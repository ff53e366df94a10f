#pragma once
// The chat window's preparation of a chat before it is shown or listed beside the chat shown: the
// greeting put into an empty draft, the visit number, whether it goes translated, and the requests
// for what the server has not answered yet (its previous chats, its visit detail). A chat marked
// translated with no service to translate goes untranslated, and the operator hears of it once.
#include <memory>

class WindowChats;
class clsChattingVisitor;
struct ChatWindowNeighbours;

class ChatPreparation
{
public:
    ChatPreparation(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours);

    // Prepares the chat and marks it prepared (clsChat::WindowPrepared).
    void Prepare(const std::shared_ptr<clsChattingVisitor> &chat);
    // The chat is shown: a translated chat that goes untranslated is told of, once per chat, by a
    // notice that takes no key of the operator's.
    void TellIfUntranslated(const std::shared_ptr<clsChattingVisitor> &chat);

private:
    bool Send(const QString &command);

    WindowChats &m_window;
    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
};
