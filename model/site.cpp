#include "model/site.h"

#include "core/clsxml.h"
#include "core/debugnotes.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/siterecord.h"

using siterecord::Fields;

namespace {
constexpr int kAlertItemParts = 4;
constexpr int kProspectTypeBits = 32;
} // namespace

clsSite::clsSite()
{
    // The key and name are still empty for a site that a record is creating; the settings
    // command sets them on the settings object when the settings arrive.
    Properties.SiteKey = SiteKey;
    Properties.Name = SiteName;
}

void clsSite::AlertAdd(qint64 alertNo, const QString &name, qint64 color, qint64 icon)
{
    auto alert = std::make_shared<clsSiteAlert>();
    alert->AlertNo = alertNo;
    alert->Name = name;
    alert->AlertColor = color;
    alert->Icon = icon;
    Alerts.push_back(std::move(alert));
    // Appending keeps every earlier first match; only a new number needs an entry.
    if (m_alertIndexValid && m_alertsIndexed + 1 == Alerts.size()) {
        if (!m_alertIndex.contains(alertNo))
            m_alertIndex.insert(alertNo, Alerts.size() - 1);
        m_alertsIndexed = Alerts.size();
    } else {
        m_alertIndexValid = false;
    }
}

void clsSite::IndexAlerts() const
{
    m_alertIndex.clear();
    m_alertIndex.reserve(qsizetype(Alerts.size()));
    for (size_t i = 0; i < Alerts.size(); ++i) {
        if (Alerts[i] && !m_alertIndex.contains(Alerts[i]->AlertNo))
            m_alertIndex.insert(Alerts[i]->AlertNo, i);
    }
    m_alertsIndexed = Alerts.size();
    m_alertIndexValid = true;
}

qint64 clsSite::AlertIndex(qint64 alertNo) const
{
    if (!m_alertIndexValid || m_alertsIndexed != Alerts.size())
        IndexAlerts();
    auto found = m_alertIndex.constFind(alertNo);
    const auto matches = [&] {
        return found == m_alertIndex.cend() ||
               (*found < Alerts.size() && Alerts[*found] && Alerts[*found]->AlertNo == alertNo);
    };
    if (!matches()) {
        // The list was changed in place since it was indexed.
        IndexAlerts();
        found = m_alertIndex.constFind(alertNo);
    }
    return found == m_alertIndex.cend() ? 0 : qint64(*found) + 1;
}

std::shared_ptr<clsSiteAlert> clsSite::Alert(qint64 alertNo) const
{
    const qint64 i = AlertIndex(alertNo);
    return i > 0 ? Alerts[size_t(i - 1)] : nullptr;
}

void clsSite::SetAlertsFromText(const QString &alertList)
{
    Alerts.clear();
    m_alertIndex.clear();
    m_alertsIndexed = 0;
    m_alertIndexValid = true;
    int shortItems = 0;
    for (const QString &item : alertList.split(modGlobals::vbEscape)) {
        if (item.isEmpty())
            continue;
        const Fields parts(item, QLatin1Char('|'));
        if (parts.count() < kAlertItemParts)
            ++shortItems;
        AlertAdd(leadingInt(parts.text(0)), parts.text(1), leadingInt(parts.text(2)),
                 leadingInt(parts.text(3)));
    }
    if (shortItems > 0) {
        DebugNotes::Record(QStringLiteral("Site %1: %2 alert definition(s) with fewer than %3 parts; the "
                                          "missing parts read as empty or 0.")
                               .arg(SiteKey)
                               .arg(shortItems)
                               .arg(kAlertItemParts));
    }
}

void clsSite::ExtractDynamicInvites()
{
    clsXML reader(ChatCustomInvitesXML);
    reader.UniqueTags = false;

    // An empty "invite" element ends the list, as the server's own reader does: positions must
    // stay the ones the server counts.
    QStringList items;
    for (QString item = reader.ExtractTag(QStringLiteral("invite")); !item.isEmpty();
         item = reader.ExtractTag(QStringLiteral("invite")))
        items.append(item);

    Invites.clear();
    Invites.reserve(size_t(items.size()));
    for (const QString &item : std::as_const(items)) {
        // The children are read in their order, each search going on after the previous one.
        reader.setXML(item);
        auto invite = std::make_shared<clsSiteInvite>();
        invite->Name = reader.ExtractTag(QStringLiteral("name"));
        invite->Enabled = reader.ExtractBoolean(QStringLiteral("enabled"));
        invite->Type = reader.ExtractNumeric(QStringLiteral("type"));
        invite->FileName = reader.ExtractTag(QStringLiteral("image"));
        Invites.push_back(std::move(invite));
    }
}

QString clsSite::ProspectTypeHeadings(qint64 mask) const
{
    if (mask == 0)
        return QString();
    // The last name (after the server's trailing separator) never names a bit.
    const qint64 lastPosition = ProspectTypes.size() - 1;
    QString headings;
    for (int b = 1; b <= kProspectTypeBits; ++b) {
        const qint64 bit = qint64(1) << (b - 1);
        if ((mask & bit) == bit && b <= lastPosition)
            headings += QLatin1Char('[') + ProspectTypes.at(b - 1) + QStringLiteral("] ");
    }
    return headings.trimmed();
}

QString clsSite::DomainForFile() const
{
    QString folder = Domain;
    folder.remove(QLatin1Char('\\'));
    folder.remove(QLatin1Char('/'));
    folder.remove(QLatin1Char(':'));
    return folder;
}

QString clsSite::ListName() const
{
    return Paused ? SiteName + QStringLiteral(" (Paused)") : SiteName;
}

bool clsSite::HasUploadedFile(const QString &fileName) const
{
    return !fileName.isEmpty() &&
           UploadedFiles.split(QLatin1Char('|'), Qt::SkipEmptyParts).contains(fileName, Qt::CaseInsensitive);
}

bool clsSite::AddUploadedFile(const QString &fileName)
{
    if (fileName.isEmpty() || HasUploadedFile(fileName))
        return false;
    if (!UploadedFiles.isEmpty())
        UploadedFiles += QLatin1Char('|');
    UploadedFiles += fileName;
    return true;
}
