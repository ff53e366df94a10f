// The chat window's page of one chat and the wrap-up form on it.
#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

using HtmlEscape::Text;

// A wrap-up option inside a wrap:// or wrapurl:// link. The chat window percent-decodes what
// follows the scheme, so every option comes back exactly, letter case, "&", "+" and non-ASCII
// text included.
QString linkValue(const QString &option)
{
    // Both kinds of quotes are encoded too, so an option cannot end the attribute or the script
    // string it is put in: "A&B's" becomes "A%26B%27s". The result is plain ASCII, so reading it
    // as Latin-1 loses nothing.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(option, QByteArrayLiteral("!*+-.@_"), QByteArrayLiteral("~")));
}

} // namespace

// Gives an empty string while the form is switched off or not yet due; otherwise the message with
// either the choices or the value already chosen.
QString clsChat::WrapUpHTML() const
{
    if (!WrapUpEnabled)
        return QString();
    // A finished wrap-up skips the timing test and shows at once. For "session end" either the
    // visitor's leaving or the closing is enough, "window close" waits for the closing, and other
    // settings show the form from the start.
    if (!WrapUpDone) {
        if (WrapUpShow.compare(QLatin1String("session end"), Qt::CaseInsensitive) == 0) {
            if (!IsFinishedByVisitor && !IsClosing)
                return QString();
        } else if (WrapUpShow.compare(QLatin1String("window close"), Qt::CaseInsensitive) == 0) {
            if (!IsClosing)
                return QString();
        }
    }

    const QString eol = modGlobals::EOL;
    // Empty items stay in the list, so "Sale||Other" gives three; the loops below skip them.
    const QStringList options = WrapUpOptions.split(QLatin1Char('|'));
    QString h = QStringLiteral("<div id='wrapup' class='wrapupbackground'>") + eol;
    h += QStringLiteral("<div class='wrapupmessage'>") + Text(WrapUpMessage) + QStringLiteral("</div>") + eol;
    if (WrapUpDone) {
        h += QStringLiteral(
                 "<div style='font-weight:bold;float:left;min-width:120px;padding-top:5px;padding-left:5px;'>"
                 "Wrap Up Complete:</div><div style='float:left;padding-left:10px;padding-top:5px;'>") +
             Text(WrapUpValue) + QStringLiteral("</div>") + eol;
    } else {
        h += QStringLiteral("<div style='padding-top:5px;padding-left:5px;'>") + eol;
        // With a type other than these three, only the message shows.
        const QString type = WrapUpType.toLower();
        if (type == QLatin1String("list")) {
            h += QStringLiteral("<select id='wrapupselect'>") + eol;
            for (const QString &o : options) {
                if (!o.isEmpty())
                    h += QStringLiteral("<option value='wrap://") + linkValue(o) + QStringLiteral("'>") +
                         Text(o) + QStringLiteral("</option>") + eol;
            }
            h += QStringLiteral("</select>") + eol;
            // wrapValue() in the page head opens the value of the element with id wrapupselect, so
            // the id above must match.
            h += QStringLiteral("<button onclick='wrapValue()'>Select</button>") + eol;
        } else if (type == QLatin1String("buttons")) {
            for (const QString &o : options) {
                if (!o.isEmpty())
                    h += QStringLiteral("<button onclick=\"window.open('wrap://") + linkValue(o) +
                         QStringLiteral("','_self')\">") + Text(o) + QStringLiteral("</button>") + eol;
            }
        } else if (type == QLatin1String("hyperlink")) {
            // An address and its link text. A lone option serves as both; without an address
            // there is nothing to follow, and only the message shows.
            const QString address = options.value(0);
            // Items after the second are ignored.
            const QString label = options.size() > 1 ? options.at(1) : address;
            if (!address.isEmpty())
                h += QStringLiteral("<a href='wrapurl://") + linkValue(address) + QStringLiteral("'>") +
                     Text(label) + QStringLiteral("</a>");
        }
        h += QStringLiteral("</div>") + eol;
    }
    h += QStringLiteral("</div>") + eol;
    return h;
}

// Not const, because LineAsHTML may mark a line as a link while it is rendered.
QString clsChat::ChatHTML()
{
    const QString eol = modGlobals::EOL;
    QString body;
    // The empty element is still needed: scaleChat() reads the height of survey without testing
    // that it exists.
    if (PreChatSurveyListCount() < 1) {
        body += QStringLiteral("<div id='survey'></div>") + eol;
    } else {
        body += QStringLiteral("<div id='survey' class='surveybackground'>") + eol;
        for (const clsChatSurveyLine &row : std::as_const(PreChatSurveyLines))
            body += row.LineAsHTML();
        body += QStringLiteral("</div>") + eol;
    }
    // Chats that are monitored or held with another operator carry no wrap-up form.
    if (!IsMonitoredByMe && !IsOtherOperator)
        body += WrapUpHTML();
    body += QStringLiteral("<div id='chatbox' class='chatcontainer'>") + eol;
    for (clsChatLine &line : List)
        body += line.LineAsHTML();
    // The preview element is written even when empty, so that setPreview() can fill it later. It
    // stands before lastelement, so scrolling to the bottom brings it into view.
    body += QStringLiteral("<div id='preview'>") + Text(PreviewMessage) + QStringLiteral("</div>") + eol;
    body += QStringLiteral("<div id='lastelement'></div>") + eol;

    // The first closing tag ends chatbox; the other two close what ChatHTMLHeader left open.
    QString page = modGlobals::Globals->ChatHTMLHeader(PreChatSurveyListCount(), true, 5) + body +
                   QStringLiteral("</div></body></html>");
    // The pair comes first in the pattern, so an existing CR LF is matched as one and not doubled.
    // Line ends inside the texts are changed as well.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    return page.replace(lineEnds, QStringLiteral("\r\n"));
}
