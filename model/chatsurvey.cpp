// The pre-chat survey ("@PRECHATSURVEY") and the contact details read from it.
#include "core/clsxml.h"
#include "core/textchars.h"
#include "model/chats.h"
#include "model/modglobals.h"

QString clsChat::SurveyValue(QString value)
{
    return value.replace(QStringLiteral("%CRLF%"), modGlobals::vbCr + modGlobals::vbLf, Qt::CaseInsensitive);
}

void clsChat::PreChatSurveyReceived(const QString &data)
{
    clsXML survey(data);
    clsXML field;
    PreChatSurveyLines.clear();
    // A survey without fields, or one that opens with an empty field, gives no row: an empty row
    // would only show a lone ":" above the transcript. An empty field later on ends the survey.
    QString content = survey.ExtractTag(QStringLiteral("field"));
    if (content.isEmpty())
        content = survey.ExtractTag(QStringLiteral("field"));
    while (!content.isEmpty()) {
        field.setXML(content);
        clsChatSurveyLine row;
        row.FieldName = field.ExtractTag(QStringLiteral("name"));
        row.Value = SurveyValue(field.ExtractTag(QStringLiteral("value")));
        PreChatSurveyLines.append(row);
        content = survey.ExtractTag(QStringLiteral("field"));
    }
}

QString clsChat::FindEmailAddress() const
{
    if (!LeftMessageEmail.isEmpty())
        return LeftMessageEmail;
    QString found;
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.FieldName.contains(QStringLiteral("email"), Qt::CaseInsensitive)) {
            found = row.Value;
            break;
        }
    }
    if (!found.isEmpty())
        return found;
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.Value.contains(QLatin1Char('@')))
            return row.Value;
    }
    return QString();
}

QString clsChat::FindCompanyName() const
{
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.FieldName.contains(QStringLiteral("company"), Qt::CaseInsensitive))
            return row.Value;
    }
    return QString();
}

QString clsChat::FindDepartment() const
{
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.FieldName.compare(QStringLiteral("department"), Qt::CaseInsensitive) == 0 ||
            row.FieldName.contains(QStringLiteral("dept"), Qt::CaseInsensitive))
            return row.Value;
    }
    return QString();
}
