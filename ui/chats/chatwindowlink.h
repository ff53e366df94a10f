/*
 * Implements the chat events' view interface on top of a window source and a suggestions window.
 * It has no state beyond the two references, so whether a window exists is decided at each call. A
 * caller can therefore use it before the chat window is made or after it is gone.
 */
#pragma once
// The chat window as the chat events reach it: the window of the source it is handed, open while
// Globals.ChatWindowActive says so.
#include "session/chatports.h"

class ChatWindowSource;
class SuggestedCannedWindow;

class ChatWindowLink : public ChatWindowView
{
public:
    ChatWindowLink(ChatWindowSource &windows, SuggestedCannedWindow &suggestions)
        : m_windows(windows)
        , m_suggestions(suggestions)
    {}

    bool IsOpen() const override;
    void Open() override;
    void Show(ChatOpening how) override;
    std::shared_ptr<clsChattingVisitor> CurrentChat() const override;
    bool CannedResponsesActive() const override;
    void StartChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how) override;
    void AddNewLine() override;
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void FillCurrentChat() override;
    void FillPreviousChatsMenu() override;
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void UploadComplete(const QString &fileName) override;
    void FillSuggestions() override;

private:
    // Held by reference and not owned: both objects must outlive this link.
    ChatWindowSource &m_windows;
    SuggestedCannedWindow &m_suggestions;
};
