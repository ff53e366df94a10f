#pragma once
// The monitored sites as the server describes them: the sites list, each site with its alert
// and invitation definitions, its settings text and its summary of one day.
//
// Lists are 0-based in C++: the site at the server's position i (1 to ListCount) is List[i - 1].
// Lookups walk in arrival order and the first match wins; a hash on the site number keeps
// SiteFromKey O(1) without changing which site wins.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

// One site's settings, sent by the server as lines of KEY=value ("@SS").
class clsSiteProperties
{
public:
    QString GatewayAddress;
    QString GatewayAddressSSL;
    qint64 GMTBias = 0;
    QString Exclude;
    QString ExcludePages;
    QString ExcludeReferers;
    QString ExcludeCountries;
    QString Domain;
    bool TrackingNoChat = false;
    QString INIData;
    bool Paused = false;
    QString LastErrorCondition;
    bool GMTBiasUseDefault = false;
    bool LookupHeaders = false;
    bool ShowHeaders = false;
    QString HomePage;
    QString Name;
    QString EmailAddress;
    bool AutoArchive = false;
    bool AutoArchiveDB = false;
    qint64 AutoArchiveDays = 0;
    qint64 AutoArchiveDaysDB = 0;
    qint64 AutoArchiveDaysDetailDB = 0;
    QString ChatOnLineMessage;
    QString ChatClosingMessage;
    QString ChatOffLineMessage;
    QString ChatJavaFolder;
    bool ChatEnabled = false;
    qint64 ChatMaxOperators = 0;
    QString ChatOpeningMessage;
    QString ChatOnLineGraphicPath;
    QString ChatOffLineGraphicPath;
    QString ChatInviteGraphicPath;
    QString ChatInviteCustomGraphicPath;
    QString ChatFraudGraphicPath;
    qint64 ChatInviteLocY = 0;
    bool ChatDeleteOpStatusFile = false;
    QString ChatForwardURL;
    qint64 ChatNotAnsweredAfter = 0;
    // Elements 1 and 2 are used; element 0 exists and is never set.
    std::array<qint64, 3> ChatWaitingSecs{};
    std::array<QString, 3> ChatWaitingMsg;
    bool ChatEmailAuto = false;
    bool ChatEmailAutoVD = false;
    QString ChatEmailVisitorTemplate;
    bool ChatSMS = false;
    bool ChatLeaveMessage = false;
    bool ChatRotate = false;
    QString ChatSurveyPre;
    QString ChatSurveyPost;
    QString ChatSurveyPostURL;
    bool ChatSurveyPostEnabled = false;
    bool ChatSurveyPreEnabled = false;
    QString ChatTheme;
    QString ChatLang;
    QString ChatPreSelect;
    QString ChatBackgroundURL;
    qint64 ChatWindowHeight = 0;
    qint64 ChatWindowWidth = 0;
    QString ChatSchedule;
    QString ChatCustomInvitesXML;
    QString ChatSkillRulesXML;
    QString ChatTextRulesXML;
    QString ChatWrapUpXML;
    qint64 ChatSendToStatus = 0;
    qint64 ChatSLAWarning = 0;
    QString ChatStorageOption;
    bool ChatOperatorPreview = false;
    bool ChatUseGravatar = false;
    qint64 ChatAllowFileUpload = 0;
    bool ChatDisableFileSend = false;
    qint64 ChatRemoveUploadedFile = 0;
    qint64 ChatRemoveSentFIle = 0;
    QString ChatFileTypesFilter;
    qint64 ChatNameAsked = 0;
    qint64 ChatPosition = 0;
    qint64 ChatStyle = 0;
    bool ChatLeaveMessageSMS = false;
    qint64 ChatSLAError = 0;
    bool CallBackEnabled = false;
    QString CallBackMessage;
    QString CallBackResponseOn;
    QString CallBackResponseOff;
    bool CallBackSelectDepartment = false;
    bool CallBackSelectOperator = false;
    bool CallBackSkype = false;
    bool CallBackSMS = false;
    bool Loaded = false;
    bool UTranslation = false;
    QString UTAccount;
    QString UTPassword;
    QString UTDefaultLang;
    bool COBrowseActive = false;
    QString COBrowseUser;
    QString COBrowsePassword;
    bool VideoChatActive = false;
    QString VideoChatUser;
    QString VideoChatPassword;
    QString AdminContact;
    QString AdminEmail;
    QString AdminNotes;
    QString AdminDate;
    QString SiteKey;
    qint64 Type = 0;
    // Every accepted line of every text parsed so far; it only grows.
    QString INIOriginal;

    // Parses INIData over the current values: keys present overwrite, absent ones stay.
    void ParseINI();
    // key must already be trimmed and upper-cased. False (and no change) for an unknown key.
    bool ParseINILine(const QString &key, const QString &value);

    // The settings written back as "[key]" and KEY=value lines, LF-separated.
    QString INI() const;
    // The snippet a web page embeds to be tracked.
    QString TrackingCode() const;
};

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

// One invitation definition. The server knows it by its 1-based position in the site's list,
// so disabled ones keep their place.
class clsSiteInvite
{
public:
    QString Name;
    bool Enabled = false;
    qint64 Type = 0;
    QString FileName;
};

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

class clsSites
{
public:
    const std::vector<std::shared_ptr<clsSite>> &List() const { return m_list; }
    qint64 ListCount() const { return qint64(m_list.size()); }

    // 1-based position of the site whose key names the same number; 0 when none does.
    qint64 SiteNoFromKey(const QString &key) const;
    // Applies one site record ("@SD"), adding the site when it is new. Returns the site, or
    // nullptr when the record is too short to name one (nothing changes then).
    std::shared_ptr<clsSite> Update(const QString &record);
    std::shared_ptr<clsSite> SiteFromKey(const QString &key) const;
    // Applies day-summary records ("@DS"); returns the site of the last non-empty record, or
    // nullptr when that record names no known site or there is none.
    std::shared_ptr<clsSite> UpdateDaySummary(const QString &data);
    // Every site's key joined by ",".
    QString SiteKeysList() const;

    // Applies a settings text ("@SS") to the site with that key; nullptr (and no change) when no
    // site has it.
    std::shared_ptr<clsSite> UpdateSiteProperties(const QString &key, const QString &settings);

private:
    std::vector<std::shared_ptr<clsSite>> m_list;
    // Site number (the number the key begins with) -> index in List of the first such site.
    QHash<double, qsizetype> m_byNumber;
};
