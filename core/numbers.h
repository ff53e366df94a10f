#pragma once
// Reading numbers out of text the way the server, the settings file and the XML fragments
// write them: the number a text begins with counts, whatever follows it.
//
//   "12ab" -> 12     "3.9" -> 3.9     "-2.5" -> -2.5    "1e3" -> 1000   ".5" -> 0.5
//   "abc"  -> 0      ""    -> 0       "  7"  -> 7       "+5"  -> 5      "0x1F" -> 0
//
// Blanks and TABs in front are skipped; anything else that does not start a number reads as 0.
// Every parser uses these instead of QString::toInt/toDouble, which give 0 for "12ab".
#include <QString>
#include <QStringView>

// The decimal number at the start of text: optional sign, digits, optional fraction, optional
// exponent. Never NaN or infinite: a value beyond the double range is clamped to the largest
// finite one of that sign.
double leadingNumber(QStringView text);

// The same number truncated toward zero ("12.9" -> 12, "-2.9" -> -2), clamped to the qint64 range.
// Integers without an exponent are read digit by digit, so large ids keep every digit.
qint64 leadingInt(QStringView text);

// Writes a number back the short way ("42", "-5", "2.5"); leadingNumber reads it back exactly.
QString shortNumberText(double value);

// True for "true", "yes" and "y" in any case, blanks around them ignored; anything else is false.
bool isTrueText(QStringView text);
