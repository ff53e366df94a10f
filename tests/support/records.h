#pragma once
// Server records built from named fields: a journey says which fields it means, and every other
// field of the record stays empty. Each layout names only the fields tests set; the size is the
// record's whole width.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace records {

// "@SD" site details.
namespace site {
enum Field { Key = 0, Name = 1, Domain = 2, Ticketing = 21, TicketCategories = 22, Size = 30 };
}
// One visitor of "@CV" / "@EV".
namespace visitor {
enum Field {
    Connection = 0, // "<site key>:<address>"
    Number = 1,
    VisitNumber = 2,
    AlertNumber = 3,
    Pages = 4,
    LastStatus = 5,
    Host = 6,
    Domain = 7,
    Page = 9,
    PageTime = 11,
    Browser = 12,
    System = 13,
    Flags = 14,
    FriendlyName = 15,
    Country = 19,
    Referrer = 20,
    SessionStarted = 21,
    ProspectTypes = 22,
    Size = 23
};
}
// One operator of "@CLIENTS".
namespace op {
enum Field { Connection = 0, Name = 2, Status = 4, Size = 12 };
}
// One chat of "@CEV".
namespace chatevent {
enum Field {
    Connection = 0,
    Address = 1,
    Name = 2,
    Domain = 3,
    Seconds = 4,
    TalkingTo = 5,
    Department = 6,
    Language = 7,
    Translating = 8,
    Uid = 9,
    MonitoredBy = 10,
    Skill = 11,
    Size = 13
};
}
// One row of "@CHATS".
namespace chatrow {
enum Field {
    Host = 1,
    Location = 2,
    Visit = 3,
    Uid = 4,
    Operator = 5,
    Department = 6,
    Started = 7,
    Ended = 8,
    VisitorName = 9,
    Waited = 10,
    Duration = 11,
    Invited = 12,
    Rating = 13,
    Email = 14,
    Message = 15,
    Skills = 16,
    Size = 17
};
}

// The record of size fields, TAB-separated, with the named ones set.
inline QString Record(int size, std::initializer_list<std::pair<int, QString>> fields)
{
    QStringList out(size);
    for (const auto &[field, value] : fields)
        out[field] = value;
    return out.join(QLatin1Char('\t'));
}

// Chat 500000 + i of "@VISITORS" / "@CEV", waiting for an operator, from a visitor at 10.9.x.y (no
// visitor of a list the tests send), named "Visitor <i>" unless given a name.
inline QString WaitingChat(int i, const QString &name = {})
{
    using namespace chatevent;
    return Record(Size, {{Connection, QString::number(500000 + i)},
                         {Address, QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250)},
                         {Name, name.isEmpty() ? QStringLiteral("Visitor %1").arg(i) : name},
                         {Domain, QStringLiteral("shop.example")},
                         {Seconds, QString::number(i % 600)},
                         {TalkingTo, QStringLiteral("0")},
                         {Department, QStringLiteral("Sales")},
                         {Language, QStringLiteral("en")},
                         {Translating, QStringLiteral("0")},
                         {Uid, QStringLiteral("chat-%1").arg(i)}});
}

} // namespace records
