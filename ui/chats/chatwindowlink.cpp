/*
 * Passes each call on to the chat window, or to the suggestions window in the case of
 * FillSuggestions. The window is asked of the source anew in each method and no pointer to it is
 * kept here, so it may come and go between calls. With no window, the commands do nothing and the
 * two queries about it answer null or false; Open leaves the opening to the source.
 */
#include "ui/chats/chatwindowlink.h"

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/canned/suggestedcannedport.h"
#include "ui/chat/chatwindow.h"

bool ChatWindowLink::IsOpen() const
{
    // Both must hold: with the flag set but no window the answer is false. The other methods look
    // only for the window, so they still reach one while the flag is off.
    return modGlobals::Globals->ChatWindowActive && m_windows.Existing();
}

void ChatWindowLink::Open()
{
    m_windows.Open();
}

void ChatWindowLink::Show(ChatOpening how)
{
    if (ChatWindow *window = m_windows.Existing())
        window->Show(how);
}

std::shared_ptr<clsChattingVisitor> ChatWindowLink::CurrentChat() const
{
    ChatWindow *window = m_windows.Existing();
    return window ? window->GetCurrentChat() : nullptr;
}

bool ChatWindowLink::CannedResponsesActive() const
{
    ChatWindow *window = m_windows.Existing();
    return window && window->GetCannedResponsesActive();
}

void ChatWindowLink::StartChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how)
{
    if (ChatWindow *window = m_windows.Existing()) {
        // The chat is made current first, since the window's StartChat takes no argument.
        window->SetCurrentChat(chat, how);
        window->StartChat();
    }
}

void ChatWindowLink::AddNewLine()
{
    if (ChatWindow *window = m_windows.Existing())
        window->AddNewLine();
}

void ChatWindowLink::UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = m_windows.Existing())
        window->UpdateListForChat(chat);
}

void ChatWindowLink::FillCurrentChat()
{
    if (ChatWindow *window = m_windows.Existing())
        window->FillCurrentChat();
}

void ChatWindowLink::FillPreviousChatsMenu()
{
    if (ChatWindow *window = m_windows.Existing())
        window->FillPreviousChatsMenu();
}

void ChatWindowLink::PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = m_windows.Existing())
        window->PreviewUpdated(chat);
}

void ChatWindowLink::EndChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = m_windows.Existing())
        window->EndChat(chat);
}

void ChatWindowLink::UploadComplete(const QString &fileName)
{
    if (ChatWindow *window = m_windows.Existing())
        window->UploadComplete(fileName, false);
}

void ChatWindowLink::FillSuggestions()
{
    m_suggestions.Fill();
}
