#include "ui/chat/chatwindowport.h"

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatmenus.h"
#include "ui/chat/windowchats.h"
#include "ui/common/windowstacking.h"

ChatWindowPort::ChatWindowPort(ChatWindowNeighbours neighbours)
    : m_neighbours(std::make_shared<ChatWindowNeighbours>(std::move(neighbours)))
{}

ChatWindowPort::~ChatWindowPort()
{
    // The window this port opened must not reach the client any more: its close handling finds
    // no neighbours and sends nothing.
    *m_neighbours = {};
    if (m_opened)
        m_opened->close();
}

ChatWindow *ChatWindowPort::Existing()
{
    if (m_replacement)
        return m_replacement->Existing();
    return WindowChats::Instance();
}

ChatWindow &ChatWindowPort::Open()
{
    if (m_replacement)
        return m_replacement->Open();
    return OpenWindow();
}

WindowChats &ChatWindowPort::OpenWindow()
{
    if (WindowChats *open = WindowChats::Instance())
        return *open;
    m_opened = new WindowChats(m_neighbours);
    // Whoever opens it, the window comes up without the keyboard: Show brings it to the front with
    // the keyboard when the operator asked for it.
    modGlobals::ShowWithoutTakingKeyboard(m_opened);
    return *m_opened;
}

bool ChatWindowPort::IsChatWindowOpen() const
{
    return modGlobals::Globals->ChatWindowActive;
}

void ChatWindowPort::CloseChatWindow()
{
    if (WindowChats *window = WindowChats::Instance())
        window->close();
}

void ChatWindowPort::MyCannedResponsesChanged()
{
    if (m_opened)
        m_opened->Menus().UpdateMyCannedResponseMenu();
}

void ChatWindowPort::OperatorsChanged()
{
    if (WindowChats *window = WindowChats::Instance())
        window->Menus().OperatorsChanged();
}

void ChatWindowPort::Fill()
{
    if (WindowChats *window = WindowChats::Instance())
        WindowSuggestedCanned::Refresh(*window);
}
