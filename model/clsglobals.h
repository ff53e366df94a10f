#pragma once
// The one settings and session-state object of the client (modGlobals::Globals). It holds what the
// settings file keeps, the operator's identity, the values the server sends during a session, the
// rights flags and the run-time flags that windows and the session share.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class clsChatCannedResponses;
class clsSite;
class CredentialStore;

class clsGlobals
{
public:
    clsGlobals();
    ~clsGlobals();
    clsGlobals(const clsGlobals &) = delete;
    clsGlobals &operator=(const clsGlobals &) = delete;

    // ---- Connection and account settings
    QString ServerName;
    int ServerPort = 8011;
    int ServerPortSSL = 0;
    bool ServerUseSSL = false;
    QString ServerAuthString = QStringLiteral("QAMRULEXT");
    QString ServerUserName;
    QString ServerPassword; // kept in the credential store, never in the settings file
    bool AlwaysAskForPassword = false;
    bool AutoLogin = false;
    QString SMTPServer;
    int SMTPPort = 0;
    QString SMTPUser;
    QString SMTPPassword; // kept in the credential store, never in the settings file

    // ---- The operator's identity
    QString MyName;
    QString MyDepartment; // settings key "MyDeptartment"
    QString MyLanguage;
    QString MyEmail;
    QString MyPhone;
    QString MySMS;
    QString MyTitle;
    int MyStatus = 0; // 0 online, 1 busy, 2 be right back, 3 away
    int MyConnection = 0;

    // ---- Behaviour switches
    QString Greeting;
    QString TransferText;
    bool AutoBusy = false;
    int AutoBusyNumber = 0;
    bool AutoAway = false;
    int AutoAwayMins = 0;
    int AutoInitialStatus = 0;
    bool NotificationNew = false;
    bool NotificationChat = false;
    bool NotificationChat30 = false;
    bool DebugMode = false;
    bool FocusOnChats = false;
    int CurrentGroupBy = 0;
    QString LinksSent;
    std::shared_ptr<clsChatCannedResponses> MyCannedResponses; // null until the settings are loaded
    QDateTime LastUpdatesChecked;                              // invalid until the settings are loaded

    // ---- Main window geometry
    int WindowTop = 200;
    int WindowLeft = 200;
    int WindowHeight = 620;
    int WindowWidth = 1180;
    int WindowWidthCf = 0;
    bool VisitDetailVisible = false;
    int VisitDetailWidth = 800;

    // ---- Error-report mail account. An installation sets these in the settings file; they are empty
    // by default, and then no report is sent (the dialog says so).
    QString ErrorReportFrom;
    QString ErrorReportTo;
    QString ErrorReportServer;
    int ErrorReportPort = 25;
    QString ErrorReportUser;
    QString ErrorReportPassword; // kept in the credential store, never in the settings file

    // ---- Certificates the operator chose to trust for a server whose certificate does not verify.
    // The connection code owns the format; the settings file keeps the text as it stands.
    QString TrustedCertificates;

    // ---- The host named in the SOAP namespace of the server's web services ("http://" + host +
    // "/webservices/kb/"), agreed with the chat server; empty: the host of WebChartsURL.
    QString WebServiceNamespaceHost;

    // ---- The translation web service: its host (optionally ":port"; empty: no translation is
    // possible) and the host named in its SOAP namespace (empty: TranslationHost without its port).
    QString TranslationHost;
    QString TranslationNamespaceHost;

    // ---- Values from the server (none is stored in the settings file)
    QString WebChartsURL;
    QString ChatURL;
    QString SessionPassword;
    QString TicketingURL;
    QString SettingsPortalURL;
    bool Server2018 = false;
    // Server2018 of the last session that got as far as "@CONNECTED": while disconnected, what the
    // transcript e-mail goes by (Server2018 itself is cleared when a session ends).
    bool LastSessionServer2018 = false;
    QString LinksSentFromServer;
    bool Admin = false;
    bool Supervisor = false;
    int MaxChats = 0;
    bool PasswordResetRequired = false;

    // ---- Rights, set together by SetRights
    bool CanEditProperties = false;
    bool CanViewReports = false;
    bool CanViewSummary = false;
    bool CanEditLocalSettings = false;
    bool CanChat = false;
    bool CanInvite = false;
    bool CanRespondToMissedChats = false;
    bool CanChatToOtherOps = false;
    bool CanTrain = false;
    bool CanChangeName = false;
    bool CanPublish = false;
    bool CanSeeOtherDepts = false;
    bool CanTransferOtherDepts = false;
    bool CanSeeTickets = false;

    // ---- Run-time state (none is stored in the settings file)
    QString AppName = QStringLiteral("Brelvo");
    QString SettingsFolder; // absolute path; empty until the application sets it at start
    bool ServerConnected = false;
    bool Connected = false;
    bool ServerBase64 = false;
    int ServerConnectedAttempts = 0;
    bool ChattingVisitorsReceived = false;
    std::shared_ptr<clsSite> CurrentSite;
    bool ChatListVisible = false;
    bool ChatWindowActive = false;
    bool NotificationsAvailable = false;
    bool AppStarted = false;
    bool Escape = false;
    QString EnteredText;
    bool AutoAwayActive = false;
    int AutoAwayLastMouseX = 0;
    int AutoAwayLastMouseY = 0;
    double AutoAwayLastActivitySeconds = 0;
    bool AutoBusyActive = false;
    // While automatic busy is active: the status is the operator's own choice (busy before the
    // rule engaged, or any status chosen by hand since), not the rule's.
    bool AutoBusyStatusChosen = false;
    QString PrivateKey; // Base64 of the DER private key
    QString PublicKey;  // Base64 of the DER public key
    bool PublicKeyCreated = false;
    bool ReadMarksNotKeptTold = false; // the operator heard once that read marks cannot be stored

    // ---- Settings file
    // Fills the settings from "BrelvoClient.XML" in SettingsFolder and the passwords from the
    // credential store. A file that exists but cannot be read leaves the defaults in place, is
    // recorded, and is then never overwritten by SaveSettings in this run.
    void LoadSettings();
    // Writes the whole file (atomically) and the passwords to the credential store. Returns false
    // when the file was not written; the caller may ignore it.
    bool SaveSettings();
    // The whole text of a file in SettingsFolder (Mac Roman, or UTF-8 after a UTF-8 BOM); empty when
    // the file does not exist. ok (when given) is false when the file exists but cannot be read or
    // is no regular file of at most 64 MB (a pipe, a device, a folder), which is never read from.
    QString ReadTextFile(const QString &name, bool *ok = nullptr) const;
    // Replaces a file in SettingsFolder by the text: Mac Roman when every character fits, otherwise
    // UTF-8 with a BOM. True when the file was written; otherwise the old file is left as it was and
    // error (when given) says why.
    bool WriteTextFile(const QString &name, const QString &text, QString *error = nullptr) const;
    // Replaces the file at path by bytes so that a failed write (a full disk, a read-only folder)
    // leaves the old file untouched. error (when given) gets the reason of a failure.
    static bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // Called once per run, with the text for the operator, when a save of the settings fails.
    void SetSettingsNotSavedNotice(std::function<void(const QString &text)> notice)
    {
        settingsNotSaved = std::move(notice);
    }
    // True when the last LoadSettings found a settings file it could not read.
    bool SettingsFileUnreadable() const { return settingsUnreadable; }
    // The settings file when it exists but cannot be replaced (read-only, immutable): every save of
    // this run would fail. Empty otherwise.
    QString SettingsFileNotReplaceable() const;

    // The credential store for the passwords; the application sets the system store, tests a fake.
    // Without one, passwords live in memory for the run only.
    void SetCredentialStore(std::shared_ptr<CredentialStore> store);
    std::shared_ptr<CredentialStore> Credentials() const { return credentials; }

    // ---- Small operations
    static bool CBool(const QString &text);
    static QString BoolToString(bool value);
    // The SQL date-time ("yyyy-MM-dd HH:mm:ss") or SQL date of the text; now for an empty text; an
    // invalid QDateTime for a text in neither form.
    static QDateTime VDate(const QString &text);
    static QString VTimeString(const QString &text);
    void SetRights(const QString &rights);

    // The protocol's hex escape of non-ASCII commands (core/textescape.h).
    static QString UEncodeClient(const QString &text);
    static QString UDecodeClient(const QString &text);

    // The head of every chat page, up to and including the opening body tag.
    QString ChatHTMLHeader(int surveyLines, bool scrollToBottom, int padding) const;
    // Greeting for a chat with that visitor: %NAME% (any letter case) is the visitor's name,
    // %MYNAME% the operator's, in one pass, so a name that holds a placeholder stays as it is.
    QString GreetingFor(const QString &visitorName) const;

    // Makes the in-memory RSA key pair (2048 bits). Slow: never call it on the start-up path.
    void CreatePublicKey();
    struct KeyPair
    {
        QString privateKey; // Base64 of the DER bytes
        QString publicKey;
    };
    // The generation alone, safe on a worker thread; nullopt when it fails.
    static std::optional<KeyPair> GenerateKeyPair();
    // Stores a generated pair as CreatePublicKey does.
    void SetKeyPair(const KeyPair &pair);
    // Base64 text encrypted with PublicKey → plain text; empty when it cannot be decrypted.
    QString DecodeRSA(const QString &text) const;

    static QString BuildNumber();
    static QString WebFont();
    static QString WebDocType();

    // The client's own version numbers (keep in step with project(VERSION) in CMakeLists.txt).
    static constexpr int VersionMajor = 1;
    static constexpr int VersionMinor = 0;
    static constexpr int VersionBugFix = 0;
    static constexpr int VersionNonRelease = 0;

    // True when the credential store did not answer: passwords then last for this run only.
    bool PasswordStoreMissing() const { return passwordStoreMissing; }
    // Called by SaveSettings each time a password could be kept neither by the credential store
    // nor in the settings file, so that it lasts for this run only.
    void SetPasswordNotKeptNotice(std::function<void()> notice) { passwordNotKept = std::move(notice); }

private:
    std::shared_ptr<CredentialStore> credentials;
    QHash<QString, QString> storedPasswords; // what the credential store holds, as far as we know
    // Passwords an older file held in an element of its own, which stays in the file until the
    // credential store confirms it holds the password (else the next start would lose it).
    QSet<QString> legacyPasswordsKept;
    std::function<void()> passwordNotKept;
    bool settingsUnreadable = false;
    bool passwordStoreMissing = false;
    // Elements of the loaded file the client does not know, by the known key each followed (empty:
    // none came before), each as it stood and followed by CR LF, in the order the file had them.
    QHash<QString, QString> unknownAfter;
    // The loaded file was not written by this version's writer: copy it aside before replacing it.
    bool settingsFileForeign = false;
    // The copy of the older file may hold a password element the file no longer has.
    bool backupMayHoldPasswords = false;
    std::function<void(const QString &)> settingsNotSaved;
    bool settingsNotSavedTold = false;
};
