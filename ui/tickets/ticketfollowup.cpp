#include "ui/tickets/ticketfollowup.h"

#include "ui/tickets/windowaddticket.h"
#include "ui/tickets/windowemailchat.h"

TicketFollowUp::TicketFollowUp(std::function<bool(const QString &)> send,
                               std::function<void(const MailMessage &)> mail, QWidget *window)
    : m_send(std::move(send))
    , m_mail(std::move(mail))
    , m_window(window)
{}

void TicketFollowUp::emailTranscript(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *parent)
{
    if (!chat)
        return;
    WindowEmailChat::Open(chat, parent ? parent : m_window.data(), m_send, m_mail);
}

void TicketFollowUp::raiseTicket(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *from)
{
    // An open form is filled again for the new chat and comes to the front, over the window that
    // asked for it.
    WindowAddTicket *form = WindowAddTicket::Get(m_send, m_window);
    form->SetThisChat(chat);
    form->Fill();
    form->ShowOver(from ? from : m_window.data());
}
