#include "model/operators.h"

#include "core/modglobals.h"
#include "core/numbers.h"
#include "model/records.h"

#include <QSet>

namespace {
// A record carries 12 fields, or 15 when the server adds the status message, platform and version.
constexpr int kShortForm = 12;
constexpr int kLongForm = 15;
} // namespace

void clsOperators::Update(const QString &data)
{
    m_list.clear();
    m_byConnection.clear();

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
        if (!m_byConnection.contains(op->Connection))
            m_byConnection.insert(op->Connection, op);
    }
}

std::shared_ptr<clsOperator> clsOperators::OperatorFromConnection(qint64 connection) const
{
    return m_byConnection.value(connection);
}

QString clsOperator::StatusText() const
{
    switch (Status) {
    case 0:
        return QStringLiteral("On Line");
    case 1:
        return QStringLiteral("Busy");
    case 2:
        return QStringLiteral("Be Right Back");
    case 3:
        return QStringLiteral("Away");
    default:
        return QString();
    }
}

QString clsOperator::NameDeptStatus() const
{
    QString text = Name;
    if (!Department.isEmpty())
        text += QStringLiteral(" (") + Department + QLatin1Char(')');
    return text + QStringLiteral(" - ") + StatusText();
}

QString clsOperator::StatusFullText() const
{
    QString text = StatusText();
    if (!StatusMessage.isEmpty())
        text += QStringLiteral(" (") + StatusMessage + QLatin1Char(')');
    return text;
}

QString clsOperator::DepartmentAndSkills() const
{
    if (Skills.isEmpty())
        return Department;
    if (Department.isEmpty())
        return Skills;
    return Department + QStringLiteral(" - ") + Skills;
}

QString clsOperators::Departments() const
{
    QStringList names;
    QSet<QString> seen;
    for (const auto &op : m_list) {
        if (op->Department.isEmpty())
            continue;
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
