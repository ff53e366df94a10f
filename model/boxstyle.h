#pragma once
// The clickable box that the chats board and the operators page share: its rule, hover and pressed
// look, for the box class given ("chat", "operator"). Lines are joined with the program's EOL; the
// text ends after the pressed rule, without a line end.
#include <QString>

QString BoxStyleRules(const QString &boxClass);
