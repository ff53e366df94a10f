#pragma once
// What the chat window needs of the rest of the client, handed to it when it is made. Every member
// may be empty: a window whose client has gone sends nothing and tells nobody.
#include <QString>
#include <functional>

#include "session/webservices.h"

class ChatFollowUp;
class Translator;

struct ChatWindowNeighbours
{
    // The session's send routine; true when it wrote the command to a connected server.
    std::function<bool(const QString &command)> send;
    // Ends every chat without asking (the window's close leaves them all).
    std::function<void(bool close)> closeAllChats;
    // Rebuilds the main window's chats list.
    std::function<void()> refreshMainChatsList;
    // Where a new canned response is filed; nullptr: it cannot be.
    WebServices *webServices = nullptr;
    // E-mailing the transcript and raising a ticket; nullptr: those commands do nothing.
    ChatFollowUp *followUp = nullptr;
    // nullptr: nothing is translated.
    Translator *translator = nullptr;
    // The automatic busy status let go once the operator holds fewer chats than its number.
    std::function<void()> releaseAutoBusy;
    // The document-store upload of the Send File sheet (WebServices::DocumentWrite); empty: fails.
    std::function<void(const QString &fileName, const QByteArray &contents,
                       std::function<void(const WebServices::DocumentWriteResult &)> done)>
        writeDocument;
};
