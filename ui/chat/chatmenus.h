#pragma once
// The chat window's run-time menus: handing the chat on to another operator or a department, the
// canned responses, and the visitor's previous chats.
//
// The transfer menus follow the operators list: a new list marks them out of date, and each is
// filled again as it is about to show, so an operator who logged in since can be chosen and the
// statuses are those of the moment. The server's canned responses are those of the moment the window
// opens; the operator's own are rebuilt whenever the operator edits them. Captions come from outside
// (names, departments, responses), so "&" is doubled; the raw text rides in the action's data.
#include <QString>
#include <memory>

class QAction;
class QMenu;
class clsChatCannedResponses;
class WindowChats;
struct ChatWindowNeighbours;

class ChatMenus
{
public:
    ChatMenus(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours);

    // Both transfer menus, from the operators list of this moment: the toolbar's drop-down
    // (TransferDropDown) and the menu bar's "Transfer Chat" (TransferTopMenu).
    void CreateTransferMenu();
    // The server sent a new operators list: both transfer menus are filled again before they show
    // next (one that is open keeps its entries until it closes).
    void OperatorsChanged();
    // "Canned Responses" and "My Canned Responses", each from a collection that has subjects.
    void CreateCannedResponseMenu();
    // "My Canned Responses" again from the operator's responses as they are now, in its place in the
    // bar (before "Previous Chats"); gone when they have no subject left.
    void UpdateMyCannedResponseMenu();
    // Hands the current chat on: target is an operator's connection, "D" (caption is the department)
    // or "All"; then the chat is left.
    void TransferChat(const QString &target, const QString &caption);
    // "Previous Chats" from the current chat's stored answer; none until it arrived, none for a
    // chat between operators.
    void FillPreviousChatsMenu();
    QMenu *TransferDropDown() const { return m_transferDropDown; }
    QMenu *TransferTopMenu() const { return m_transferTopMenu; }

private:
    bool Send(const QString &command);
    // Both transfer menus from the operators list of this moment, in place.
    void FillTransferMenus();
    void FillTransferMenusWhenStale();
    // The top menu of one collection, in front of before (nullptr: at the end of the bar).
    void AddCannedMenu(const clsChatCannedResponses &responses, const QString &title, const QString &name,
                       QAction *before);

    WindowChats &m_window;
    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
    QMenu *m_transferDropDown = nullptr;
    QMenu *m_transferTopMenu = nullptr;
    bool m_transferStale = false;
};
