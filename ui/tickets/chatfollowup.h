#pragma once
// The follow-up work on a chat that the chat window and the previous-chat viewer offer: e-mailing
// its transcript and raising a ticket about it. The ticket form and the transcript e-mail dialog
// implement it (TicketFollowUp); the main window makes the one instance and hands it to both
// callers as they are made.
#include <memory>

class clsChattingVisitor;
class QWidget;

class ChatFollowUp
{
public:
    virtual ~ChatFollowUp() = default;
    // The transcript e-mail dialog for the chat, window-modal on parent (the caller's window).
    virtual void emailTranscript(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *parent) = 0;
    // The ticket form filled from the chat and brought to the front over from (the caller's
    // window), where its confirmation stands too; a null chat gives a form without chat details
    // (Raise Ticket with no current chat).
    virtual void raiseTicket(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *from) = 0;
};
