#pragma once
// One operator logged in to the server, as one record of "@CLIENTS" describes it.
#include <QString>

class clsOperator
{
public:
    qint64 Connection = 0;
    QString IPAddress;
    QString Name;
    QString Department;
    // 0 on line, 1 busy, 2 be right back, 3 away; any other number is kept as the server sent it.
    qint64 Status = 0;
    QString Language;
    QString UserName;
    qint64 CurrentChats = 0;
    qint64 MaxChats = 0;
    QString Rights;
    QString Skills;
    QString UserGroup;
    QString StatusMessage;
    QString ClientVersion;
    QString ClientPlatform;

    // The status word; empty for a status the client does not know.
    QString StatusText() const;
    // "Name (Department) - Status", the text of the transfer menus.
    QString NameDeptStatus() const;
    // The status word with the status message in brackets when there is one.
    QString StatusFullText() const;
    QString DepartmentAndSkills() const;
    // The names of the visitors in the chats list whose chat this operator has, joined by ", ".
    QString ChattingToNames() const;
    // This operator's box on the operators page; every outside text in it is escaped.
    QString HTMLBox() const;
};
