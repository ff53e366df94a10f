#pragma once
// The clock of the main window's views. The chats list window they open is a neighbour of the
// main window (ChatsListWindow, session/dispatchports.h).
#include <QDateTime>
#include <functional>
#include <memory>

class clsSite;

namespace MainViews {

// The local date and time the chats list asks for; tests fix it.
void SetClock(std::function<QDateTime()> now);

} // namespace MainViews
