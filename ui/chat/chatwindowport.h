#pragma once
// How the main window and the session reach the chat window: the source of the window (made on
// the first opening, with the neighbours this port was made with), the session's
// ChatWindowControl, and the suggestions' refresh. It outlives every window it opens; when it
// goes, the window it opened forgets its neighbours and closes, sending nothing. The main window
// hands it to every part that opens or reaches the chat window.
#include <QPointer>
#include <memory>

#include "session/sessionports.h"
#include "ui/canned/suggestedcannedport.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/chatwindow.h"
#include "ui/chat/windowchats.h"

class ChatWindowPort : public ChatWindowSource, public ChatWindowControl, public SuggestedCannedWindow
{
public:
    explicit ChatWindowPort(ChatWindowNeighbours neighbours);
    ~ChatWindowPort() override;
    ChatWindowPort(const ChatWindowPort &) = delete;
    ChatWindowPort &operator=(const ChatWindowPort &) = delete;

    // The open window, whoever opened it; nullptr while it is closed.
    ChatWindow *Existing() override;
    // The open window; made and shown when there is none.
    ChatWindow &Open() override;
    // The real window as Open makes it, whatever stands in its place.
    WindowChats &OpenWindow();
    // Tests put a recording chat window in the real one's place; nullptr gives the real one back.
    void Replace(ChatWindowSource *source) { m_replacement = source; }
    // What every window this port opens is handed.
    const ChatWindowNeighbours &Neighbours() const { return *m_neighbours; }
    bool IsChatWindowOpen() const override;
    // The session calls it after it has replaced the chats: the close handling finds nothing to
    // leave, so nothing is sent.
    void CloseChatWindow() override;
    // The open window's suggestions follow its chat.
    void Fill() override;
    // The operator has edited the own canned responses: the open window's menu shows them now.
    void MyCannedResponsesChanged();
    // The server sent a new operators list: the open window's transfer menus offer it.
    void OperatorsChanged();

private:
    std::shared_ptr<ChatWindowNeighbours> m_neighbours;
    QPointer<WindowChats> m_opened;
    ChatWindowSource *m_replacement = nullptr;
};
