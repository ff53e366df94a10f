// The chat window's run-time menus: handing the chat on to another operator or a department, the
// canned responses, the visitor's previous chats, and sending a file the server has stored.
//
// The menus are built from the lists of the moment the window opens; they are not rebuilt when
// the server sends new operators or canned responses. Captions come from outside (names,
// departments, responses), so "&" is doubled; the raw text rides in the action's data.
#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

#include "core/debugnotes.h"
#include "core/textchars.h"
#include "model/canned.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatsheets.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/dialogs/windowsendfile.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

struct TransferEntry
{
    QString text;
    QString tag;
};

// Operators other than this one, the departments, then "All"; "-" is a separator.
std::vector<TransferEntry> TransferEntries()
{
    std::vector<TransferEntry> entries;
    const auto operators = modGlobals::Operators;
    const QString departments = operators ? operators->Departments() : QString();
    if (operators) {
        for (const auto &op : operators->List()) {
            if (op->Connection != G().MyConnection)
                entries.push_back({op->NameDeptStatus(), QString::number(op->Connection)});
        }
    }
    if (!departments.isEmpty()) {
        entries.push_back({QStringLiteral("-"), QString()});
        for (const QString &department : departments.split(modGlobals::vbTab)) {
            if (!department.isEmpty())
                entries.push_back({department, QStringLiteral("D")});
        }
    }
    entries.push_back({QStringLiteral("-"), QString()});
    entries.push_back({QStringLiteral("Send Transfer Request To All"), QStringLiteral("All")});
    return entries;
}

void RemoveTopMenu(QMenuBar *bar, QMenu *menu)
{
    if (!menu)
        return;
    bar->removeAction(menu->menuAction());
    menu->deleteLater();
}

} // namespace

QMenu *WindowChats::TopMenu(const QString &name) const
{
    for (QAction *action : menuBar()->actions()) {
        if (action->menu() && action->menu()->objectName() == name)
            return action->menu();
    }
    return nullptr;
}

// ---- Transfer

void WindowChats::CreateTransferMenu()
{
    const std::vector<TransferEntry> entries = TransferEntries();
    auto fill = [this, &entries](QMenu *menu) {
        for (const TransferEntry &entry : entries) {
            if (entry.text == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(ChatSheets::Caption(entry.text));
            action->setData(QStringList{entry.tag, entry.text});
            connect(action, &QAction::triggered, this,
                    [this, tag = entry.tag, text = entry.text] { TransferChat(tag, text); });
        }
    };

    delete TransferDropDown;
    TransferDropDown = new QMenu(this);
    TransferDropDown->setObjectName(QStringLiteral("TransferDropDown"));
    fill(TransferDropDown);
    if (auto *button = findChild<QToolButton *>(QStringLiteral("miTransfer")))
        button->setMenu(TransferDropDown);

    // However often the window builds its menus, the bar holds one transfer menu.
    RemoveTopMenu(menuBar(), TopMenu(QStringLiteral("miTransfer")));
    TransferTopMenu = menuBar()->addMenu(QStringLiteral("Transfer Chat"));
    TransferTopMenu->setObjectName(QStringLiteral("miTransfer"));
    fill(TransferTopMenu);
}

void WindowChats::TransferChat(const QString &target, const QString &caption)
{
    const auto chat = CurrentChat;
    if (!chat)
        return;
    const QString message =
        QString(G().TransferText).replace(QStringLiteral("%VISITORNAME%"), chat->Name, Qt::CaseInsensitive);
    const QString conn = QString::number(chat->Connection);
    if (target == QLatin1String("D")) {
        Send(QStringLiteral("@TRANSFERDEPT:") + conn + QLatin1Char(':') + caption + QLatin1Char(':') +
             message);
    } else if (target == QLatin1String("All")) {
        // Every listed operator, this one included: the server decides who may take it.
        if (modGlobals::Operators) {
            for (const auto &op : modGlobals::Operators->List())
                Send(QStringLiteral("@TRANSFER:") + conn + QLatin1Char(':') +
                     QString::number(op->Connection) + QLatin1Char(':') + message);
        }
    } else {
        Send(QStringLiteral("@TRANSFER:") + conn + QLatin1Char(':') + target + QLatin1Char(':') + message);
    }
    LeaveChat(false);
}

// ---- Canned responses

void WindowChats::CreateCannedResponseMenu()
{
    struct Collection
    {
        std::shared_ptr<clsChatCannedResponses> responses;
        const char *text;
        const char *name;
    };
    const Collection collections[] = {
        {modGlobals::CannedResponses, "Canned Responses", "miCanned"},
        {G().MyCannedResponses, "My Canned Responses", "miMyCanned"},
    };
    for (const Collection &collection : collections) {
        // An empty collection leaves the menu of an earlier opening as it was.
        if (!collection.responses || collection.responses->SubjectsCount() <= 0)
            continue;
        const QString name = QString::fromLatin1(collection.name);
        RemoveTopMenu(menuBar(), TopMenu(name));
        QMenu *top = menuBar()->addMenu(QString::fromLatin1(collection.text));
        top->setObjectName(name);
        for (const auto &subject : collection.responses->Subjects) {
            if (!subject || subject->ResponsesCount() <= 0)
                continue;
            QMenu *sub = top->addMenu(ChatSheets::Caption(subject->Subject));
            for (const auto &response : subject->Responses) {
                if (!response)
                    continue;
                QAction *action = sub->addAction(ChatSheets::Caption(response->ResponseForMenu()));
                action->setData(response->Response);
                connect(action, &QAction::triggered, this, [this, text = response->Response] {
                    // The whole response replaces the input; the change handler keeps it as the draft.
                    txtChat->setPlainText(text);
                });
            }
        }
    }
}

// ---- Previous chats

void WindowChats::FillPreviousChatsMenu()
{
    RemoveTopMenu(menuBar(), TopMenu(QStringLiteral("miPrevChats")));
    const auto chat = CurrentChat;
    // Until the server answered for this chat there is nothing to offer; operators have no past chats.
    if (!chat || chat->ChatSession.IsOtherOperator || !chat->ChatSession.PreviousChatsReceived)
        return;
    QMenu *menu = menuBar()->addMenu(QStringLiteral("Previous Chats"));
    menu->setObjectName(QStringLiteral("miPrevChats"));
    const auto site = chat->Site();
    if (!site) {
        DebugNotes::Record(QStringLiteral("Previous chats not listed: the chat's site is not known: ") +
                           chat->Domain);
        return;
    }
    const QLocale locale;
    for (const QString &record : chat->ChatSession.PreviousChats.split(QChar(27))) {
        if (record.isEmpty())
            continue;
        const QStringList fields = record.split(modGlobals::vbTab);
        const QDateTime started =
            fields.size() >= 4 ? QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                               : QDateTime();
        if (!started.isValid()) {
            DebugNotes::Record(QStringLiteral("Previous chat skipped: not a date and three fields: ") +
                               record);
            continue;
        }
        const QString text = locale.toString(started.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             locale.toString(started.time(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             fields[1] + QStringLiteral(" With ") + fields[3];
        const QString key = site->SiteKey + QLatin1Char(':') + fields[2];
        QAction *action = menu->addAction(ChatSheets::Caption(text));
        action->setData(key);
        connect(action, &QAction::triggered, this,
                [this, key] { Send(QStringLiteral("@GETPREVCHAT:") + key); });
    }
}

// ---- A stored file sent to the visitor

void WindowChats::UploadComplete(const QString &fileName, bool skipConfirmation)
{
    if (fileName.isEmpty() || !modGlobals::ChattingVisitors)
        return;
    std::shared_ptr<clsChattingVisitor> chat;
    for (const auto &candidate : modGlobals::ChattingVisitors->List()) {
        if (candidate->ChatSession.UploadingFile.compare(fileName, Qt::CaseInsensitive) == 0) {
            chat = candidate;
            break;
        }
    }
    if (!chat || !chat->Site())
        return;

    QPointer<WindowChats> self(this);
    auto send = [self, chat, fileName] {
        // The question was open while the server went on: the chat may be gone.
        if (!self || !modGlobals::ChattingVisitors || !modGlobals::ChattingVisitors->List().contains(chat))
            return;
        const auto site = chat->Site();
        if (!site)
            return;
        if (chat != self->CurrentChat) {
            self->CurrentChat = chat;
            // The list highlights the chat the window now shows.
            const int row = self->ListChatIndex(chat->ChatSession.ChatUID);
            if (row != -1)
                self->ListChats->SetListIndex(row);
            self->FillCurrentChat();
        }
        if (!self->Send(QStringLiteral("@DOWNLOAD:") + QString::number(chat->Connection) + QLatin1Char(':') +
                        fileName)) {
            ChatSheets::Ask(self, ChatSheets::Icon::Stop, QStringLiteral("Not Connected"),
                            QStringLiteral("The file was not sent to the visitor."), QStringLiteral("OK"),
                            false, {});
            return;
        }
        chat->ChatSession.AddLineFromOperator(QStringLiteral("File Sent: ") + fileName, G().MyName);
        self->AddNewLine();
        site->AddUploadedFile(fileName);
    };
    if (skipConfirmation) {
        send();
        return;
    }
    ChatSheets::Ask(this, ChatSheets::Icon::Question,
                    QStringLiteral("Send The File: ") + fileName + QStringLiteral(" to ") + chat->Name,
                    QStringLiteral("Do you want to send this file. The visitor will be able to download the "
                                   "file via their chat window."),
                    QStringLiteral("Send File"), true, [send](bool accepted) {
                        if (accepted)
                            send();
                    });
}

void WindowChats::ShowSendFile()
{
    if (!CurrentChat)
        return;
    WindowSendFile::Neighbours n;
    QPointer<WindowChats> self(this);
    n.send = [self](const QString &command) { return self && self->Send(command); };
    n.showNewLine = [self] {
        if (self)
            self->AddNewLine();
    };
    n.writeDocument = Wiring().writeDocument;
    WindowSendFile::ShowWithin(this, CurrentChat, std::move(n));
}
