// The server's commands that fill or end a chat's record: the lines already exchanged, the end of a
// chat, the pre-chat survey, previous chats, the wrap-up form and the typing preview.
#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/visitorkey.h"
#include "ui/chat/chatwindow.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

using Chat = std::shared_ptr<clsChattingVisitor>;

// The chat window, when it is open and shows chat.
ChatWindow *windowOn(const Chat &chat)
{
    // The flag is tested before the window is asked for; a window showing another chat counts as
    // none, so callers need only one null test.
    if (!modGlobals::Globals->ChatWindowActive)
        return nullptr;
    ChatWindow *window = ChatWindows::Existing();
    return window && window->GetCurrentChat() == chat ? window : nullptr;
}

// Redraws the whole chat, not just its last line, since the callers change parts of the record
// other than the newest line. For a chat not on display only the stored data changes.
void showAgain(const Chat &chat)
{
    if (ChatWindow *window = windowOn(chat))
        window->FillCurrentChat();
}

// For commands whose sub key is just a connection number. The note quotes the sub key as it came,
// not the number read from it.
Chat byConnection(const QString &word, const QString &subKey)
{
    const Chat chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(leadingInt(subKey));
    if (!chat)
        DebugNotes::Record(word + QStringLiteral(" for no known chat: ") + subKey);
    return chat;
}

} // namespace

// The key comes in two forms: a bare connection number, or a visitor key with colons that ends in
// the chat's UID. The ":" tells them apart, and both paths meet at the one null test below.
void MainChats::UpdateCurrentChatPrevLines(const QString &subKey, const QString &data)
{
    Chat chat;
    if (subKey.contains(QLatin1Char(':'))) {
        // site key : address : user name : chat UID; the address may be IPv6.
        const VisitorKeyParts key = splitVisitorKey(subKey, 2);
        // The two fields needed after the address are the user name and the UID; with fewer there
        // is no UID to look up.
        if (key.FieldsAfterAddress < 2) {
            DebugNotes::Record(QStringLiteral("Chat lines dropped: the key names no chat: ") + subKey);
            return;
        }
        chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(key.More.value(0));
        if (!chat)
            DebugNotes::Record(QStringLiteral("Chat lines for no known chat: ") + subKey);
    } else {
        chat = byConnection(QStringLiteral("Chat lines"), subKey);
    }
    if (!chat)
        return;
    chat->ChatSession.CurrentChatReceived(data);
    showAgain(chat);
}

// Clears what still offers the chat, marks it as ended, and then either keeps it for reading or
// removes it from the model.
void MainChats::EndChat(const QString &chatUID)
{
    const Chat chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(chatUID);
    if (chat) {
        // The notification and any pending take go first, since both would otherwise still point
        // at a chat that can no longer be picked up.
        NotificationChatRemove(chat->Connection);
        pendingTakes.remove(chat->Connection);
        // These marks matter for a chat that stays: its typing sign goes out, it no longer counts
        // as waiting for a response, and a later close removes it without sending "@CLOSECHAT:".
        chat->ChatSession.IsFinishedByVisitor = true;
        chat->ChatSession.IsTyping = false;
        chat->ChatSession.IsWaitingForResponse = false;
        // Without an open window even this operator's own chat is removed, as is any chat held by
        // somebody else or still waiting.
        ChatWindow *window = modGlobals::Globals->ChatWindowActive ? ChatWindows::Existing() : nullptr;
        // My chat stays, marked as left, so that its transcript can still be read and wrapped up.
        if (window && chat->TalkingToConnection == modGlobals::Globals->MyConnection)
            window->EndChat(chat);
        else
            modGlobals::ChattingVisitors->RemoveChatter(chatUID);
    } else {
        DebugNotes::Record(QStringLiteral("End of no known chat: ") + chatUID);
    }
    // Runs for an unknown UID too, so the list is brought in line with the model in either case.
    UpdateChatsList();
}

void MainChats::UpdatePreChatSurvey(const QString &subKey, const QString &data)
{
    // site key : address : user name [: connection]
    const VisitorKeyParts key = splitVisitorKey(subKey);
    // At least the user name must follow the address; a connection after it is optional.
    if (key.FieldsAfterAddress < 1) {
        DebugNotes::Record(QStringLiteral("Pre-chat survey dropped: the key names no visitor: ") + subKey);
        return;
    }
    Chat chat;
    // With two fields after the address the second is the connection, which identifies the chat by
    // itself. With one, the chat is searched by site, address and user name, each trimmed.
    if (key.FieldsAfterAddress >= 2)
        chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(
            leadingInt(key.More.value(0).trimmed()));
    else
        chat = modGlobals::ChattingVisitors->ChattingVisitorFromIP(
            key.SiteKey.trimmed(), key.IPAddress.trimmed(), key.UserName.trimmed());
    if (!chat) {
        DebugNotes::Record(QStringLiteral("Pre-chat survey for no known chat: ") + subKey);
        return;
    }
    // The survey is stored before FindDepartment asks the session for a department. A department
    // the chat already has is not overwritten.
    chat->ChatSession.PreChatSurveyReceived(data);
    if (chat->Department.isEmpty())
        chat->Department = chat->ChatSession.FindDepartment();
    showAgain(chat);
}

void MainChats::UpdatePreviousChats(const QString &subKey, const QString &data)
{
    // This key holds no user name, so the lookup below passes an empty one and searches by site
    // and address.
    const VisitorKeyParts key = splitVisitorKey(subKey, 0);
    // A key without ":" cannot hold both a site and an address. The parts split above are not used
    // until this test has passed.
    if (!subKey.contains(QLatin1Char(':'))) {
        DebugNotes::Record(QStringLiteral("Previous chats dropped: the key names no visitor: ") + subKey);
        return;
    }
    const Chat chat =
        modGlobals::ChattingVisitors->ChattingVisitorFromIP(key.SiteKey, key.IPAddress, QString());
    if (!chat) {
        DebugNotes::Record(QStringLiteral("Previous chats for no known chat: ") + subKey);
        return;
    }
    // Set even when the data is empty, so "no previous chats" can be told from "no answer yet".
    chat->ChatSession.PreviousChatsReceived = true;
    chat->ChatSession.PreviousChats = data;
    // Only the menu depends on this data, so the chat itself is not redrawn.
    if (ChatWindow *window = windowOn(chat))
        window->FillPreviousChatsMenu();
}

// Each form replaces the message, type, options and show setting of the one before; only the
// required mark outlives a new form.
void MainChats::UpdateChatWrapUp(const QString &subKey, const QString &data)
{
    const Chat chat = byConnection(QStringLiteral("Wrap-up"), subKey);
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    session.WrapUpMessage = ExtensionMethods::ExtractTag(data, u"Message");
    session.WrapUpType = ExtensionMethods::ExtractTag(data, u"Type");
    session.WrapUpOptions = ExtensionMethods::ExtractTag(data, u"Options");
    // Once required, a later form cannot take that back.
    if (ExtensionMethods::ExtractTag(data, u"Required").compare(QLatin1String("True"), Qt::CaseInsensitive) ==
        0)
        session.WrapUpRequired = true;
    session.WrapUpShow = ExtensionMethods::ExtractTag(data, u"Show");
    // Receiving any form enables the wrap-up, whatever the form's own tags say.
    session.WrapUpEnabled = true;
    showAgain(chat);
}

void MainChats::UpdateChatPreview(const QString &subKey, const QString &data)
{
    const Chat chat = byConnection(QStringLiteral("Preview"), subKey);
    if (!chat)
        return;
    // The preview replaces the one before instead of joining the transcript; the time beside it
    // tells how old the text is.
    chat->ChatSession.PreviewMessage = data;
    chat->ChatSession.PreviewReceived = clsChattingVisitor::Now();
    if (modGlobals::Globals->ChatWindowActive) {
        // The window is told of a preview for any chat, not only the current one, so it has to
        // check the chat it is handed.
        if (ChatWindow *window = ChatWindows::Existing())
            window->PreviewUpdated(chat);
    }
}
