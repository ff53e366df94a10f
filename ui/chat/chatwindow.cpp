/*
 * Routes requests for the chat window to the installed source, or to a placeholder while none is
 * installed. The route is looked up at each call, so a new source takes effect at once. Without
 * one, Existing gives null while Open still returns a usable reference, whose window notes Show
 * and StartChat and otherwise does nothing or answers empty.
 */
#include "ui/chat/chatwindow.h"

#include "session/pendingneighbours.h"

namespace {

// Until the chat window exists: it never opens, and a path that would open it says so in the debug
// notes instead of doing half of its work.
class PendingChatWindow : public ChatWindow, public PendingNeighbour
{
public:
    PendingChatWindow()
        : PendingNeighbour("ChatWindow")
    {}
    std::shared_ptr<clsChattingVisitor> GetCurrentChat() const override { return nullptr; }
    void SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &) override {}
    bool GetCannedResponsesActive() const override { return false; }
    void Show() override { NotBuilt("Show"); }
    void StartChat() override { NotBuilt("StartChat"); }
    void UpdateChatsList() override {}
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &) override {}
    void AddNewLine() override {}
    void FillCurrentChat() override {}
    void EndChat(const std::shared_ptr<clsChattingVisitor> &) override {}
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &) override {}
    void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &) override {}
    void LeaveChat() override {}
    void Close() override {}
    void FillPreviousChatsMenu() override {}
    void UploadComplete(const QString &, bool) override {}
};

// Existing stays null even after Open, so code that checks it first treats the chat window as
// closed.
class PendingSource : public ChatWindowSource
{
public:
    ChatWindow *Existing() override { return nullptr; }
    ChatWindow &Open() override { return m_window; }
    const PendingChatWindow &Window() const { return m_window; }

private:
    PendingChatWindow m_window;
};

PendingSource pending;
// Not owned: whoever installs a source must reset this to nullptr before destroying it.
ChatWindowSource *installed = nullptr;

ChatWindowSource &source()
{
    return installed ? *installed : pending;
}

} // namespace

void ChatWindows::SetSource(ChatWindowSource *source)
{
    installed = source;
}

ChatWindowSource *ChatWindows::Source()
{
    return installed;
}

ChatWindow *ChatWindows::Existing()
{
    return source().Existing();
}

ChatWindow &ChatWindows::Open()
{
    return source().Open();
}

// Gives access to the placeholder's notes, and null as soon as a real source is installed.
const PendingNeighbour *ChatWindows::Pending()
{
    return installed ? nullptr : &pending.Window();
}
