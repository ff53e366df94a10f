/*
 * Builds the text of SOAP requests. CharData and Entities make values fit for XML in two ways: the
 * first leaves characters outside ASCII as they are, the second gives pure ASCII. Envelope wraps
 * lines that are ready-made; it escapes the namespace but neither the operation name nor the
 * lines, so callers escape values before handing them over.
 */
#include "session/soapenvelope.h"

namespace {

// What XML 1.0 cannot hold, even as a character reference.
bool forbiddenControl(char32_t c)
{
    return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D;
}

} // namespace

namespace Soap {

QString CharData(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The look-back for "]]" is on the output, not the input, so a dropped character cannot
        // hide the sequence: "]]", U+0001 and ">" still come out with the ">" escaped.
        const QChar c = text[i];
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>' && out.endsWith(QLatin1String("]]")))
            out += QLatin1String("&gt;"); // "]]>" may not stand in character data
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            out += text.mid(i++, 2);
        else if (!forbiddenControl(c.unicode()) && !c.isSurrogate() && c.unicode() < 0xFFFE)
            out += c;
    }
    return out;
}

QString Entities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // UCS-4 joins a surrogate pair into one code point, so U+1F600 becomes the single reference
    // 128512 rather than two references to halves, which XML forbids.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'&':
            out += QLatin1String("&amp;");
            break;
        case U'<':
            out += QLatin1String("&lt;");
            break;
        case U'>':
            out += QLatin1String("&gt;");
            break;
        case U'"':
            out += QLatin1String("&quot;");
            break;
        case U'\'':
            out += QLatin1String("&apos;");
            break;
        default:
            if (c >= 0x80)
                out += QLatin1String("&#") + QString::number(quint32(c)) + QLatin1Char(';');
            else if (!forbiddenControl(c))
                out += QChar(char16_t(c));
        }
    }
    return out;
}

QByteArray Envelope(const QString &operation, const QString &ns, const QStringList &lines)
{
    // CharData leaves quotes alone, so the attribute value needs them replaced as well; doing it
    // afterwards keeps the ampersand of the new entity from being escaped again.
    QStringList all = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
        QStringLiteral("<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"),
        QStringLiteral("<soap:Body>"),
        QLatin1Char('<') + operation + QStringLiteral(" xmlns=\"") +
            CharData(ns).replace(QLatin1Char('"'), QLatin1String("&quot;")) + QStringLiteral("\">"),
    };
    all += lines;
    all << QStringLiteral("</") + operation + QLatin1Char('>') << QStringLiteral("</soap:Body>")
        << QStringLiteral("</soap:Envelope>");
    QByteArray body;
    for (const QString &line : std::as_const(all))
        body += line.toUtf8() + '\n';
    return body;
}

} // namespace Soap
