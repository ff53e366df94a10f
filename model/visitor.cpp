#include "model/visitor.h"

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"

namespace {

QString alertHeading(const clsVisitor &v)
{
    if (v.AlertNumber <= 0)
        return QStringLiteral("No Alert");
    // The alert is fixed when the visitor arrives; a site whose alerts came later still knows it.
    std::shared_ptr<clsSiteAlert> alert = v.Alert;
    if (!alert && v.Site)
        alert = v.Site->Alert(v.AlertNumber);
    if (!alert)
        return QStringLiteral("Alert ") + QString::number(v.AlertNumber);
    return alert->Name;
}

QString visitorTypeHeading(const clsVisitor &v)
{
    QString heading =
        v.VisitNumber == 1 ? QStringLiteral("New Visitors") : QStringLiteral("Returning Visitors");
    // Later tests override earlier ones: the last that holds names the group.
    if (v.Prospect)
        heading = (v.ProspectNew ? QStringLiteral("New Prospects ") : QStringLiteral("Prospects ")) +
                  v.ProspectHeadings.toString();
    if (v.Customer)
        heading = v.CustomerNew ? QStringLiteral("New Customers") : QStringLiteral("Customers");
    if (v.Spider)
        heading = QStringLiteral("Spiders");
    if (v.Chatting)
        heading = QStringLiteral("Chatting Visitors");
    if (v.WaitingForCallBack)
        heading = QStringLiteral("Waiting For Call Backs");
    if (v.Invited)
        heading = QStringLiteral("Invited To Chat");
    return heading;
}

QString browserHeading(const QString &browser)
{
    if (browser.isEmpty())
        return QStringLiteral("No Browser");
    if (browser.size() >= 5)
        return browser;
    struct Code
    {
        QLatin1StringView code;
        QLatin1StringView name;
    };
    static constexpr Code kCodes[] = {
        {QLatin1StringView("IE"), QLatin1StringView("Internet Explorer ")},
        {QLatin1StringView("FX"), QLatin1StringView("FireFox ")},
        {QLatin1StringView("NS"), QLatin1StringView("Netscape ")},
        {QLatin1StringView("OP"), QLatin1StringView("Opera ")},
        {QLatin1StringView("CH"), QLatin1StringView("Google Chrome ")},
    };
    const QStringView code = QStringView(browser).left(2);
    for (const Code &c : kCodes) {
        if (code.compare(c.code, Qt::CaseInsensitive) == 0)
            return c.name + browser.mid(2);
    }
    return browser;
}

QString timeHeading(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("< 1 Minute");
    if (seconds < 120)
        return QStringLiteral("1 Minute");
    return QString::number(seconds / 60) + QStringLiteral(" Minutes");
}

} // namespace

const clsVisitorMore &clsVisitor::More() const
{
    static const clsVisitorMore none;
    return m_more.block ? *m_more.block : none;
}

clsVisitorMore &clsVisitor::MoreForWrite()
{
    if (!m_more.block)
        m_more.block = std::make_unique<clsVisitorMore>();
    return *m_more.block;
}

QString clsVisitor::PageAddressOf(const VisitorText &page)
{
    // Cut at the title's opening tag, also when the title is never closed.
    return page.visit([](auto text) {
        const qsizetype title = text.indexOf(QLatin1StringView("<title>"), 0, Qt::CaseInsensitive);
        return title < 0 ? text.toString() : text.left(title).toString();
    });
}

QString clsVisitor::GroupHeader() const
{
    const int groupBy = modGlobals::Globals ? modGlobals::Globals->CurrentGroupBy : 0;
    switch (groupBy) {
    case 1:
        return ContentGroup.isEmpty() ? QStringLiteral("No Content Group") : ContentGroup.toString();
    case 2:
        return alertHeading(*this);
    case 3:
        return visitorTypeHeading(*this);
    case 4: {
        // The address without its query, as cheaply as a visitor event allows.
        const QString page = PageAddress();
        const qsizetype query = page.indexOf(QLatin1Char('?'));
        return query < 0 ? page : page.left(query);
    }
    case 5:
        return browserHeading(Browser.toString());
    case 6:
        return OpSys.isEmpty() ? QStringLiteral("No Operating System") : OpSys.toString();
    case 7: {
        const QString country = CountryName;
        const qsizetype dash = country.indexOf(QLatin1StringView(" -"));
        return dash < 0 ? country : country.left(dash);
    }
    case 8:
        return QString::number(Pages) + QStringLiteral(" Pages Viewed");
    case 9:
        return timeHeading(TimeOnSite());
    default:
        return QString();
    }
}

qint64 clsVisitor::TimeOnSite() const
{
    // Measured up to the latest record rather than to now: the grid files a row again only when a
    // record for the visitor arrives, so the heading moves in step with the row. The server writes
    // the start as an SQL date-time in local time, as it does in the visit detail; anything else
    // leaves the time unknown.
    const QDateTime started =
        QDateTime::fromString(SessionStarted.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!started.isValid() || !LastDateTime.isValid())
        return 0;
    return std::max<qint64>(0, started.secsTo(LastDateTime));
}
