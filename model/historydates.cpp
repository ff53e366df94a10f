#include "model/historydates.h"

namespace {

std::optional<QLocale> &fixedLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}

QLocale locale()
{
    return fixedLocale() ? *fixedLocale() : QLocale::system();
}

} // namespace

void HistoryDates::SetLocale(std::optional<QLocale> locale)
{
    fixedLocale() = std::move(locale);
}

QString HistoryDates::SqlDate(const QDateTime &when)
{
    return when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString HistoryDates::LongDate(const QDateTime &when)
{
    return when.isValid() ? locale().toString(when.date(), QLocale::LongFormat) : QString();
}

QString HistoryDates::ShortDate(const QDateTime &when)
{
    return when.isValid() ? locale().toString(when.date(), QLocale::ShortFormat) : QString();
}

QString HistoryDates::ShortTime(const QDateTime &when)
{
    return when.isValid() ? locale().toString(when.time(), QLocale::ShortFormat) : QString();
}

QDate HistoryDates::FromSqlDate(const QString &text)
{
    // Exactly ten characters: "2016-12-5" or trailing text is no SQL date.
    if (text.size() != 10)
        return QDate();
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QDateTime HistoryDates::FromSqlDateTime(const QString &text)
{
    if (text.size() != 19)
        return QDateTime();
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime HistoryDates::AddDays(const QDateTime &when, int days)
{
    if (!when.isValid())
        return when;
    return OnDay(when, when.date().addDays(days));
}

QDateTime HistoryDates::OnDay(const QDateTime &keepTime, const QDate &day)
{
    const QTime time = keepTime.isValid() ? keepTime.time() : QTime(0, 0);
    const QDateTime exact(day, time);
    if (exact.isValid() || !day.isValid())
        return exact;
    // That hour does not exist on the day (summer time begins): the same distance from noon, which
    // every day has, lands on the day all the same.
    const QTime noon(12, 0);
    return QDateTime(day, noon).addSecs(noon.secsTo(time));
}
