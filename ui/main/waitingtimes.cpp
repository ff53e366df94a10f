// The waiting times between two rebuilds of the chats list: the tick of WaitingTimer counts them up
// in the list or on the board and raises the "Chat Waiting" notice once per chat at 30 seconds.
#include <QStandardItemModel>

#include "model/chats.h"
#include "model/modglobals.h"
#include "ui/main/lazyhtmlview.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

void MainChats::WaitingTimer_Action()
{
    UpdateChatsWaiting();
}

QString MainChats::WaitingScript(const clsChattingVisitor &chat)
{
    // The box id is the client's own (digits and "_"), quoted as the page's ids are text.
    return QStringLiteral("updateWaiting('") + modGlobals::ChattingVisitors->BoardId(chat) +
           QStringLiteral("','") + chat.WaitedFor() + QStringLiteral("',") +
           QString::number(chat.WaitedForSeconds()) + QStringLiteral(");");
}

void MainChats::UpdateChatsWaiting()
{
    bool aChatWaits = false;
    const auto notice30 = [](MainChats &self, const std::shared_ptr<clsChattingVisitor> &chat) {
        if (chat->Notified30 || chat->WaitedForSeconds() < 30)
            return;
        chat->Notified30 = true;
        // A visitor who has gone can no longer be taken: no notice, whose Take would do nothing.
        if (modGlobals::Globals->NotificationChat30 && !chat->ChatSession.IsFinishedByVisitor)
            self.NotificationChat(chat);
    };
    if (modGlobals::Globals->FocusOnChats) {
        for (const auto &chat : modGlobals::ChattingVisitors->List()) {
            if (chat->TalkingToConnection != 0)
                continue;
            aChatWaits = true;
            // Only the client's own texts reach the page's script: the number, the waiting time in
            // words and the seconds.
            w.HTMLChatsList->ExecuteJavaScript(WaitingScript(*chat));
            notice30(*this, chat);
        }
    } else {
        auto *model = qobject_cast<QStandardItemModel *>(w.ListChats->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto chat =
                modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(w.ListChats->RowTag(row));
            if (!chat)
                continue;
            model->item(row, 0)->setText(chat->ListName());
            if (chat->TalkingToConnection != 0)
                continue;
            aChatWaits = true;
            model->item(row, 2)->setText(chat->WaitedFor());
            model->item(row, 2)->setData(QString::number(chat->WaitedForSeconds()), CellTagRole);
            model->item(row, 3)->setText(chat->TalkingToOperatorName());
            notice30(*this, chat);
        }
    }
    if (!aChatWaits)
        w.WaitingTimer.stop();
}
