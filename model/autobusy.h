#pragma once
// Automatic busy, in two halves that never stand in for each other: only an accepted chat engages
// it (more chats of mine than the set number, operator chats included), and only fewer chats than
// the number release it, whether a close or leave brought them down or a new session after a lost
// connection gave back fewer. A chat opened otherwise, or the rule switched on with many chats open,
// leaves the status alone until the next acceptance. The caller sets the status its own way (0
// online, 1 busy; never from the server).
#include <functional>

namespace AutoBusy {

using SetStatus = std::function<void(int status, bool fromServer)>;

void Engage(const SetStatus &setStatus);
// Fewer chats of mine than the number: the rule ends, and only the busy it set turns online. A busy
// the operator had before it engaged, any status he chose by hand while it held him (Busy again
// among them) and a status the server set all stay. A close or leave calls it, and so does a new
// session once its chats list has arrived.
void Release(const SetStatus &setStatus);
// The operator chose a status by hand: while the rule holds him, the status is his from then on.
void StatusChosen();

} // namespace AutoBusy
