#include "core/clsxml.h"

#include "core/numbers.h"
#include "core/tagvalue.h"

clsXML::clsXML(const QString &text)
    : strXML(text)
{}

void clsXML::setXML(const QString &text)
{
    strXML = text;
    Pointer = 1;
}

QString clsXML::ExtractTag(const QString &name)
{
    const bool tracking = Pointer > 0 && !UniqueTags;
    const qsizetype from = tracking ? qsizetype(std::min<qint64>(Pointer - 1, strXML.size() + 1)) : 0;
    const std::optional<TagValue> found = findTagValue(strXML, name, from);
    if (!found)
        return QString();
    // Opening tag's position + value length + 2: beyond this element's opening tag, so it never
    // comes back, but still inside its closing tag. Readers of record fields rely on exactly this.
    if (Pointer > 0)
        Pointer = qint64(found->openingTag) + 1 + found->value.size() + 2;
    return found->value.toString();
}

qint64 clsXML::ExtractNumeric(const QString &name)
{
    return leadingInt(ExtractTag(name));
}

bool clsXML::ExtractBoolean(const QString &name)
{
    return isTrueText(ExtractTag(name));
}

void clsXML::AddTag(const QString &name, const QString &value)
{
    strXML += QLatin1Char('<') + name + QLatin1Char('>') + value + QLatin1String("</") + name +
              QLatin1String(">\r\n");
}

void clsXML::StartSection(const QString &name)
{
    strXML += QLatin1Char('<') + name + QLatin1String("/>\r\n");
}

void clsXML::EndSection(const QString &name)
{
    strXML += QLatin1String("</") + name + QLatin1String(">\r\n");
}
