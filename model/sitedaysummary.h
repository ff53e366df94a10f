#pragma once
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <limits>

// One site's statistics for one day ("@DS").
class clsSiteDaysummary
{
public:
    qint64 Visitors = 0;
    qint64 Alerts = 0;
    qint64 AlertsPaid = 0;
    qint64 NewVisitors = 0;
    qint64 Spiders = 0;
    qint64 Exceptions = 0;
    qint64 Prospects = 0;
    qint64 Customers = 0;
    qint64 Invites = 0;
    qint64 Chats = 0;
    qint64 ChatsMissed = 0;
    qint64 Downloads = 0;
    qint64 Hacks = 0;
    qint64 Abuse = 0;
    qint64 PageErrors = 0;
    qint64 PageViews = 0;
    qint64 PeakVisitors = 0;
    QString PeakTime;
    qint64 BytesServed = 0;
    qint64 BytesReceived = 0;
    qint64 TimeTaken = 0;
    double Cost = 0;
    double Revenue = 0;
    bool Received = false;
    // Null until a summary arrives; invalid when the server's date could not be read.
    QDateTime ForDate;

    // The server's counts may hold anything 64 bits can: a difference beyond them stops at the
    // limit rather than wrapping round.
    qint64 HumanVisitors() const { return Held(__int128(Visitors) - Spiders); }
    // May be negative when the server's counts disagree.
    qint64 HumanVisitorsReturning() const { return Held(__int128(Visitors) - Spiders - NewVisitors); }

private:
    // Worked out exactly in 128 bits, then held at the qint64 limits.
    static qint64 Held(__int128 value)
    {
        return qint64(std::clamp<__int128>(value, std::numeric_limits<qint64>::min(),
                                           std::numeric_limits<qint64>::max()));
    }
};
