/*
 * Keeps the list of monitored sites and applies the server's records to them. Update takes a
 * tab-separated site record and adds the site if its number is new, while UpdateSiteProperties and
 * UpdateDaySummary only change sites that Update has already added. They all find their site
 * through SiteNoFromKey, which reads the hash that Update fills alongside the vector. Sites are
 * appended and not moved or removed here, so an index kept in the hash stays valid.
 */
#include "model/sites.h"

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/siterecord.h"

using siterecord::Fields;

namespace {
// One more than the highest index Update reads, 29; it has to grow with the layout, or records
// lacking the new field go unreported.
constexpr qsizetype kSiteRecordFields = 30;
constexpr qsizetype kSiteRecordMinFields = 3;

// -0 and 0 are one site number.
double siteNumber(const QString &key)
{
    return leadingNumber(key) + 0.0;
}

QString asText(const QString &text)
{
    return text;
}
} // namespace

qint64 clsSites::SiteNoFromKey(const QString &key) const
{
    const auto found = m_byNumber.constFind(siteNumber(key));
    // The hash holds 0-based indexes, so the first site gives 1 and 0 is free to mean that none
    // was found.
    return found == m_byNumber.cend() ? 0 : qint64(*found) + 1;
}

std::shared_ptr<clsSite> clsSites::SiteFromKey(const QString &key) const
{
    const qint64 n = SiteNoFromKey(key);
    return n > 0 ? m_list[size_t(n - 1)] : nullptr;
}

std::shared_ptr<clsSite> clsSites::Update(const QString &record)
{
    const Fields f(record, QLatin1Char('\t'));
    // Splitting an empty record still yields one field, so it is turned away here with a count of
    // 1.
    if (f.count() < kSiteRecordMinFields) {
        DebugNotes::Record(
            QStringLiteral("Site record with %1 field(s) ignored: it names no site.").arg(f.count()));
        return nullptr;
    }

    std::shared_ptr<clsSite> site;
    if (const qint64 n = SiteNoFromKey(f.text(0)); n > 0) {
        // A later record never renames the site.
        site = m_list[size_t(n - 1)];
    } else {
        site = std::make_shared<clsSite>();
        // The size before push_back is the index the new site will get, so the insert has to come
        // first.
        m_byNumber.insert(siteNumber(f.text(0)), qsizetype(m_list.size()));
        m_list.push_back(site);
        site->SiteKey = f.text(0);
        site->SiteName = f.text(1);
    }

    // A field the record lacks leaves its property as it was (empty or 0 for a new site).
    using siterecord::assign;
    // With 12 fields, indexes 0 to 11 exist: the assignments up to 11 take effect and those from
    // 12 on do nothing.
    assign(f, 2, site->Domain, asText);
    assign(f, 3, site->GroupNo, leadingInt);
    assign(f, 4, site->Group, asText);
    assign(f, 5, site->Paused, siterecord::yesFlag);
    assign(f, 9, site->TranslationActive, siterecord::yesFlag);
    assign(f, 10, site->TranslationUserName, asText);
    assign(f, 11, site->TranslationPassword, asText);
    assign(f, 12, site->GMTBias, leadingInt);
    assign(f, 13, site->VDCustom, clsGlobals::CBool);
    assign(f, 14, site->VDCustomURL, asText);
    assign(f, 15, site->VDCustomTitle, asText);
    assign(f, 16, site->ChatCustomInvitesXML, asText);
    assign(f, 17, site->UploadedFiles, asText);
    assign(f, 18, site->CoBrowseActive, clsGlobals::CBool);
    assign(f, 19, site->CoBrowseUser, asText);
    assign(f, 20, site->CoBrowsePassword, asText);
    assign(f, 21, site->TicketingActive, clsGlobals::CBool);
    assign(f, 22, site->TicketCategories, asText);
    assign(f, 23, site->TicketFromAddress, asText);
    assign(f, 24, site->TicketReplyTemplate, asText);
    assign(f, 25, site->ProspectTypes, [](const QString &v) { return v.split(modGlobals::vbEscape); });
    assign(f, 26, site->ChatSLAWarning, leadingInt);
    assign(f, 27, site->ChatSLAError, leadingInt);
    assign(f, 28, site->ChatAllowFileUpload, leadingInt);
    assign(f, 29, site->ChatDisableFileSend, clsGlobals::CBool);

    // An alerts field that is present but empty is still passed on; only an absent one is skipped.
    if (const auto alerts = f.at(6))
        site->SetAlertsFromText(*alerts);
    site->ExtractDynamicInvites();

    if (f.count() < kSiteRecordFields) {
        // Only counts: the record carries passwords.
        DebugNotes::Record(QStringLiteral("Site record for %1 has %2 of %3 fields; the missing fields were "
                                          "left as they were.")
                               .arg(site->SiteKey)
                               .arg(f.count())
                               .arg(kSiteRecordFields));
    }
    return site;
}

QString clsSites::SiteKeysList() const
{
    // A comma only after a non-empty start, so an empty first key leaves no leading comma.
    QString keys;
    for (const auto &site : m_list) {
        if (!keys.isEmpty())
            keys += QLatin1Char(',');
        keys += site->SiteKey;
    }
    return keys;
}

std::shared_ptr<clsSite> clsSites::UpdateSiteProperties(const QString &key, const QString &settings)
{
    const auto site = SiteFromKey(key);
    if (!site)
        return nullptr;
    // Stored as the caller spelled it, which may differ from the site's own SiteKey because the
    // lookup compares numbers only.
    site->Properties.SiteKey = key;
    site->Properties.Name = site->SiteName;
    site->Properties.INIData = settings;
    site->Properties.ParseINI();
    return site;
}

std::shared_ptr<clsSite> clsSites::UpdateDaySummary(const QString &data)
{
    std::shared_ptr<clsSite> current;
    for (const QString &record : data.split(modGlobals::vbEscape)) {
        if (record.isEmpty())
            continue;
        const Fields f(record, QLatin1Char('\t'));
        // Assigned even when the lookup fails: a known site followed by an unknown one gives
        // nullptr, though the first has been updated.
        current = SiteFromKey(f.text(0));
        if (current)
            siterecord::ApplyDaySummary(*current, f);
    }
    return current;
}
