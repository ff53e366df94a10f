// Files in chats: "@UPLOADED" (a file the operator sent through the connection is stored) and
// "@FILEUPLOAD" (a visitor uploaded a file into a chat).
#include <QUrl>

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/documents.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "session/dispatcher.h"
#include "ui/chat/chatwindow.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

// Strict parsing plus a host and an http or https scheme: a bare file name or a "mailto:" address
// fails and makes the caller build the address itself.
bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// The address of a file the visitor uploaded, under the site's uploads beside the chat page.
QString builtAddress(const clsChattingVisitor &chat, const QString &fileName)
{
    // Swaps the chat page's name for the site's folder. With a ChatURL ending in
    // "/chatstart.aspx", the domain "shop" and the file "a b.pdf", the result ends in
    // "/shop/uploads/a%20b.pdf".
    QString address = modGlobals::Globals->ChatURL;
    if (const auto site = chat.Site()) {
        const QString folder = site->Domain + QLatin1Char('/');
        for (const char *page : {"chatstart.htm", "chatstart.aspx"}) {
            // The page is found whatever its case, and exactly the length of its name is replaced,
            // so the part of the address before it stays as configured.
            const qsizetype at = address.indexOf(QLatin1String(page), 0, Qt::CaseInsensitive);
            if (at >= 0)
                address.replace(at, qsizetype(qstrlen(page)), folder);
        }
    }
    // One path segment: a "#", "?" or blank in the name must not cut the address short.
    return address + QStringLiteral("uploads/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

} // namespace

// Data is "site key:file name". The file is recorded with its site whether or not a chat window is
// open; the window is only told afterwards.
void MainChats::UploadComplete(const QString &data)
{
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    // Below 1 covers both a missing ":" and one at the very start, which would leave the site key
    // empty.
    if (colon < 1) {
        DebugNotes::Record(QStringLiteral("@UPLOADED without a site key: ") + data);
        return;
    }
    // Everything after the first ":" is the name, so a name with further colons stays whole.
    const QString fileName = data.mid(colon + 1);
    const auto site = modGlobals::Sites->SiteFromKey(data.left(colon));
    if (!site) {
        DebugNotes::Record(QStringLiteral("@UPLOADED for no known site: ") + data.left(colon));
        return;
    }
    site->AddUploadedFile(fileName);
    if (modGlobals::Globals->ChatWindowActive) {
        if (ChatWindow *window = ChatWindows::Existing())
            window->UploadComplete(fileName, false);
    }
}

// The sub key is the connection; data is "file name TAB address", with the address optional. The
// file always ends up as a link in the chat, and then either the window or a notification shows
// it.
void MainChats::UpdateChatFileUpload(const QString &subKey, const QString &data)
{
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(leadingInt(subKey));
    if (!chat) {
        DebugNotes::Record(QStringLiteral("@FILEUPLOAD for no known chat: ") + subKey);
        return;
    }
    const qsizetype tab = data.indexOf(QLatin1Char('\t'));
    const QString fileName = tab >= 0 ? data.left(tab) : data;
    const QString sent = tab >= 0 ? data.mid(tab + 1).trimmed() : QString();
    // The name is both the link's text and, if no address was sent, part of the address, so the
    // upload is dropped without it.
    if (fileName.isEmpty()) {
        DebugNotes::Record(QStringLiteral("@FILEUPLOAD without a file name for chat ") + subKey);
        return;
    }
    QString address;
    // An address the server sent is used as it is; anything that is no web address, an empty one
    // included, is replaced by a built one.
    if (isWebAddress(sent)) {
        address = sent;
        const qsizetype equals = sent.indexOf(QLatin1Char('='));
        // What follows the first "=" is handed to the fetch, so there must be at least one
        // character after it.
        if (sent.contains(QLatin1String("/document.aspx?f="), Qt::CaseInsensitive) && equals >= 0 &&
            equals + 1 < sent.size()) {
            // The documents list learns the file when the server answers; the line does not wait.
            w.Dispatcher().Ports().webFetches->GetUploadedFile(sent.mid(equals + 1),
                                                               [](std::shared_ptr<clsUploadedFile>) {});
        }
    } else {
        address = builtAddress(*chat, fileName);
    }
    chat->ChatSession.AddLinkFromVisitor(address, chat->Name, fileName);

    if (modGlobals::Globals->ChatWindowActive) {
        // An open window takes the place of the notification and its sound, even when it shows
        // another chat; the refreshed row is then the only sign.
        if (ChatWindow *window = ChatWindows::Existing()) {
            if (window->GetCurrentChat() == chat)
                window->AddNewLine();
            window->UpdateListForChat(chat);
            return;
        }
    }
    Notifier::Notification n;
    n.title = chat->Name + QStringLiteral(" File Uploaded:");
    n.text = fileName;
    // The same key as the chat's other notifications have, so NotificationChatRemove clears this
    // one too when the chat ends.
    n.key = QStringLiteral("@CHAT:") + QString::number(chat->Connection);
    Deliver(n, SoundPlayer::Sound::ChatLine);
}
