#include "ui/tickets/ticketfollowup.h"

#include "core/debugnotes.h"
#include "ui/tickets/windowaddticket.h"

TicketFollowUp::TicketFollowUp(std::function<bool(const QString &)> send, QWidget *window)
    : m_send(std::move(send))
    , m_window(window)
{}

void TicketFollowUp::emailTranscript(const std::shared_ptr<clsChattingVisitor> &, QWidget *)
{
    DebugNotes::Record(QStringLiteral("not built yet: ChatFollowUp::emailTranscript"));
}

void TicketFollowUp::raiseTicket(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // An open form is filled again for the new chat and comes to the front.
    WindowAddTicket *form = WindowAddTicket::Get(m_send, m_window);
    form->ThisChat = chat;
    form->Fill();
    form->show();
    form->raise();
    form->activateWindow();
}
