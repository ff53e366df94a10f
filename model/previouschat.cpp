/*
 * Rebuilds a past chat from a server reply as a clsChattingVisitor and words its title. Read()
 * passes the same data to the visitor and to its chat session, and takes the chat UID from the
 * header.
 */
#include "model/previouschat.h"

#include "core/debugnotes.h"
#include "model/chattingvisitor.h"
#include "model/historydates.h"
#include "model/site.h"

std::shared_ptr<clsChattingVisitor> PreviousChat::Read(const QString &header, const QString &data)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(data);
    const QStringList key = header.split(QLatin1Char(':'));
    if (key.size() < 2)
        DebugNotes::Record(
            QStringLiteral("Past chat reply without a chat UID in its sub-key; shown without one."));
    // The second colon-separated part: "a:b:c" gives "b". value() returns empty text when it is
    // absent, so the chat is still returned.
    chat->ChatSession.ChatUID = key.value(1);
    chat->ChatSession.CurrentChatReceived(data);
    return chat;
}

QString PreviousChat::Title(const clsChattingVisitor &chat)
{
    QString title = QStringLiteral("Chat With ") + chat.Name;
    // Without a site, that part of the title is simply dropped.
    if (const std::shared_ptr<clsSite> site = chat.Site())
        title += QStringLiteral(" On Site ") + site->SiteName;
    return title + QStringLiteral(" On ") + HistoryDates::ShortDate(chat.ConnectedDate);
}
