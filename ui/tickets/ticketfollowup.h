#pragma once
// The client's ChatFollowUp: the ticket form and the transcript e-mail dialog, opened for the chat
// that the chat window or the previous-chat viewer hands over.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/mailsender.h"
#include "ui/tickets/chatfollowup.h"

class TicketFollowUp : public ChatFollowUp
{
public:
    // send: the session's send routine, true when it wrote the command. mail: the main window's mail
    // socket. window: the main window, which keeps the ticket form and which it opens over when
    // the caller names no window of its own.
    TicketFollowUp(std::function<bool(const QString &command)> send,
                   std::function<void(const MailMessage &message)> mail, QWidget *window);

    void emailTranscript(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *parent) override;
    void raiseTicket(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *from) override;

private:
    std::function<bool(const QString &)> m_send;
    std::function<void(const MailMessage &)> m_mail;
    QPointer<QWidget> m_window;
};
