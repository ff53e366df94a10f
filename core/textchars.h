#pragma once
// The one-character strings of the protocol and the settings file, and the program's line ending.
// They belong to modGlobals by name; they live down here so that the text helpers can use them.
#include <QChar>
#include <QString>

namespace modGlobals {

inline const QString vbTab = QStringLiteral("\t");
inline const QString vbCr = QStringLiteral("\r");
inline const QString vbLf = QStringLiteral("\n");
inline const QString vbEscape = QString(QChar(27));

inline const QString EOL = QStringLiteral("\n");

} // namespace modGlobals
