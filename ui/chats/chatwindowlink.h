#pragma once
// The chat window as the chat events reach it: the window the chat window installs (ChatWindows),
// open while Globals.ChatWindowActive says so.
#include "session/chatports.h"

class ChatWindowLink : public ChatWindowView
{
public:
    bool IsOpen() const override;
    void Open() override;
    void Show() override;
    std::shared_ptr<clsChattingVisitor> CurrentChat() const override;
    bool CannedResponsesActive() const override;
    void StartChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void AddNewLine() override;
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void FillCurrentChat() override;
    void FillPreviousChatsMenu() override;
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    void UploadComplete(const QString &fileName) override;
    void FillSuggestions() override;
};
