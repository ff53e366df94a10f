// Chats with other operators started from the operators list.
#include "model/modglobals.h"
#include "session/chatevents.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

void MainChats::StartChatToOperator(qint64 connection)
{
    // Lines other operators send still open their chat; starting one needs the right.
    if (!modGlobals::Globals->CanChatToOtherOps)
        return;
    w.Events().StartChatOperator(connection);
}
