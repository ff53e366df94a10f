/*
 * Keeps one process-wide pointer to the chat follow-up in use; Set replaces it and Get reads it
 * afresh on each call.
 */
#include "ui/tickets/chatfollowup.h"

#include "core/debugnotes.h"

namespace {

class UnregisteredFollowUp : public ChatFollowUp
{
public:
    void emailTranscript(const std::shared_ptr<clsChattingVisitor> &, QWidget *) override
    {
        DebugNotes::Record(QStringLiteral("not built yet: ChatFollowUp::emailTranscript"));
    }
    void raiseTicket(const std::shared_ptr<clsChattingVisitor> &) override
    {
        DebugNotes::Record(QStringLiteral("not built yet: ChatFollowUp::raiseTicket"));
    }
};

ChatFollowUp *registered = nullptr;

} // namespace

namespace ChatFollowUps {

// Stores the bare pointer without taking ownership, so followUp must outlive its registration;
// nullptr clears it.
void Set(ChatFollowUp *followUp)
{
    registered = followUp;
}

ChatFollowUp &Get()
{
    static UnregisteredFollowUp standIn;
    return registered ? *registered : standIn;
}

} // namespace ChatFollowUps
