#pragma once
// What the chat events (session/chatevents.h) need of the windows: the chat window, and the alerts
// that tell the operator of a chat (notifications and sounds). The main window's chat panels
// implement them; tests use recording fakes.
#include <QString>
#include <memory>

class clsChattingVisitor;

// One notification for the operator, with what the operator hears.
struct ChatNotice
{
    // The action the notification offers; None where the operator's rights would make it do nothing.
    // Show brings up a chat that is already the operator's.
    enum class Button { None, Take, Monitor, Show };
    // ChatRequest and ChatLine are the client's own two sounds, played whatever becomes of the
    // notification. A visitor alert plays none of them: the notification server sounds its alert,
    // or nothing for a kind the client does not know.
    enum class Sound { ChatRequest, ChatLine, Alert, Silent };

    QString title;
    QString subtitle;
    QString text;
    Button button = Button::None;
    // "@CHAT:" or "@MONITOR:" and the connection, or "@SHOW:" and the chat UID of a chat that waits
    // for the operator: the click on it, and its removal, find the chat by it. Empty for visitor
    // alerts.
    QString key;
    // The chat UID of the chat it names, where the chats list knows it: its action acts on that
    // chat only, never on another behind the same connection number.
    QString chatUID;
    // A picture of the lists ("user_id.png"); empty for none.
    QString picture;
    Sound sound = Sound::ChatRequest;
    // It offers a chat waiting in the queue ("@CHAT:" key): a chat has at most one such notice open,
    // and it goes when the chat leaves the queue.
    bool request = false;
};

// The notifications and sounds that tell the operator of chats.
class ChatAlerts
{
public:
    virtual ~ChatAlerts() = default;
    virtual void Notify(const ChatNotice &notice) = 0;
    // Takes away the notifications offering the chat of that connection.
    virtual void RemoveChatNotice(qint64 connection) = 0;
    // Takes away every notification that offers or shows a chat ("@CHAT:", "@MONITOR:", "@SHOW:"):
    // the session whose chats they name has ended.
    virtual void RemoveAllChatNotices() = 0;
};

// The operator's acts in the client: every key he presses and every mouse button, counted. The
// answer to a request of his (a take, a monitoring) is his own act only while the count has not
// moved since he asked; once he has done anything else, it comes by itself.
class OperatorActs
{
public:
    virtual ~OperatorActs() = default;
    virtual quint64 Count() const = 0;
};

// How a chat comes to the chat window. The operator's own choice (a click or a double click on
// the chat, the button or key that shows the chat waiting longest, a notification's action, Take on
// a chat already his, a chat he starts with another operator, and the server's answer to his take
// or monitoring when he has done nothing since he asked) shows it at once. Anything else (an answer
// that comes after he went on with something else, "@ACCEPTCHAT", a chat another operator starts)
// is shown only when the window shows no chat; otherwise it is listed, and waits for him, marked
// and named. Either way the window takes the keyboard only when he asked.
enum class ChatOpening { ByItself, Asked };

// The chat window as the chat events see it. Open: made and shown as the chat window
// (Globals.ChatWindowActive); every call but IsOpen and Open acts on the window only while it exists.
class ChatWindowView
{
public:
    virtual ~ChatWindowView() = default;
    virtual bool IsOpen() const = 0;
    // Makes and opens the window when it is closed, without taking the keyboard.
    virtual void Open() = 0;
    // Brings the window to the front: with the keyboard when the operator asked for it, else without
    // taking the keyboard from the window he works in.
    virtual void Show(ChatOpening how) = 0;
    // The chat the window shows; null when none or when there is no window.
    virtual std::shared_ptr<clsChattingVisitor> CurrentChat() const = 0;
    // True while the suggested responses follow the window's chat.
    virtual bool CannedResponsesActive() const = 0;
    // Makes chat the window's current chat and shows it when the operator asked for it or the window
    // shows none; else lists it beside the chat shown.
    virtual void StartChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how) = 0;
    // Shows the current chat's newest line.
    virtual void AddNewLine() = 0;
    virtual void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // Shows the current chat again in full.
    virtual void FillCurrentChat() = 0;
    virtual void FillPreviousChatsMenu() = 0;
    virtual void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // The visitor has ended chat, which stays in the window marked as left.
    virtual void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // A file the server has stored for the chat uploading it.
    virtual void UploadComplete(const QString &fileName) = 0;
    // Fills the suggested responses for the current chat's newest line.
    virtual void FillSuggestions() = 0;
};
