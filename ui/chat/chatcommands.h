#pragma once
// The chat window's commands: one table (name, caption, shortcut, picture, handler, when enabled)
// from which its fixed menus, its toolbar, their enabling and the running of a command by name are
// built. Menu items and toolbar buttons are rows of their own, as they carry their own names and
// captions; rows of the same command share its handler.
#include <QKeySequence>
#include <QString>
#include <memory>
#include <vector>

class QMenuBar;
class WindowChats;
struct ChatWindowNeighbours;

class ChatCommands
{
public:
    // Where a row stands: one of the menu bar's fixed menus, or the toolbar.
    enum class Place { FileMenu, EditMenu, SessionMenu, Toolbar };
    enum class Kind { Item, Toggle, Separator, Space, FlexibleSpace };
    // When a row's item can be used, by the kind of the current chat.
    enum class When {
        Always,
        // An own chat: one, neither monitored nor between operators.
        OwnChat,
        // Any chat but one between operators.
        VisitorChat,
        // An own chat that the site and the service can translate into another language.
        Translatable,
    };
    struct Command
    {
        Place place;
        Kind kind;
        const char *name;
        const char *caption;
        QKeySequence shortcut;
        const char *picture;
        When when;
        // nullptr: the item does nothing of its own (the transfer button opens its menu). The name
        // is the row's own.
        void (*run)(ChatCommands &commands, const QString &name);
    };
    // Every row, menus and toolbar, in the order they are shown.
    static const std::vector<Command> &Table();

    ChatCommands(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours);

    // The fixed menus into the window's menu bar, each item wired to its row's handler; the
    // toolbar's clicks come through RunCommand.
    void BuildMenuBar(QMenuBar *bar);
    // Runs the command a menu item or toolbar button names (letter case ignored) on the current
    // chat; an unknown name does nothing.
    void RunCommand(const QString &name);
    // Each row's item enabled by the kind of the current chat; the co-browse button shows its state.
    void EnableMenus();

    // ---- The handlers
    // Blocks the current chat's visitor after a confirmation and closes the chat at once.
    void BlockVisitor();
    void RequestMonitoring();
    // The push-page sheet for the current chat.
    void PushPage();
    // Prints the conversation view after the print dialog.
    void PrintChat();
    void EmailTranscript();
    void RaiseTicket();
    void ReassignSkills();
    // Asks the visitor for a file; the transcript says so when the request went out.
    void RequestFile();
    // The Send File sheet, for own chats only.
    void SendFile();
    void ToggleTranslation();
    void ToggleCobrowse();
    void ToggleSuggestions();
    // The Edit menu's items act on the focused control of the window.
    void Edit(const QString &name);

private:
    // When the row's item can be used now.
    bool Enabled(When when) const;
    void FinishBlocking(const std::shared_ptr<class clsChattingVisitor> &chat);
    bool Send(const QString &command);

    WindowChats &m_window;
    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
};
