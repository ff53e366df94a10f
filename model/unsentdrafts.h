#pragma once
// What the operator typed for his chats and had not sent when the connection was lost, and which
// of his chats waited for him (clsChattingVisitors::WaitingFor) in what order. A lost connection
// replaces every chat with a fresh one; the replies typed in the old ones and which of them waited
// are put aside here until the next session's chats list, which hands each chat given back to the
// same operator on the same server its own reply and its place among the waiting and drops the rest. A
// session ended on purpose (by the operator, the program or the server) takes them with it. A chat holds its
// own otherwise.
class clsChattingVisitors;

namespace UnsentDrafts {

// The connection was lost: the typed, unsent replies of the operator's own visitor chats still
// open are put aside, with the server and the operator they were typed for. A greeting the window
// put in and the operator left as it was is not his text. So are his visitor chats that waited for
// him, in the order they reached him, however they were shown.
void ConnectionLost(const clsChattingVisitors &chats);
// The session was ended on purpose: nothing put aside waits any more.
void Forget();
// The session's first chats list is in: the operator's own chats given back get the replies put
// aside for them, and those that waited for him wait again in the order they did, when he logged
// in again to the same server as the same operator; whatever is left is dropped.
void GiveBack(clsChattingVisitors &chats);
// How many replies wait for their chats.
int Waiting();
// How many of the chats that waited for him are put aside.
int WaitingPutAside();

} // namespace UnsentDrafts
