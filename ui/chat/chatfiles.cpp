/*
 * Sends files to visitors by two routes. A stored file is matched to the chat whose session names
 * it as uploading, then goes out as a command, a transcript line and an entry in the site's
 * uploaded files, in that order. The Send File sheet instead gets callbacks that reach the window
 * and the connection. Both routes can outlive the moment they began, so their callbacks hold the
 * window weakly and test it before use.
 */
#include "ui/chat/chatfiles.h"

#include <QPointer>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"
#include "ui/dialogs/windowsendfile.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

} // namespace

ChatFiles::ChatFiles(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_window(window)
    , m_neighbours(std::move(neighbours))
{}

void ChatFiles::UploadComplete(const QString &fileName, bool skipConfirmation)
{
    if (fileName.isEmpty() || !modGlobals::ChattingVisitors)
        return;
    std::shared_ptr<clsChattingVisitor> chat;
    // Only the file name ties the upload to a chat: letter case is ignored and the first match in
    // list order is taken.
    for (const auto &candidate : modGlobals::ChattingVisitors->List()) {
        if (candidate->ChatSession.UploadingFile.compare(fileName, Qt::CaseInsensitive) == 0) {
            chat = candidate;
            break;
        }
    }
    if (!chat || !chat->Site())
        return;

    // The pointer turns null when the window is destroyed; the chat and the neighbours are shared
    // pointers, so the lambda keeps them alive itself and must not capture this.
    QPointer<WindowChats> self(&m_window);
    auto send = [self, neighbours = m_neighbours, chat, fileName] {
        // The question was open while the server went on: the chat may be gone.
        if (!self || !WindowChats::StillListed(chat))
            return;
        const auto site = chat->Site();
        if (!site)
            return;
        // The list highlights the chat the window now shows.
        if (chat != self->GetCurrentChat())
            self->ShowChat(chat);
        // Connection 42 and file a.pdf give "@DOWNLOAD:42:a.pdf".
        const QString command =
            QStringLiteral("@DOWNLOAD:") + QString::number(chat->Connection) + QLatin1Char(':') + fileName;
        // The command goes first, so a failed send leaves no "File Sent" line and no entry in the
        // site's files.
        if (!neighbours->send || !neighbours->send(command)) {
            ChatSheets::Ask(self, ChatSheets::Icon::Stop, QStringLiteral("Not Connected"),
                            QStringLiteral("The file was not sent to the visitor."), QStringLiteral("OK"),
                            false, {});
            return;
        }
        chat->ChatSession.AddLineFromOperator(QStringLiteral("File Sent: ") + fileName, G().MyName);
        self->LineWentOut(chat);
        site->AddUploadedFile(fileName);
    };
    // Both branches run the same lambda, so its checks also apply without the question.
    if (skipConfirmation) {
        send();
        return;
    }
    ChatSheets::Ask(&m_window, ChatSheets::Icon::Question,
                    QStringLiteral("Send The File: ") + fileName + QStringLiteral(" to ") + chat->Name,
                    QStringLiteral("Do you want to send this file. The visitor will be able to download the "
                                   "file via their chat window."),
                    QStringLiteral("Send File"), true, [send](bool accepted) {
                        if (accepted)
                            send();
                    });
}

void ChatFiles::ShowSendFile()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    WindowSendFile::Neighbours n;
    QPointer<WindowChats> self(&m_window);
    // Reports false when the window is gone or no send function is set.
    n.send = [self, neighbours = m_neighbours](const QString &command) {
        return self && neighbours->send && neighbours->send(command);
    };
    // The file went out in this chat: shown when it is the chat shown, and his answer.
    n.showNewLine = [self, chat] {
        if (self)
            self->LineWentOut(chat);
    };
    n.writeDocument = m_neighbours->writeDocument;
    WindowSendFile::ShowWithin(&m_window, chat, std::move(n));
}
