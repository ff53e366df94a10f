/*
 * Keeps a chat window double's state in public fields, so that a test can read the recorded calls
 * in order and preset what the getters answer. The same object plays both roles: as source it
 * hands out itself, and as window it appends a text to calls for each command, while the getters
 * and Existing() leave no trace. Open() and Close() move the open field and the global flag
 * together. The port must outlive the object, because the destructor uses it again.
 */
#pragma once
// Stands in for the chat window while it lives: records every call the main window makes, one
// text per call ("StartChat", "SetCurrentChat Alice asked", "UploadComplete brochure.pdf false"), and
// opens and closes as the real window does (Globals.ChatWindowActive follows). It takes the real
// chat window's place in the main window's chat window port while it lives.
#include <QStringList>

#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/chat/chatwindow.h"
#include "ui/chat/chatwindowport.h"

class RecordingChatWindow : public ChatWindow, public ChatWindowSource
{
public:
    explicit RecordingChatWindow(ChatWindowPort &port, bool startOpen = false)
        : m_port(port)
    {
        port.Replace(this);
        // Goes through Open(), so calls then begins with "Open", which a test comparing the whole
        // list has to expect.
        if (startOpen)
            Open();
    }
    ~RecordingChatWindow() override
    {
        // The main window's own chat window comes back.
        m_port.Replace(nullptr);
        // The flag is global and outlives this object; left true, it would tell whatever runs next
        // that a chat window is active.
        if (open)
            modGlobals::Globals->ChatWindowActive = false;
    }
    // The port was given this object's address, and a copy's destructor would reset the port while
    // the original still stands in.
    RecordingChatWindow(const RecordingChatWindow &) = delete;
    RecordingChatWindow &operator=(const RecordingChatWindow &) = delete;

    ChatWindowPort &m_port;
    QStringList calls;
    bool open = false;
    // Changed here only by SetCurrentChat: EndChat, LeaveChat and Close leave it set, so
    // GetCurrentChat still returns the ended chat.
    std::shared_ptr<clsChattingVisitor> current;
    bool cannedResponsesActive = false;

    // ChatWindowSource
    ChatWindow *Existing() override { return open ? this : nullptr; }
    ChatWindow &Open() override
    {
        // Opening an open window records nothing: startOpen followed by Open() leaves a single
        // "Open" in calls.
        if (!open) {
            calls << QStringLiteral("Open");
            open = true;
            modGlobals::Globals->ChatWindowActive = true;
        }
        return *this;
    }

    // ChatWindow
    std::shared_ptr<clsChattingVisitor> GetCurrentChat() const override { return current; }
    void SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how) override
    {
        current = chat;
        calls << QStringLiteral("SetCurrentChat ") + name(chat) +
                     (how == ChatOpening::Asked ? QStringLiteral(" asked") : QStringLiteral(" by itself"));
    }
    bool GetCannedResponsesActive() const override { return cannedResponsesActive; }
    void Show(ChatOpening how) override
    {
        // Only records: a Show on a closed window leaves open false, and Existing() still returns
        // null.
        calls << (how == ChatOpening::Asked ? QStringLiteral("Show") : QStringLiteral("Show by itself"));
    }
    void StartChat() override { calls << QStringLiteral("StartChat"); }
    void UpdateChatsList() override { calls << QStringLiteral("UpdateChatsList"); }
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        calls << QStringLiteral("UpdateListForChat ") + name(chat);
    }
    void AddNewLine() override { calls << QStringLiteral("AddNewLine"); }
    void FillCurrentChat() override { calls << QStringLiteral("FillCurrentChat"); }
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        calls << QStringLiteral("EndChat ") + name(chat);
    }
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        calls << QStringLiteral("PreviewUpdated ") + name(chat);
    }
    void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        calls << QStringLiteral("VisitDetailReceived ") + name(chat);
    }
    void LeaveChat() override { calls << QStringLiteral("LeaveChat"); }
    void Close() override
    {
        // Recorded on each call, even when the window is already closed, unlike Open().
        calls << QStringLiteral("Close");
        open = false;
        modGlobals::Globals->ChatWindowActive = false;
    }
    void FillPreviousChatsMenu() override { calls << QStringLiteral("FillPreviousChatsMenu"); }
    void UploadComplete(const QString &fileName, bool skipConfirmation) override
    {
        calls << QStringLiteral("UploadComplete ") + fileName +
                     (skipConfirmation ? QStringLiteral(" true") : QStringLiteral(" false"));
    }

private:
    static QString name(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        // The name is copied into the text at the time of the call, so a later rename does not
        // alter earlier records.
        return chat ? chat->Name : QStringLiteral("(none)");
    }
};
