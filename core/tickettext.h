#pragma once
// The mail text of a ticket as the server takes it after "@ADDTICKET:": a fixed wire format (exact
// field names, our own field order, no MIME version, no encoding), so it is written by hand here
// rather than by a mail library. Also the fixed rows of the ticket form's country and time-zone lists.
#include <QString>
#include <QStringList>
#include <optional>

namespace TicketText {

// What the ticket form hands over. Texts are taken as the operator left them: never trimmed.
struct Fields
{
    QString subject;
    // The contact's address: the mail's sender and "X-Brelvo-email".
    QString email;
    bool important = false;
    QString siteKey;
    QString createdBy;
    // The selected category row: its tag (the position in the site's list) and its text.
    struct Category
    {
        QString tag;
        QString description;
    };
    std::optional<Category> category;
    QString topic;
    QString requestedDept;
    QString name;
    QString company;
    QString country;
    QString phone;
    // The label of the selected time-zone row (see TimeZoneLabel); empty: no field.
    QString timeZone;

    // The chat the ticket is raised from; absent for a ticket without a chat.
    struct Chat
    {
        QString visitorIP;
        QString visitorUserName;
        qint64 visitNumber = 0;
        QString chatUID;
        QString takenByUser;
        QString takenBySkillId;
        QString takenByDept;
    };
    std::optional<Chat> chat;

    // The HTML of the body as the form's view holds it.
    QString body;
};

// The whole text: Subject, From, the ticket's fields, the two body fields, an empty line, the body
// and a line holding ".", every line end CR LF and nothing after the ".". Control characters in a
// field value become blanks: a visitor's name must not be able to add a field or end the fields.
QString Compose(const Fields &fields);

// The label of a time-zone row: the text between its leading "(" and the first ")";
// "(GMT -8:00) Pacific Time (US & Canada)" gives "GMT -8:00". Empty when the row has no ")".
QString TimeZoneLabel(const QString &row);

// The rows of the form's lists, in order: 239 countries (nine common ones first, each again at its
// place in the alphabet) and 32 time zones, "(Default)" first.
const QStringList &Countries();
const QStringList &TimeZones();

} // namespace TicketText
