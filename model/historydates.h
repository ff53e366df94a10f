#pragma once
// Dates of the chat history windows: the chats list of a day, the previous chat viewer and the day
// summary. They travel as SQL text ("yyyy-MM-dd"), are shown in the system's long date, short date
// and short time forms, and move by calendar days. Tests fix the locale here.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace HistoryDates {

// The locale of the shown forms; no value gives back the system's.
void SetLocale(std::optional<QLocale> locale);

// The local date as "yyyy-MM-dd"; empty for an invalid date.
QString SqlDate(const QDateTime &when);
QString LongDate(const QDateTime &when);
QString ShortDate(const QDateTime &when);
QString ShortTime(const QDateTime &when);

// A whole "yyyy-MM-dd" date or "yyyy-MM-dd HH:mm:ss" date and time, or an invalid value.
QDate FromSqlDate(const QString &text);
QDateTime FromSqlDateTime(const QString &text);

// days calendar days later (earlier when negative) at the same local time of day. A step of
// 86400 seconds would land on the same day or skip one across a change of summer time.
QDateTime AddDays(const QDateTime &when, int days);
// day at the time of day of keepTime (midnight when keepTime is invalid).
QDateTime OnDay(const QDateTime &keepTime, const QDate &day);

} // namespace HistoryDates
