/*
 * Keeps the operator list and produces the department text and the operators page from it.
 * Update() is the one place that changes the data: it rebuilds the list and the connection index
 * together, and both share the same clsOperator objects. Lookups by connection use the index,
 * while Departments() and HTML() walk the list and so keep the server's order.
 */
#include "model/operators.h"

#include "core/numbers.h"
#include "core/textchars.h"
#include "model/boxstyle.h"
#include "model/clsglobals.h"
#include "model/records.h"

#include <QSet>

namespace {
// A record carries 12 fields, or 15 when the server adds the status message, platform and version.
constexpr int kShortForm = 12;
// The three extra fields are read only when all are present; a record of 13 or 14 fields is
// treated as the short form.
constexpr int kLongForm = 15;
} // namespace

void clsOperators::Update(const QString &data)
{
    // Both containers are emptied together, or the index would keep finding operators that have
    // left the list. Anyone holding a shared_ptr to an old operator keeps that object, but it is
    // no longer updated.
    m_list.clear();
    m_byConnection.clear();

    // The fixed indexes 0 to 11 below rely on each record having at least kShortForm fields.
    for (const QStringList &f : splitRecords(data, kShortForm, QStringLiteral("@CLIENTS"))) {
        auto op = std::make_shared<clsOperator>();
        op->Connection = leadingInt(f[0]);
        op->IPAddress = f[1];
        op->Name = f[2];
        op->Department = f[3];
        op->Status = leadingInt(f[4]);
        op->Language = f[5];
        op->UserName = f[6];
        op->CurrentChats = leadingInt(f[7]);
        op->MaxChats = leadingInt(f[8]);
        op->Rights = f[9];
        op->Skills = f[10];
        op->UserGroup = f[11];
        if (f.size() >= kLongForm) {
            op->StatusMessage = f[12];
            op->ClientPlatform = f[13]; // the platform comes before the version on the wire
            op->ClientVersion = f[14];
        }
        m_list.append(op);
        // When a connection number repeats, both operators stay in the list but the index keeps
        // the first; a plain insert would replace it with the last.
        if (!m_byConnection.contains(op->Connection))
            m_byConnection.insert(op->Connection, op);
    }
}

std::shared_ptr<clsOperator> clsOperators::OperatorFromConnection(qint64 connection) const
{
    // An unknown key yields a default value, which for a shared_ptr is null.
    return m_byConnection.value(connection);
}

QString clsOperators::Departments() const
{
    QStringList names;
    QSet<QString> seen;
    for (const auto &op : m_list) {
        if (op->Department.isEmpty())
            continue;
        // The lower-case form serves only for comparison: "Sales", "SALES", "Support" gives
        // "Sales" and "Support", each with its TAB. Operators without a department add nothing.
        const QString folded = op->Department.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        names.append(op->Department);
    }
    QString text;
    for (const QString &name : names)
        text += name + modGlobals::vbTab;
    return text;
}

QString clsOperators::HTML() const
{
    const QString &eol = modGlobals::EOL;
    QString page;
    // A size estimate to avoid repeated reallocation, not a limit: ten operators reserve 4096 +
    // 5120 = 9216 characters.
    page.reserve(4096 + 512 * m_list.size());
    page += clsGlobals::WebDocType();
    page += QStringLiteral("<html>") + eol + QStringLiteral("<head>") + eol +
            QStringLiteral(" <title>Chatting Visitors</title>") + eol + QStringLiteral("<style>") + eol;
    page += BoxStyleRules(QStringLiteral("operator")) + eol;
    page += QStringLiteral(".online {background: rgba(197,238,249,1);}") + eol;
    page += QStringLiteral(".name {padding-bottom:5px;float:left;width:180px;overflow:hidden;}") + eol;
    page += QStringLiteral(".dept {padding-bottom:5px;width:230px;overflow:hidden;font-size:11px;}") + eol;
    page += QStringLiteral(".stat {font-size:14px;width:230px;clear:both;padding-top:8px;}") + eol;
    page += QStringLiteral(".chto {font-size:10px;padding-top:10px;}") + eol;
    page += QStringLiteral(".names {font-size:11px;padding-top:2px;}") + eol;
    // The boxes call showChat() in their onClick, so its name and single argument must match
    // clsOperator::HTMLBox().
    page +=
        QStringLiteral("</style>") + eol +
        QStringLiteral("<script lang='javascript'>function showChat(id){window.open(id,'_self');}</script>") +
        eol + QStringLiteral("</head>") + eol + QStringLiteral("<body>") + eol;
    for (const auto &op : m_list)
        page += op->HTMLBox();
    page += QStringLiteral("</body></html>") + eol;
    return page;
}
