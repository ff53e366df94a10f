#pragma once
// The links of the chat window's views: the conversation's wrap-up choices, web and mail
// addresses; and the visit pane, which shows the chat's visit detail or, while co-browsing, the
// visitor's current page.
#include <QString>

class ChatLeaving;
class WindowChats;
class clsChattingVisitor;

class ChatLinks
{
public:
    ChatLinks(WindowChats &window, ChatLeaving &leaving);

    // The conversation's links: wrap-up choices, web and mail addresses. True: not loaded.
    bool HTMLChat_CancelLoad(const QString &address);
    // The visit pane's links: in the pane while co-browsing, else outside. True: not loaded.
    bool HTMLVisitDetail_CancelLoad(const QString &address);
    // The visitor's current page in the pane.
    void ShowCurrentPage();
    // The address of the chat's visitor's current page; empty without a site.
    static QString CurrentPageAddress(const clsChattingVisitor &chat);

private:
    WindowChats &m_window;
    ChatLeaving &m_leaving;
};
