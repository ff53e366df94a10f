// The waiting times between two rebuilds of the chats list: the tick of WaitingTimer counts them up
// in the list or on the board and raises the "Chat Waiting" notice once per chat at 30 seconds.
// A tick runs every second while a chat waits, so its cost must not grow with what the chats
// hold: the list's cells read their chat when painted, and the notices are looked for only when
// one can be due.
#include <QRegion>
#include <QStandardItemModel>
#include <algorithm>
#include <limits>

#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/main/lazyhtmlview.h"
#include "ui/main/listbox.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {
constexpr qint64 kNoticeSeconds = 30;
} // namespace

void MainChats::WaitingTimer_Action()
{
    UpdateChatsWaiting();
}

QString MainChats::WaitingScript(const clsChattingVisitor &chat)
{
    return WaitingScript(chat, modGlobals::ChattingVisitors->BoardId(chat));
}

QString MainChats::WaitingScript(const clsChattingVisitor &chat, const QString &boardId)
{
    // The box id is the client's own (digits and "_"), quoted as the page's ids are text.
    return QStringLiteral("updateWaiting('") + boardId + QStringLiteral("','") + chat.WaitedFor() +
           QStringLiteral("',") + QString::number(chat.WaitedForSeconds()) + QStringLiteral(");");
}

void MainChats::UpdateChatsWaiting()
{
    const bool board = modGlobals::Globals->FocusOnChats;
    const auto &chats = modGlobals::ChattingVisitors->List();
    const auto waits = [board](const clsChattingVisitor &chat) {
        return chat.TalkingToConnection == 0 && (board || !chat.ChatSession.IsOtherOperator);
    };
    const qint64 nowMs = clsChattingVisitor::Now().toMSecsSinceEpoch();
    bool aChatWaits = false;

    if (noticeDueMs == 0 || nowMs >= noticeDueMs) {
        qint64 nextDueMs = std::numeric_limits<qint64>::max();
        for (const auto &chat : chats) {
            if (!waits(*chat))
                continue;
            aChatWaits = true;
            if (chat->Notified30)
                continue;
            const qint64 waited = chat->WaitedForSeconds();
            if (waited < kNoticeSeconds) {
                nextDueMs = qMin(nextDueMs, nowMs + (kNoticeSeconds - waited) * 1000);
                continue;
            }
            chat->Notified30 = true;
            // A visitor who has gone can no longer be taken: no notice, whose Take would do nothing.
            if (modGlobals::Globals->NotificationChat30 && !chat->ChatSession.IsFinishedByVisitor)
                NotificationChat(chat);
        }
        noticeDueMs = nextDueMs;
    } else {
        aChatWaits =
            std::any_of(chats.cbegin(), chats.cend(), [&](const auto &chat) { return waits(*chat); });
    }

    if (board) {
        // One script for the whole board rather than one call for each box. Only the client's own
        // texts reach it: the box ids, the waiting times in words and the seconds.
        const QHash<const clsChattingVisitor *, QString> ids = modGlobals::ChattingVisitors->BoardIds();
        QString script;
        for (const auto &chat : chats) {
            if (waits(*chat) && !chat->ChatSession.IsOtherOperator)
                script += WaitingScript(*chat, ids.value(chat.get()));
        }
        if (!script.isEmpty())
            w.HTMLChatsList->ExecuteJavaScript(script);
    } else if (w.ListChats->isVisible()) {
        // The cells read their chats when painted: only the rows on screen are drawn again, and
        // of them only the columns that change with the time or the chat's marks.
        ListBox &list = *w.ListChats;
        QRegion changing;
        for (const int column : {0, 2, 3})
            changing += QRect(list.columnViewportPosition(column), 0, list.columnWidth(column),
                              list.viewport()->height());
        list.viewport()->update(changing);
    }
    if (!aChatWaits)
        w.WaitingTimer.stop();
}
