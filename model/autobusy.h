#pragma once
// Automatic busy, in two halves that never stand in for each other: only an accepted chat engages
// it (more chats of mine than the set number, operator chats included), and only a close or leave
// releases it (fewer than the number), or the chats of a new session after a lost connection, which
// the server may or may not give back. A chat opened otherwise, or the rule switched on with many
// chats open, leaves the status alone until the next acceptance. The caller sets the status its own
// way (0 online, 1 busy; never from the server).
#include <functional>

namespace AutoBusy {

using SetStatus = std::function<void(int status, bool fromServer)>;

void Engage(const SetStatus &setStatus);
void Release(const SetStatus &setStatus);
// The operator chose a status by hand while the rule held him busy: a reconnect leaves his choice
// as it is, and a close turns it online only when it is a busy; either still ends the rule.
void StatusChosen();
// Once per session, when its chats list has arrived: an automatic busy kept across a reconnect is
// tested against the chats given back, as a close would test it, but only the busy the rule set
// turns online: a status the operator chose, or the server set, stays.
void SessionChatsArrived(const SetStatus &setStatus);

} // namespace AutoBusy
