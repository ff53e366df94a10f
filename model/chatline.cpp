// The HTML block of one transcript line. Every text in it comes from outside (visitors, other
// operators), so every one is escaped, and a link from a line becomes a link only when it leads to
// a web page.
#include "model/chatline.h"
#include "core/extensionmethods.h"
#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/modglobals.h"

namespace {

using HtmlEscape::Text;

// The line text as it shows: escaped, line feeds as breaks, TABs and runs of blanks kept visible.
QString lineText(const QString &text)
{
    return Text(text)
        .replace(QLatin1Char('\n'), QLatin1String("</br>"))
        .replace(QLatin1Char('\t'), QLatin1String("&nbsp;&nbsp;"))
        .replace(QLatin1String("  "), QLatin1String("&nbsp;"));
}

// Only web addresses become links or pictures: a javascript:, data: or file: address from a
// visitor would run or open something in the operator's client.
bool isWebAddress(const QString &url)
{
    const QString u = url.trimmed();
    return u.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           u.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The test on the link's name that decides whether the link shows as a picture.
bool isImageName(const QString &name)
{
    QString ext = name.right(4);
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    ext = ext.toLower();
    static const QStringList images = {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                       QStringLiteral("gif"), QStringLiteral("tiff"), QStringLiteral("bmp")};
    return images.contains(ext);
}

} // namespace

QString clsChatLine::LineAsHTML()
{
    const QString eol = modGlobals::EOL;

    QString lineBody = ChatText;
    QString translation;
    const QString translated = ExtensionMethods::ExtractTag(ChatText, u"translated");
    if (!translated.isEmpty()) {
        lineBody = ChatText.left(ChatText.indexOf(QLatin1String("<translated>"), 0, Qt::CaseInsensitive));
        translation = Text(QLatin1Char('(') + translated + QLatin1Char(')'));
    }

    QString url;
    if (ChatText.contains(QLatin1String("<link>"), Qt::CaseInsensitive)) {
        IsLink = true;
        url = ExtensionMethods::ExtractTag(ChatText, u"url");
        lineBody = ExtensionMethods::ExtractTag(ChatText, u"name");
    }

    QString header;
    QString body;
    if (IsEmail) {
        const QString address = Text(lineBody);
        header = QStringLiteral("<div class='says'>") + Text(VisitorName) +
                 QStringLiteral(" Left A Message ") + Time + QStringLiteral("</div>") + eol;
        body = QStringLiteral("<div class='linevisitor'><a href='mailto:") + address + QStringLiteral("'>") +
               address + QStringLiteral("</a></div>") + eol;
    } else if (IsLink) {
        if (url.isEmpty())
            url = lineBody;
        const QString speaker = Text(Operator ? OperatorName : VisitorName);
        const QString opening = Operator ? QStringLiteral("<div class='lineoperator'>")
                                         : QStringLiteral("<div class='linevisitor'>");
        header = QStringLiteral("<div class='says'>") + speaker + QStringLiteral(" Uploaded A File ") + Time +
                 QStringLiteral("</div>") + eol;
        if (!isWebAddress(url))
            body = opening + Text(lineBody.isEmpty() ? url : lineBody) + QStringLiteral("</div>") + eol;
        else if (isImageName(lineBody))
            body = opening + QStringLiteral("<img src='") + Text(url) + QStringLiteral("'></div>") + eol;
        else
            body = opening + QStringLiteral("<a href='") + Text(url) + QStringLiteral("'>") + Text(lineBody) +
                   QStringLiteral("</a></div>") + eol;
    } else if (Whispered) {
        header = QStringLiteral("<div class='whispers'>") + Text(OperatorName) +
                 QStringLiteral(" Whispers At ") + Time + QStringLiteral("</div>") + eol;
        body =
            QStringLiteral("<div class='linewhisper'>") + lineText(lineBody) + QStringLiteral("</div>") + eol;
    } else if (Operator) {
        header = QStringLiteral("<div class='says'>") + Text(OperatorName) + QLatin1Char(' ') + Time +
                 QStringLiteral("</div>") + eol;
        body = QStringLiteral("<div class='lineoperator'>") + lineText(lineBody) + QStringLiteral("</div>") +
               eol;
        if (!translation.isEmpty())
            body +=
                QStringLiteral("<div class='linetranslated'>") + translation + QStringLiteral("</div>") + eol;
    } else {
        header = QStringLiteral("<div class='says'>") + Text(VisitorName) + QLatin1Char(' ') + Time +
                 QStringLiteral("</div>") + eol;
        body = QStringLiteral("<div class='linevisitor'>") + lineText(lineBody) +
               (translation.isEmpty() ? QString() : QStringLiteral("&nbsp;") + translation) +
               QStringLiteral("</div>") + eol;
    }
    return Continuation ? body : header + body;
}
