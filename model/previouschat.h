#pragma once
// A past chat as the server's "@PREVCHAT" reply gives it: the sub-key names the site and the chat
// (site key ":" chat UID), the data is one chat record. Read aside into a new entry, so that a
// window showing an earlier chat, or a form given it, keeps that one whole.
#include <QString>
#include <memory>

class clsChattingVisitor;

namespace PreviousChat {

// A new entry filled from the reply. A sub-key without a chat UID gives an empty one; a short or
// broken record reads as far as it goes. Each is noted for the debug window.
std::shared_ptr<clsChattingVisitor> Read(const QString &header, const QString &data);

// "Chat With <visitor> On Site <site> On <short date>"; without the site part when the chat's
// site is not in the sites list.
QString Title(const clsChattingVisitor &chat);

} // namespace PreviousChat
