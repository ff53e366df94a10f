#pragma once
// One monitored site as the server describes it: its alert and invitation definitions, its
// settings text and its summary of one day.
#include "model/sitealert.h"
#include "model/sitedaysummary.h"
#include "model/siteinvite.h"
#include "model/siteproperties.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class clsSite
{
public:
    clsSite();

    QString SiteKey;
    QString SiteName;
    // Kept by the visitors model as visitors arrive and leave.
    qint64 CurrentVisitors = 0;
    qint64 GroupNo = 0;
    QString Group;
    bool Paused = false;
    bool TranslationActive = false;
    QString TranslationUserName;
    QString TranslationPassword;
    qint64 GMTBias = 0;
    qint64 ChatSLAWarning = 0;
    qint64 ChatSLAError = 0;
    qint64 ChatAllowFileUpload = 0;
    bool ChatDisableFileSend = false;
    std::vector<std::shared_ptr<clsSiteAlert>> Alerts;
    std::vector<std::shared_ptr<clsSiteInvite>> Invites;
    QString Domain;
    // Position b - 1 names prospect-type bit b.
    QStringList ProspectTypes;
    bool VDCustom = false;
    QString VDCustomURL;
    QString VDCustomTitle;
    QString ChatCustomInvitesXML;
    // File names separated by "|".
    QString UploadedFiles;
    // Appends fileName to UploadedFiles unless an entry already is that name (whole entries, letter
    // case ignored: "report.pdf" is new beside "old report.pdf"). True when it was appended.
    bool AddUploadedFile(const QString &fileName);
    // An entry of UploadedFiles is that name (whole entries, letter case ignored).
    bool HasUploadedFile(const QString &fileName) const;
    clsSiteDaysummary DaySummary;
    // Separated by ";".
    QString TicketCategories;
    bool CoBrowseActive = false;
    QString CoBrowseUser;
    QString CoBrowsePassword;
    bool TicketingActive = false;
    QString TicketFromAddress;
    QString TicketReplyTemplate;
    clsSiteProperties Properties;

    qint64 AlertsCount() const { return qint64(Alerts.size()); }
    qint64 InvitesCount() const { return qint64(Invites.size()); }

    void AlertAdd(qint64 alertNo, const QString &name, qint64 color, qint64 icon);
    // 1-based position of the first alert with that number; 0 when none has it.
    qint64 AlertIndex(qint64 alertNo) const;
    std::shared_ptr<clsSiteAlert> Alert(qint64 alertNo) const;
    // Rebuilds Invites from ChatCustomInvitesXML.
    void ExtractDynamicInvites();
    // "[Lead] [Partner]" for the prospect-type bits set in mask.
    QString ProspectTypeHeadings(qint64 mask) const;

    // The domain fit to stand as one folder name of a path.
    QString DomainForFile() const;
    // The site's line in the sites list.
    QString ListName() const;

    // Replaces the alert definitions from the alert list text of a site record.
    void SetAlertsFromText(const QString &alertList);

private:
    void IndexAlerts() const;

    // Alert number -> index in Alerts of the first alert with it. A site may define hundreds of
    // thousands of alerts and every "@DS" looks each of its statistics up. Rebuilt when Alerts
    // changed size or a hit no longer matches; AlertAdd and SetAlertsFromText drop it.
    mutable QHash<qint64, size_t> m_alertIndex;
    mutable size_t m_alertsIndexed = 0;
    mutable bool m_alertIndexValid = false;
};
