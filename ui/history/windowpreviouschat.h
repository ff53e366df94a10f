#pragma once
// The previous chat viewer: one past chat as the server keeps it (details, surveys, wrap-up and the
// whole transcript) with a search that steps forward through the page and stops at its end, links
// that leave for the browser or the mail program, and Email, Print and Raise Ticket. One window for
// the program: every "@PREVCHAT" reply replaces the chat it shows.
#include <QMainWindow>
#include <memory>

#include "ui/history/toolprevchat.h"

class AnchoredPanel;
class ChatFollowUp;
class HtmlView;
class QFrame;
class QLineEdit;
class QPushButton;
class clsChattingVisitor;

class WindowPreviousChat : public QMainWindow
{
    Q_OBJECT
public:
    // The open window, or nullptr; never creates one.
    static WindowPreviousChat *Existing();
    // Shows the window with parent (the main window) as its owner, creating it when none is open;
    // a window made here offers Email and Raise Ticket through followUp (nullptr: they do nothing).
    static WindowPreviousChat *ShowWithin(QWidget *parent, ChatFollowUp *followUp);

    // Shows the chat of one reply: sub-key (site key ":" chat UID) and chat record.
    void Update(const QString &header, const QString &body);
    // One search step: the next occurrence after the last one found; "Not Found" past the last.
    void SearchChat();
    // The ticket form for the chat shown (through the follow-up, like Email).
    void AddTicket();

    // Event handlers.
    void ToolbarPrevChat_Action(const QString &name);
    void btnNext_Action() { SearchChat(); }
    void btnSearch_Action() { SearchChat(); }
    // Given the address a link of the page leads to; True keeps the page (always).
    bool HTMLChat_CancelLoad(const QString &url);

    // The chat shown; null until the first reply.
    const std::shared_ptr<clsChattingVisitor> &ThisChattingVisitor() const { return m_thisChattingVisitor; }

    toolPrevChat *ToolbarPrevChat() const { return m_toolbarPrevChat; }
    QPushButton *btnNext() const { return m_btnNext; }
    HtmlView *HTMLChat() const { return m_htmlChat; }
    QLineEdit *txtSearch() const { return m_txtSearch; }
    QPushButton *btnSearch() const { return m_btnSearch; }

private:
    WindowPreviousChat(QWidget *parent, ChatFollowUp *followUp);
    void NotFound();

    AnchoredPanel *m_content;
    ChatFollowUp *m_followUp;
    // Chromium's search always wraps; the last answer tells whether another step would.
    QString m_searched;
    int m_activeMatch = 0;
    int m_matches = 0;
    bool m_searching = false;
    std::shared_ptr<clsChattingVisitor> m_thisChattingVisitor;
    toolPrevChat *m_toolbarPrevChat;
    QPushButton *m_btnNext;
    HtmlView *m_htmlChat;
    QLineEdit *m_txtSearch;
    QPushButton *m_btnSearch;
};
