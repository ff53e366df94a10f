#pragma once
// What the operator typed for a chat and has not sent, by chat UID, for the rest of the run. A chat
// keeps its draft in its session, but a lost connection replaces every chat with a fresh one; when
// the server gives the chat back, its draft comes from here.
#include <QString>

namespace UnsentDrafts {

// The chat's draft as it now stands; an empty one is forgotten.
void Keep(const QString &chatUID, const QString &text);
// The draft kept for the chat, or an empty text.
QString Kept(const QString &chatUID);

} // namespace UnsentDrafts
