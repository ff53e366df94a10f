#pragma once
// The one search behind clsXML::ExtractTag and ExtensionMethods::ExtractTag.
#include <QString>
#include <QStringView>
#include <optional>

struct TagValue
{
    qsizetype openingTag; // 0-based index of the "<" of "<name>"
    QStringView value;    // a view into the searched text
};

// The first "<name>" at or after from (letter case ignored) and the text up to the first
// "</name>" after it; nullopt when either tag is missing.
std::optional<TagValue> findTagValue(QStringView text, QStringView name, qsizetype from);
