#pragma once
// What the main window asks of the chat window (WindowChats): showing a chat, keeping its list of
// chats current, following the chat's events, and closing. The main window calls these only
// while the chat window is open (Globals.ChatWindowActive), except Open, which makes it.
//
// The chat window implements ChatWindow; the main window's ChatWindowPort is the ChatWindowSource it
// hands to the parts that open or reach the chat window.
#include <QString>
#include <memory>

#include "session/chatports.h"

class clsChattingVisitor;

class ChatWindow
{
public:
    virtual ~ChatWindow() = default;

    // The chat the window shows; null when none.
    virtual std::shared_ptr<clsChattingVisitor> GetCurrentChat() const = 0;
    // Makes chat the one the window shows next (StartChat or FillCurrentChat show it). Asked for by
    // the operator, or coming by itself while the window shows none, it is; else StartChat lists it
    // beside the chat shown, where it waits for him, marked and named above the conversation.
    virtual void SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how) = 0;
    // True while the suggested-responses window is switched on for the chat window.
    virtual bool GetCannedResponsesActive() const = 0;
    // Brings the window up: to the front with the keyboard when the operator asked for it, else
    // without taking the keyboard from the window he works in.
    virtual void Show(ChatOpening how) = 0;
    // Shows the current chat: selects its row, pre-fills the greeting, asks once for previous chats and
    // visit.
    virtual void StartChat() = 0;
    // Rebuilds the window's list of own and monitored chats, keeping the current chat selected.
    virtual void UpdateChatsList() = 0;
    // Adds or refreshes the row of an own, monitored or operator-to-operator chat (typing/waiting flag,
    // picture, status).
    virtual void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // Shows the current chat's newest line; nothing when it has none.
    virtual void AddNewLine() = 0;
    // Shows the current chat again in full: transcript, visit detail, status line, input, menus.
    virtual void FillCurrentChat() = 0;
    // The visitor has ended the chat (marked so by the caller): rebuilds the list, shows the chat again
    // when it is the current chat.
    virtual void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // Runs the preview script in the transcript when chat is the current chat.
    virtual void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // Shows chat's visit detail when chat is the current chat and has one.
    virtual void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // The window's leave-and-close of the current chat, wrap-up rule and busy release included.
    virtual void LeaveChat() = 0;
    // Closes the window with its close handling (leaves every chat, then the main list is rebuilt).
    virtual void Close() = 0;
    // Rebuilds the "Previous Chats" menu from the current chat's PreviousChats.
    virtual void FillPreviousChatsMenu() = 0;
    // A file the server has stored: sends it in the chat uploading it, asking first unless skipConfirmation.
    virtual void UploadComplete(const QString &fileName, bool skipConfirmation) = 0;
};

// Where the chat window comes from.
class ChatWindowSource
{
public:
    virtual ~ChatWindowSource() = default;
    // The open chat window; nullptr while it is closed.
    virtual ChatWindow *Existing() = 0;
    // The chat window, made and opened first when it is closed.
    virtual ChatWindow &Open() = 0;
};
