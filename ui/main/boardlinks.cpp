// Clicks on the chats board: a box takes the waiting chat, opens my own, or monitors another
// operator's chat once the operator has said so. Other links leave through the link policy.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/urlopener.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

bool monitoredBySomeoneElse(const clsChattingVisitor &chat)
{
    return !chat.MonitoredBy.isEmpty() &&
           chat.MonitoredBy.compare(modGlobals::Globals->MyName, Qt::CaseInsensitive) != 0;
}

} // namespace

void MainChats::SetMonitorQuestion(MonitorQuestion ask)
{
    monitorQuestion = std::move(ask);
}

void MainChats::AskMonitor(const QString &message, const QString &button, std::function<void(bool)> answered)
{
    if (monitorQuestion) {
        monitorQuestion(message, button, std::move(answered));
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QString(), message, QMessageBox::NoButton, &w);
    box->setTextFormat(Qt::PlainText);
    QPushButton *monitor = box->addButton(button, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(monitor);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [box, monitor, answered = std::move(answered)](int) {
        answered(box->clickedButton() == monitor);
    });
    box->open();
}

bool MainChats::HTMLChatsList_CancelLoad(const QString &url)
{
    const auto &g = *modGlobals::Globals;
    if (!g.CanChat && !g.CanTrain)
        return true;
    if (!url.contains(QLatin1String("chat://"), Qt::CaseInsensitive)) {
        // The board is never replaced by another page: the link leaves through the policy.
        UrlOpener::System().Open(url);
        return true;
    }
    const qint64 connection = leadingInt(url.mid(7));
    const auto chat =
        connection > 0 ? modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection) : nullptr;
    if (!chat) {
        DebugNotes::Record(QStringLiteral("Chats board: no chat for ") + url);
        return true;
    }
    if (chat->TalkingToConnection == 0) {
        if (g.CanChat)
            SendTake(chat);
    } else if (chat->TalkingToConnection == g.MyConnection) {
        OpenInChatWindow(chat);
    } else {
        if (monitoredBySomeoneElse(*chat))
            return true;
        if (g.CanTrain) {
            if (chat->ChatSession.IsMonitoredByMe) {
                OpenInChatWindow(chat);
            } else {
                // The question opens after the view has its answer; what it decides is applied to
                // the chat as it is then.
                const QString message = QStringLiteral("Do you want to monitor the chat session with ") +
                                        chat->Name + QStringLiteral(" and operator ") +
                                        chat->TalkingToOperatorName() + QLatin1Char('?');
                const QString button = QStringLiteral("Monitor Chat With ") +
                                       QString(chat->Name).replace(QLatin1Char('&'), QLatin1String("&&"));
                QTimer::singleShot(0, this, [this, message, button, connection] {
                    AskMonitor(message, button, [this, connection](bool yes) {
                        if (yes)
                            MonitorFromBoard(connection);
                    });
                });
                return true;
            }
        }
    }
    NotificationChatRemove(chat->Connection);
    return true;
}

void MainChats::MonitorFromBoard(qint64 connection)
{
    const auto &g = *modGlobals::Globals;
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    // The chat may have ended, been taken back or got another monitor while the question was open.
    if (!chat || !g.CanTrain || chat->TalkingToConnection == 0 ||
        chat->TalkingToConnection == g.MyConnection || monitoredBySomeoneElse(*chat)) {
        DebugNotes::Record(QStringLiteral("Chats board: chat %1 no longer to be monitored").arg(connection));
        return;
    }
    if (chat->ChatSession.IsMonitoredByMe)
        OpenInChatWindow(chat);
    else
        SendMonitor(chat);
    NotificationChatRemove(chat->Connection);
}
