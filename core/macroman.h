#pragma once
// The Mac Roman encoding of the settings file (Qt has no codec for it).
#include <QByteArray>
#include <QString>

namespace MacRoman {

QString Decode(const QByteArray &bytes);
// True when every character of the text has a Mac Roman byte.
bool CanEncode(const QString &text);
// Characters without a Mac Roman byte become "?"; check CanEncode first where that matters.
QByteArray Encode(const QString &text);

} // namespace MacRoman
