// The conversation of chats in progress as the server sends it: visitor lines, typing flags, the
// lines of monitored chats, whispers, and lines and links from other operators; and the chats with
// other operators themselves.
#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "ui/canned/suggestedcannedport.h"
#include "ui/chat/chatwindow.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

using Chat = std::shared_ptr<clsChattingVisitor>;

// Null whenever no chat window is up, so each caller has to test the result; asking through here
// does not open one.
ChatWindow *openWindow()
{
    return modGlobals::Globals->ChatWindowActive ? ChatWindows::Existing() : nullptr;
}

// A waiting chat carries 0 here and a chat held by another operator carries that operator's
// connection, so only chats this operator holds match.
bool isMine(const clsChattingVisitor &chat)
{
    return chat.TalkingToConnection == modGlobals::Globals->MyConnection;
}

// "number:rest" as many payloads are: the number the text before the first ":" begins with, and the
// text after it (empty, with a note, when there is no ":").
std::pair<qint64, QString> numberAndRest(const QString &word, const QString &text)
{
    // Only the first ":" splits: "17:Anna:x" gives 17 and "Anna:x", so later colons stay in the
    // text.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        DebugNotes::Record(word + QStringLiteral(": no \":\", the rest read as empty: ") + text);
        return {leadingInt(text), QString()};
    }
    return {leadingInt(text.left(colon)), text.mid(colon + 1)};
}

Chat visitorChat(const QString &word, qint64 connection)
{
    const Chat chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (!chat)
        DebugNotes::Record(word + QStringLiteral(" for no known chat: ") + QString::number(connection));
    return chat;
}

} // namespace

// Stores the line in the chat's session first and only then decides how to show it, so the
// transcript is complete whether a window is open, shows another chat or does not exist.
void MainChats::UpdateChatText(qint64 connection, const QString &text)
{
    const Chat chat = visitorChat(QStringLiteral("@MESSAGE"), connection);
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    session.AddLineFromVisitor(text, chat->Name);
    // The visitor's leaving arrives as an ordinary chat line. It counts only when the whole text
    // matches, ignoring case; the flag then stops canned suggestions here and makes a later close
    // drop the chat without telling the server.
    if (text.compare(QLatin1String("Visitor has left the conversation."), Qt::CaseInsensitive) == 0)
        session.IsFinishedByVisitor = true;
    ChatWindow *window = openWindow();
    // With no window there is nothing to redraw, so the notification is the only sign of the line.
    if (!window) {
        NotificationNewMessage(chat, text);
        return;
    }
    // Compares the shared pointers, so the window must hold the very object that the chats model
    // holds. A line for a chat in the background raises a notification instead of a redraw.
    if (window->GetCurrentChat() == chat) {
        window->AddNewLine();
        if (window->GetCannedResponsesActive() && !session.IsFinishedByVisitor)
            SuggestedCanned::Fill();
    } else {
        NotificationNewMessage(chat, text);
    }
    // The row in the window's own list is refreshed only for a chat this operator holds; lines of
    // monitored chats come through UpdateChatMonitoredText, which refreshes without this test.
    if (isMine(*chat))
        window->UpdateListForChat(chat);
}

// One handler serves all the typing words: the last character of the word says on or off, a "C" in
// it says who is typing, and the data begins with the connection.
void MainChats::UpdateChatTyping(const QString &word, const QString &data)
{
    // section gives the text before the first ":" or, when there is none, the whole data, so a
    // bare number works too.
    const qint64 connection = leadingInt(data.section(QLatin1Char(':'), 0, 0));
    // A word ending in "1" switches the flag on; any other ending switches it off.
    const bool on = word.endsWith(QLatin1Char('1'));
    // "@C1"/"@MC1" are the other operator typing in an operator chat; the rest the visitor typing.
    const bool operatorTyping = word.contains(QLatin1Char('C'));
    // The connection number does not say which kind of chat is meant, so the word has to pick the
    // lookup.
    const Chat chat = operatorTyping
                          ? modGlobals::ChattingVisitors->ChattingOperatorFromConnection(connection)
                          : modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (!chat) {
        DebugNotes::Record(word + QStringLiteral(" for no known chat: ") + data);
        return;
    }
    if (operatorTyping)
        chat->ChatSession.IsOperatorTyping = on;
    else
        chat->ChatSession.IsTyping = on;
    // The flag is already stored, so without a window nothing more is needed; typing raises no
    // notification.
    if (ChatWindow *window = openWindow())
        window->UpdateListForChat(chat);
}

// Data is "connection:speaker TAB line": "12:Anna", a TAB and "Hello" add the line "Hello" to the
// chat on connection 12.
void MainChats::UpdateChatMonitoredText(const QString &word, const QString &data)
{
    const auto [connection, rest] = numberAndRest(word, data);
    const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        DebugNotes::Record(word + QStringLiteral(": no TAB, the line read as empty"));
    // Without a TAB the whole rest is taken as the speaker and an empty line is still added to the
    // chat.
    const QString speaker = tab >= 0 ? rest.left(tab) : rest;
    const QString line = tab >= 0 ? rest.mid(tab + 1) : QString();
    const Chat chat = visitorChat(word, connection);
    if (!chat)
        return;
    // "@MONITORC" marks the operator's side and uses the speaker as sent. Any other word is the
    // visitor's side, which goes under the chat's stored name, and the speaker in the payload is
    // not used.
    if (word == QLatin1String("@MONITORC"))
        chat->ChatSession.AddLineFromOperator(line, speaker);
    else
        chat->ChatSession.AddLineFromVisitor(line, chat->Name);
    ChatWindow *window = openWindow();
    // Lines of monitored chats raise no notification; without a window they are only kept in the
    // session.
    if (!window)
        return;
    if (window->GetCurrentChat() == chat) {
        window->AddNewLine();
        if (window->GetCannedResponsesActive())
            SuggestedCanned::Fill();
    }
    window->UpdateListForChat(chat);
}

// The sub key is "connection:operator name" and the text comes separately, so a ":" in the
// whispered text cannot disturb the split.
void MainChats::UpdateChatWhisperFromOperator(const QString &subKey, const QString &text)
{
    const auto [connection, operatorName] = numberAndRest(QStringLiteral("@WHISPER"), subKey);
    const Chat chat = visitorChat(QStringLiteral("@WHISPER"), connection);
    if (!chat)
        return;
    chat->ChatSession.AddLineWhisperFromOperator(text, operatorName);
    // The whisper is already stored; it is drawn at once only if its chat is the current one, and
    // otherwise just the row in the list is refreshed.
    if (ChatWindow *window = openWindow()) {
        if (window->GetCurrentChat() == chat)
            window->AddNewLine();
        window->UpdateListForChat(chat);
    }
}

// The other operator takes the visitor's place in an operator chat, which is why the line goes in
// as a visitor's line under that operator's name.
void MainChats::UpdateChatTextFromClient(qint64 connection, const QString &text)
{
    const Chat chat = OperatorChatFor(connection);
    if (!chat)
        return;
    chat->ChatSession.AddLineFromVisitor(text, chat->Name);
    ShowOperatorLine(chat);
}

// Data is "link name TAB address", while AddLinkFromVisitor takes the address first and the link
// name last.
void MainChats::UpdateLinkFromClient(qint64 connection, const QString &data)
{
    const Chat chat = OperatorChatFor(connection);
    if (!chat)
        return;
    const qsizetype tab = data.indexOf(QLatin1Char('\t'));
    // Without a TAB the whole data becomes the link's name and the address stays empty.
    const QString linkName = tab >= 0 ? data.left(tab) : data;
    const QString url = tab >= 0 ? data.mid(tab + 1) : QString();
    chat->ChatSession.AddLinkFromVisitor(url, chat->Name, linkName);
    ShowOperatorLine(chat);
}

void MainChats::MonitorOperatorClosed(const QString &) {}

// Finds the chat with this operator or starts one. The result is null only when StartChatOperator
// does not find the operator in the list, and both callers then drop the line.
std::shared_ptr<clsChattingVisitor> MainChats::OperatorChatFor(qint64 connection)
{
    Chat chat = modGlobals::ChattingVisitors->ChattingOperatorFromConnection(connection);
    if (!chat)
        chat = StartChatOperator(connection);
    if (!chat)
        DebugNotes::Record(
            QStringLiteral("A line from operator %1, who is not in the operators list, dropped")
                .arg(connection));
    return chat;
}

// Uses Open rather than Existing, so a window is there even for the first line. The current chat
// is redrawn, the row is refreshed for any chat, and Show comes last, after the contents are up to
// date.
void MainChats::ShowOperatorLine(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // A line from another operator always brings the chat window up.
    ChatWindow &window = ChatWindows::Open();
    if (window.GetCurrentChat() == chat)
        window.AddNewLine();
    window.UpdateListForChat(chat);
    window.Show();
}

// May be called again for the same operator: a chat that exists is reused and merely opened in the
// window, so there are never two chats for one connection through here.
std::shared_ptr<clsChattingVisitor> MainChats::StartChatOperator(qint64 connection)
{
    const auto op = modGlobals::Operators->OperatorFromConnection(connection);
    if (!op)
        return nullptr;
    Chat chat = modGlobals::ChattingVisitors->ChattingOperatorFromConnection(op->Connection);
    if (!chat) {
        chat = std::make_shared<clsChattingVisitor>();
        chat->Connection = op->Connection;
        chat->Name = op->Name;
        // The chat belongs to this operator from the start, so the tests for "mine" hold without
        // an answer from the server.
        chat->TalkingToConnection = modGlobals::Globals->MyConnection;
        chat->ConnectedDate = clsChattingVisitor::Now();
        // The UID is made up locally, "O17" for connection 17. Closing looks a chat up by its UID,
        // so an operator chat needs one of its own.
        chat->ChatSession.ChatUID = QStringLiteral("O") + QString::number(op->Connection);
        // This flag keeps the chat out of the main window's list and lets it be closed without a
        // question or a command to the server.
        chat->ChatSession.IsOtherOperator = true;
        // Appended only once its fields are filled, so whoever finds the chat in the model sees it
        // complete.
        modGlobals::ChattingVisitors->Append(chat);
    }
    OpenInChatWindow(chat);
    return chat;
}

void MainChats::StartChatToOperator(qint64 connection)
{
    // Lines other operators send still open their chat; starting one needs the right.
    if (!modGlobals::Globals->CanChatToOtherOps)
        return;
    StartChatOperator(connection);
}
