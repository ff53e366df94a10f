/*
 * Works out an alert's whole-number percentages of its new visitors, through one shared helper.
 */
#include "model/sitealert.h"

#include <algorithm>
#include <cmath>

namespace {
qint64 percentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    // 3 of 8 gives 37.5, which rounds to 38: halves go away from zero.
    const double percent = std::round(double(part) / double(whole) * 100.0);
    // Counts near the qint64 limit cannot be converted back unchecked.
    constexpr double limit = 9.2e18;
    return qint64(std::clamp(percent, -limit, limit));
}
} // namespace

qint64 clsSiteAlert::ProspectsPercentOfNew() const
{
    return percentOf(Prospects, NewVisitors);
}

qint64 clsSiteAlert::CustomersPercentOfNew() const
{
    return percentOf(Customers, NewVisitors);
}
