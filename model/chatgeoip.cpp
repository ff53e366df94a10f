// The visitor's country as the chats board shows it.
#include "core/htmlescape.h"
#include "model/chats.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"

QString clsChattingVisitor::GeoIP() const
{
    if (strGeoIP.isEmpty()) {
        const std::shared_ptr<clsSite> site = Site();
        const std::shared_ptr<clsVisitor> visitor =
            site && modGlobals::Visitors
                ? modGlobals::Visitors->VisitorForVisitDetail(site->SiteKey, IPAddress, VisitorUserName)
                : nullptr;
        if (visitor) {
            // The country text may end in a bracketed code, which the board has no room for.
            QString country = visitor->CountryName;
            const qsizetype open = country.indexOf(QLatin1Char('('));
            if (open >= 0) {
                const qsizetype close = country.indexOf(QLatin1Char(')'), open);
                if (close >= 0)
                    country.remove(open, close - open + 1);
            }
            strGeoIP = country;
        }
    }
    return strGeoIP.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscape::Text(strGeoIP);
}
