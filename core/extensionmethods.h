#pragma once
// The small text and list helpers that every part of the client uses. None keeps state or shows
// anything. Positions count characters; searches and comparisons ignore letter case unless a
// helper says otherwise. A word list is a QStringList walked from its first element.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <concepts>

namespace ExtensionMethods {

// Decimal digits with "-" for a negative number, no grouping: 0 -> "0", -12 -> "-12".
template<std::integral T>
requires(!std::same_as<T, bool>) QString ToString(T n)
{
    return QString::number(n);
}
// "True" or "False", the way the settings file and the server write Booleans.
QString ToString(bool b);
// "" for 0, otherwise as ToString.
QString ToStringBlankIfZero(qint64 n);
// True only for "1", "true", "y", "yes" or "-1" in any letter case; no trimming (" true" is False).
bool ToBoolean(QStringView text);
// Empty pattern: as ToString. Otherwise every "0" of the pattern is a digit place that is always
// shown (the client passes "00": 7 -> "07", 123 -> "123").
QString Format(qint64 n, QStringView pattern);
// Steps date by exact 24-hour days in place and returns that same object.
QDateTime &DateAdd(QDateTime &date, qint64 days);

bool Contains(QStringView text, QStringView part);
// The value between the first "<tag>" of text and the next "</tag>"; "" when either is missing.
QString ExtractTag(QStringView text, QStringView tag);
// True when any character is below code 32 (TAB, CR and LF included).
bool ContainsControlCharacter(QStringView text);
// Looks at the first character only: digits, ASCII letters and "-", "." and "/" are
// alphanumeric; everything else, every non-ASCII character included, is not. Empty: true.
bool NoneAlphaNumericChar(QStringView text);
// Looks at the first character only: the characters an e-mail address is cut out of
// (ASCII letters, digits, "-", ".", "/", "&", "'", "`", "_", "~", "+"). Empty: false.
bool OKEmailChar(QStringView text);

// Membership after lower-casing and trimming both sides; an empty or blank text is never in.
bool InList(const QStringList &list, QStringView text);
// Appends text exactly as given when InList does not find it; keeps the order of first arrival.
void AddToListIfNew(QStringList &list, const QString &text);
// How many non-empty elements of words ContainsWord finds in text (duplicates count twice).
int CountWords(QStringView text, const QStringList &words);
// True when some occurrence of word is followed by the end of text or by one of
// blank , . ; : ? ) > ] ' " (the character before it is not looked at).
bool ContainsWord(QStringView text, QStringView word);

// Removes trailing characters of code 0-32 (control characters and blanks).
QString TrimEnd(QStringView text);
// Removes leading characters of code 0-31 only: leading blanks stay.
QString TrimStart(QStringView text);

// The first link of a line of chat text ("http://", then "https://", then "www."), ending at the
// nearest "]", ")" or blank; failing those, a page name ending in .htm/.asp/.php cut out at the
// blanks and brackets around it; otherwise "".
QString ExtractLink(QStringView text);
// The first e-mail address (inside "<...>" when the text has a "<"), or "".
QString ExtractEmailAddress(QStringView text);

// Whether word (lower-cased) is one of the stop words of its initial letter. Initials outside
// a-z have no list and are never stop words.
bool StopWord(QStringView word);
// The distinct keywords of a chat text: title-cased words of 3 to 24 characters that are neither
// stop words nor plain numbers, in order of first appearance, then the links (lower-cased) and
// e-mail addresses found in it.
QStringList GetKeywords(QStringView text);

// A site setting's stored value to display text: "%CRLF%" and the <br> forms become EOL, then a
// value in the code-point form (character 2 + hex groups) is decoded.
QString DecodeBrelvoSetting(QStringView value);
QString DecodeBrelvoUnicode(QStringView value);
// Display text to a stored value: every line ending (and "%CRLF%") becomes "<br />".
QString EncodeBrelvoSetting(QStringView text);

} // namespace ExtensionMethods

namespace modGlobals {

// True when the text holds an ASCII letter; letters outside ASCII do not count.
bool ContainsLetters(QStringView text);
// The search term carried in a referrer's query (keys q, s, p, term, keyword, kw, search), or ""
// when there is none worth showing.
QString ExtractKeywords(QStringView referrer);

} // namespace modGlobals
