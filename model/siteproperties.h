#pragma once
#include <QString>
#include <array>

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
