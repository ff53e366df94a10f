#pragma once
// A recording chat window and chat alerts for the chat events (session/chatports.h). Every call is
// written as "Name(arg|arg)" into the list it is given (usually RecordingNeighbours::calls), so that
// a frame's whole effect reads as one list; chats are named by their UID.
#include <QStringList>
#include <memory>

#include "model/chattingvisitor.h"
#include "session/chatports.h"

class RecordingChatPorts : public ChatWindowView, public ChatAlerts
{
public:
    explicit RecordingChatPorts(QStringList &log)
        : calls(log)
    {}
    QStringList &calls;
    // What the window reports; StartChat makes its chat the current one, as the window does when
    // nothing is held.
    bool open = false;
    bool cannedActive = false;
    std::shared_ptr<clsChattingVisitor> current;

    bool IsOpen() const override { return open; }
    void Open() override { calls << QStringLiteral("Open()"); }
    void Show(ChatOpening how) override
    {
        calls << (how == ChatOpening::Asked ? QStringLiteral("Show()") : QStringLiteral("Show(by itself)"));
    }
    std::shared_ptr<clsChattingVisitor> CurrentChat() const override { return current; }
    bool CannedResponsesActive() const override { return cannedActive; }
    void StartChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how) override
    {
        current = chat;
        record(
            QStringLiteral("StartChat"),
            {uid(chat), how == ChatOpening::Asked ? QStringLiteral("asked") : QStringLiteral("by itself")});
    }
    void AddNewLine() override { calls << QStringLiteral("AddNewLine()"); }
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        record(QStringLiteral("UpdateListForChat"), {uid(chat)});
    }
    void FillCurrentChat() override { calls << QStringLiteral("FillCurrentChat()"); }
    void FillPreviousChatsMenu() override { calls << QStringLiteral("FillPreviousChatsMenu()"); }
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        record(QStringLiteral("PreviewUpdated"), {uid(chat)});
    }
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        record(QStringLiteral("EndChatInWindow"), {uid(chat)});
    }
    void UploadComplete(const QString &fileName) override
    {
        record(QStringLiteral("UploadComplete"), {fileName});
    }
    void FillSuggestions() override { calls << QStringLiteral("FillSuggestions()"); }

    // Notify(key|title|subtitle|text|button|picture|sound), and "|request" for a request notice
    void Notify(const ChatNotice &n) override
    {
        static const QStringList buttons{"None", "Take", "Monitor", "Show"};
        static const QStringList sounds{"ChatRequest", "ChatLine", "Alert", "Silent"};
        QStringList fields{n.key,
                           n.title,
                           n.subtitle,
                           n.text,
                           buttons.at(int(n.button)),
                           n.picture,
                           sounds.at(int(n.sound))};
        if (n.request)
            fields << QStringLiteral("request");
        record(QStringLiteral("Notify"), fields);
    }
    void RemoveChatNotice(qint64 connection) override
    {
        record(QStringLiteral("RemoveChatNotice"), {QString::number(connection)});
    }
    void RemoveAllChatNotices() override { record(QStringLiteral("RemoveAllChatNotices"), {}); }

private:
    static QString uid(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        return chat ? chat->ChatSession.ChatUID : QStringLiteral("null");
    }
    void record(const QString &name, const QStringList &args)
    {
        calls << name + QLatin1Char('(') + args.join(QLatin1Char('|')) + QLatin1Char(')');
    }
};
