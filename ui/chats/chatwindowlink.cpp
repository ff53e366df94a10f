#include "ui/chats/chatwindowlink.h"

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/canned/suggestedcannedport.h"
#include "ui/chat/chatwindow.h"

bool ChatWindowLink::IsOpen() const
{
    return modGlobals::Globals->ChatWindowActive && ChatWindows::Existing();
}

void ChatWindowLink::Open()
{
    ChatWindows::Open();
}

void ChatWindowLink::Show()
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->Show();
}

std::shared_ptr<clsChattingVisitor> ChatWindowLink::CurrentChat() const
{
    ChatWindow *window = ChatWindows::Existing();
    return window ? window->GetCurrentChat() : nullptr;
}

bool ChatWindowLink::CannedResponsesActive() const
{
    ChatWindow *window = ChatWindows::Existing();
    return window && window->GetCannedResponsesActive();
}

void ChatWindowLink::StartChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = ChatWindows::Existing()) {
        window->SetCurrentChat(chat);
        window->StartChat();
    }
}

void ChatWindowLink::AddNewLine()
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->AddNewLine();
}

void ChatWindowLink::UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->UpdateListForChat(chat);
}

void ChatWindowLink::FillCurrentChat()
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->FillCurrentChat();
}

void ChatWindowLink::FillPreviousChatsMenu()
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->FillPreviousChatsMenu();
}

void ChatWindowLink::PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->PreviewUpdated(chat);
}

void ChatWindowLink::EndChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->EndChat(chat);
}

void ChatWindowLink::UploadComplete(const QString &fileName)
{
    if (ChatWindow *window = ChatWindows::Existing())
        window->UploadComplete(fileName, false);
}

void ChatWindowLink::FillSuggestions()
{
    SuggestedCanned::Fill();
}
