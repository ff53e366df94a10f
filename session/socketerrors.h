#pragma once
// The client's own codes for socket errors and their texts, as the connection messages show them.
#include <QAbstractSocket>
#include <QString>

namespace SocketErrors {

// The code of a Qt socket error where the client has one of its own (102 lost connection, 103 host
// not found, 105 address in use, 106 invalid state); -1 for the others, which are described by
// Qt's own error text.
int CodeFor(QAbstractSocket::SocketError error);

// The text of a code; a code without a text of its own gives its decimal digits.
QString Describe(int code, const QString &serverName);

} // namespace SocketErrors
