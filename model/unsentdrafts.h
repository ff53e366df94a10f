#pragma once
// What the operator typed for a chat and has not sent, by chat UID. A chat keeps its draft in its
// session, but a lost connection replaces every chat with a fresh one: the drafts of the session
// that ended are put aside here for the rest of the run, and a chat that the server gives back
// takes its own when it is shown.
#include <QString>

namespace UnsentDrafts {

// The chat's draft as it now stands; an empty one is forgotten.
void Keep(const QString &chatUID, const QString &text);
// The session has ended: every draft kept so far waits for its chat to come back.
void SessionEnded();
// The draft a chat of an ended session left, or an empty text; it is given only once.
QString TakeLeftOver(const QString &chatUID);

} // namespace UnsentDrafts
