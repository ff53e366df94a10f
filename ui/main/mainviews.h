#pragma once
// What the main window's views need of windows that other parts of the program build. The chats
// list window of one site and day is one window for the whole program; until it exists here, the
// main window reaches it through this interface.
#include <QDateTime>
#include <functional>
#include <memory>

class clsSite;

class ChatsListWindow
{
public:
    virtual ~ChatsListWindow() = default;
    virtual void SetForSite(const std::shared_ptr<clsSite> &site) = 0;
    virtual void SetForDate(const QDateTime &date) = 0;
    // Shows the "Requesting Data For" row, asks the server for the chats of that site and day, and
    // shows the window.
    virtual void RequestData() = 0;
};

namespace MainViews {

// Gives the chats list window, creating it when it does not exist yet; nullptr while no window
// of that kind is installed.
using ChatsListWindowSource = std::function<ChatsListWindow *()>;
void SetChatsListWindow(ChatsListWindowSource source);

// The local date and time the chats list asks for; tests fix it.
void SetClock(std::function<QDateTime()> now);

} // namespace MainViews
