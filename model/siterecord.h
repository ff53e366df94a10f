#pragma once
// Field access for the site records of the server ("@SD", "@DS"). A record may be shorter than
// its layout: a missing field is reported as missing, never read out of bounds, so that the
// parser can leave the property as it was and finish the record.
#include <QString>
#include <QStringList>
#include <optional>

class clsSite;

namespace siterecord {

class Fields
{
public:
    Fields(const QString &record, QChar separator)
        : m_fields(record.split(separator))
    {}

    qsizetype count() const { return m_fields.size(); }
    bool has(qsizetype i) const { return i >= 0 && i < m_fields.size(); }
    std::optional<QString> at(qsizetype i) const
    {
        if (!has(i))
            return std::nullopt;
        return m_fields.at(i);
    }
    // The field, or the empty text when the record lacks it.
    QString text(qsizetype i) const { return has(i) ? m_fields.at(i) : QString(); }

private:
    QStringList m_fields;
};

// Sets target from field i converted by convert; a missing field leaves target unchanged.
template<typename T, typename Convert>
void assign(const Fields &fields, qsizetype i, T &target, Convert convert)
{
    if (const auto value = fields.at(i))
        target = convert(*value);
}

// The site record's own flag form: exactly "Y" in either case, nothing trimmed ("Yes" is False).
inline bool yesFlag(const QString &text)
{
    return text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// Takes one "@DS" record (the site's day summary and its alerts' statistics) into site
// (model/daysummary.cpp).
void ApplyDaySummary(clsSite &site, const Fields &f);

} // namespace siterecord
