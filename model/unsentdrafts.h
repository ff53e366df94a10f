#pragma once
// What the operator typed for his chats and had not sent when the connection was lost, and what
// the client knew of his chats and of the chats in the queue: which of his chats waited for him
// (clsChattingVisitors::WaitingFor), in what order, since when and whether a reminder named them;
// which of his chats did not wait (he had answered them); and which chats in the queue a request
// notice had told of. A lost connection replaces every chat with a fresh one; all this is put aside
// here until the next session's chats list, which hands each chat given back to the same operator on
// the same server its own reply and its place among the waiting, and drops the rest. A session
// ended on purpose (by the operator, the program or the server) takes them with it. A chat holds its
// own otherwise.
#include <memory>
#include <vector>

class clsChattingVisitor;
class clsChattingVisitors;

namespace UnsentDrafts {

// The connection was lost: the typed, unsent replies of the operator's own visitor chats still
// open are put aside, with the server and the operator they were typed for. A greeting the window
// put in and the operator left as it was is not his text. So are his visitor chats that waited for
// him, in the order they reached him, however they were shown, each with the moment it began to
// wait and whether it was reminded; his visitor chats that did not wait; and the chats in the queue
// that a request notice told of, or whose 30-second notice was behind them.
void ConnectionLost(const clsChattingVisitors &chats);
// The session was ended on purpose: nothing put aside waits any more.
void Forget();

// What the first chats list of a session found.
struct GivenBack
{
    // His chats that began to wait with this list after a lost connection: his now, never answered,
    // and not among those that waited before it (they became his while the connection was lost).
    // Not told of yet. In list order.
    std::vector<std::shared_ptr<clsChattingVisitor>> beganToWait;
    // Chats still in the queue that a request notice told of before the connection was lost.
    std::vector<std::shared_ptr<clsChattingVisitor>> toldBefore;
};
// The session's first chats list is in. When he logged in again to the same server as the same
// operator after a lost connection, his chats given back get the replies put aside for them, those
// that waited for him wait again in the order they did, from when they began to, and then every
// other chat of his that he had not answered waits; the chats still in the queue keep what they
// were told. Otherwise (the client's start, a session ended on purpose, another server or operator)
// every chat of his waits until its current lines show one of his (clsChattingVisitors::FoundMine).
// Whatever is left is dropped.
GivenBack GiveBack(clsChattingVisitors &chats);
// How many replies wait for their chats.
int Waiting();
// How many of the chats that waited for him are put aside.
int WaitingPutAside();

} // namespace UnsentDrafts
