#pragma once
// Stands in for the chat coordination where the main window ends all chats at once (shut-down,
// sleep): each call is recorded, and what the chats of the model call for is sent, so that a test
// sees the commands in order with everything else the window sends.
#include <QString>
#include <QStringList>
#include <functional>

#include "model/chats.h"
#include "model/modglobals.h"
#include "session/sessionports.h"

class ClosingChats : public ChatCoordination
{
public:
    ClosingChats(QStringList &events, std::function<void(const QString &)> send)
        : events(events)
        , send(std::move(send))
    {}

    void UpdateChatsList() override {}
    void StopWaitingTimer() override {}
    void CloseAllChats(bool close) override
    {
        events << (close ? QStringLiteral("CloseAllChats(true)") : QStringLiteral("CloseAllChats(false)"));
        const qint64 me = modGlobals::Globals->MyConnection;
        for (const auto &chat : modGlobals::ChattingVisitors->List()) {
            const QString conn = QString::number(chat->Connection);
            if (chat->ChatSession.IsMonitoredByMe)
                send(QStringLiteral("@STOPMONITOR:") + conn);
            else if (chat->TalkingToConnection == me && !chat->IsFinished() && !chat->IsOperatorToOperator())
                send((close ? QStringLiteral("@CLOSECHAT:") : QStringLiteral("@LEAVE:")) + conn);
        }
    }

    // One own chat (connection mine) and one that this operator monitors (monitored).
    static void AddOwnAndMonitoredChats(qint64 mine, qint64 monitored)
    {
        auto own = std::make_shared<clsChattingVisitor>();
        own->Connection = mine;
        own->ChatSession.ChatUID = QStringLiteral("own");
        own->TalkingToConnection = modGlobals::Globals->MyConnection;
        modGlobals::ChattingVisitors->Append(own);
        auto watched = std::make_shared<clsChattingVisitor>();
        watched->Connection = monitored;
        watched->ChatSession.ChatUID = QStringLiteral("watched");
        watched->TalkingToConnection = modGlobals::Globals->MyConnection + 1;
        watched->ChatSession.IsMonitoredByMe = true;
        modGlobals::ChattingVisitors->Append(watched);
    }

private:
    QStringList &events;
    std::function<void(const QString &)> send;
};
