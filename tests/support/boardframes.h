#pragma once
// The chats board of the real main window on the fake server, as the tests of pages that cannot be
// shown drive it: the frames the server sends (waiting chats, a visitors list), how often the
// client has sent a command, and the window's board.
#include <QString>
#include <QStringList>

#include "support/records.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/main/mainwindow.h"

namespace boardframes {

// A visitors list whose chats are all waiting: "Visitor 0" to "Visitor <count - 1>".
inline QString WaitingChats(int count)
{
    QStringList chats;
    for (int i = 0; i < count; ++i)
        chats << records::WaitingChat(i);
    return QStringLiteral("@VISITORS:") + chats.join(QChar(27));
}

// A visitors list of one visitor, with a country: the window makes its views once the session has
// its first list.
inline QString OneVisitor()
{
    using namespace records::visitor;
    return QStringLiteral("@CV:") + records::Record(Size, {{Connection, QStringLiteral("1:10.1.2.3")},
                                                           {Number, QStringLiteral("1000001")},
                                                           {VisitNumber, QStringLiteral("1")},
                                                           {Country, QStringLiteral("Norway - Oslo")}});
}

// How many of the commands begin with start.
inline int Count(const QStringList &commands, const QString &start)
{
    int n = 0;
    for (const QString &command : commands)
        n += command.startsWith(start) ? 1 : 0;
    return n;
}

inline ChatsListPanel &Board(MainWindow &w)
{
    return *w.findChild<ChatsListPanel *>();
}

} // namespace boardframes
