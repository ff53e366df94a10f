#pragma once
#include <QString>

// One alert definition of a site, with that alert's statistics for one day.
class clsSiteAlert
{
public:
    qint64 AlertNo = 0;
    QString Name;
    qint64 AlertColor = 0;
    qint64 Icon = 0;
    qint64 Visitors = 0;
    qint64 NewVisitors = 0;
    qint64 Prospects = 0;
    qint64 Customers = 0;
    qint64 PageViews = 0;
    double Cost = 0;
    double Revenue = 0;

    // Rounded, not capped at 100; 0 while there are no new visitors.
    qint64 ProspectsPercentOfNew() const;
    qint64 CustomersPercentOfNew() const;
};
