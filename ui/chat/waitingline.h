#pragma once
// The chat window's line above the conversation: it names the chats of his list that wait for the
// operator (clsChattingVisitor::WaitsFor), other than the chat shown, earliest first, and its
// button, like Ctrl+J, shows the earliest of them. Hidden while none waits. The window makes it,
// places its frame and tells it (Refresh) whenever the chat shown, the list's rows or what waits
// change.
#include <QString>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class WindowChats;
class clsChattingVisitor;
struct ChatLook;

class WaitingLine
{
public:
    // Its controls go into content, its shortcut into the window.
    WaitingLine(WindowChats &window, QWidget *content);

    // The names, the button and whether the line shows follow the window as it is now; the window
    // is laid out again when the line comes or goes.
    void Refresh();
    // Lays out the label and the button in the frame as the window has placed it.
    void LayOut();
    void ApplyColours(const ChatLook &look);
    // How high the window makes the line: 0 while it is hidden.
    int Height() const;

    // Of the chats listed that wait for him, the one that reached him first, other than the chat
    // shown; null when none.
    std::shared_ptr<clsChattingVisitor> EarliestWaiting() const;
    // The operator asks for the chat waiting longest (the button, Ctrl+J).
    void ShowEarliest();

    QFrame *Bar() const { return m_bar; }
    QLabel *Names() const { return m_lblWaiting; }
    QPushButton *ShowButton() const { return m_btnShowWaiting; }

private:
    // The chats listed that wait for him, other than the chat shown, earliest first.
    std::vector<std::shared_ptr<clsChattingVisitor>> WaitingBesideShown() const;

    WindowChats &m_window;
    QWidget *m_content;
    QFrame *m_bar = nullptr;
    QLabel *m_lblWaiting = nullptr;
    QPushButton *m_btnShowWaiting = nullptr;
    // What the line says, and the name of the chat its button shows.
    QString m_waitingNames;
    QString m_earliestName;
};
