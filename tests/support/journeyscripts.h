#pragma once
// The fake server's side of the operator journeys: what tests/journeys walk through the real
// windows, and what tools/brelvo_fakeserver --journey plays for walking them by hand. Both read
// the same scripts, so a journey walked by hand is the one the tests prove.
#include <QDate>
#include <QString>
#include <QStringList>

#include "support/fakeserver.h"

namespace journeys {

// The operator's own connection; Bob, the colleague a chat goes to, is 7.
inline constexpr int kMyConnection = 3;
inline constexpr int kBobConnection = 7;

// A day at work on a server of build "18.0.5": lists, a chat request taken and answered, a second
// chat handed on to Bob, the first closed after its wrap-up, the day's chats, a past chat viewed,
// a ticket and a transcript by server command.
FakeScript Journey1(const QDate &today);
// A server of build "19.1", which mails no transcripts: the chats list and a past chat, whose
// transcript the client mails itself.
FakeScript Journey2(const QDate &today);

// The script of a journey by its name ("1", "2"); false for a name that is none.
bool ByName(const QString &name, const QDate &today, FakeScript *script);
QStringList Names();

// The chats of the day "@CHATS" lists: U1, mine, and U2, missed.
QString ChatsOfTheDay(const QDate &today);
// Chat 17's wrap-up as "@CHATWRAPUP" carries it: buttons "Sale Done" and "No Sale", required,
// shown when the chat window closes.
QString WrapUpForm();
// The past chat U2 as "@PREVCHAT" carries it.
QString PastChatU2(const QDate &today);

} // namespace journeys
