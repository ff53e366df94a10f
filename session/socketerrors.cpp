/*
 * Turns Qt's socket errors into the client's numeric codes, and those codes into message texts.
 * The two tables are separate: Describe also knows codes that CodeFor never returns, such as 107,
 * so a new code may need an entry in both.
 */
#include "session/socketerrors.h"

namespace SocketErrors {

int CodeFor(QAbstractSocket::SocketError error)
{
    switch (error) {
    // The peer closed, reset, or stopped answering (the keep-alive probes went unanswered): the
    // connection was lost.
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        return 102;
    case QAbstractSocket::HostNotFoundError:
        return 103;
    case QAbstractSocket::AddressInUseError:
        return 105;
    case QAbstractSocket::OperationError:
        return 106;
    // Describe has no text for -1 and would give just "-1", so a caller has to test for it first.
    default:
        return -1;
    }
}

// serverName appears only in the text of 103; the other codes ignore it.
QString Describe(int code, const QString &serverName)
{
    switch (code) {
    case 0:
        return QStringLiteral("No Error");
    case 100:
        return QStringLiteral("Driver Error");
    case 102:
        return QStringLiteral("Lost Connection");
    case 103:
        return QStringLiteral("Could Not Resolve ") + serverName;
    case 105:
        return QStringLiteral("Address In Use");
    case 106:
        return QStringLiteral("Invalid State");
    case 107:
        return QStringLiteral("Invalid Port");
    case 108:
        return QStringLiteral("Out Of Memory");
    case 64:
        return QStringLiteral("Host Is Down");
    case 65:
        return QStringLiteral("No Route To Host");
    default:
        return QString::number(code);
    }
}

} // namespace SocketErrors
