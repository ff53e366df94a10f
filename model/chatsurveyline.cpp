// The HTML block of one survey row. Label and value come from the site's forms and the visitor, so
// both are escaped.
#include "model/chatsurveyline.h"

#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/modglobals.h"

namespace {

using HtmlEscape::Text;

QString surveyRow(const QString &opening, const clsChatSurveyLine &row)
{
    return opening + Text(row.FieldName) + QStringLiteral(":</div><div class='surveyvalue'>") +
           Text(row.Value) + QStringLiteral("</div></div>") + modGlobals::EOL;
}

} // namespace

QString clsChatSurveyLine::LineAsHTML() const
{
    return surveyRow(QStringLiteral("<div class='surveyline'><div class='surveyheader'>"), *this);
}

QString clsChatSurveyLine::LineAsHTMLWithTopBorder() const
{
    return surveyRow(
        QStringLiteral("<div class='surveyline' style='border-top:1px Solid #cccccc;padding-top:3px;'>"
                       "<div class='surveyheader'>"),
        *this);
}
