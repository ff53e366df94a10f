#include "model/clsglobals.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <variant>

#include "core/clsxml.h"
#include "core/debugnotes.h"
#include "core/macroman.h"
#include "core/numbers.h"
#include "core/stopwords.h"
#include "core/tagvalue.h"
#include "core/textchars.h"
#include "core/textescape.h"
#include "model/chatcannedresponses.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"

clsGlobals::clsGlobals() = default;
clsGlobals::~clsGlobals() = default;

void clsGlobals::SetCredentialStore(std::shared_ptr<CredentialStore> store)
{
    credentials = std::move(store);
}

bool clsGlobals::CBool(const QString &text)
{
    return isTrueText(text);
}

QString clsGlobals::BoolToString(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QDateTime clsGlobals::VDate(const QString &text)
{
    if (text.isEmpty())
        return QDateTime::currentDateTime();
    if (text.contains(QLatin1Char(' ')))
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

QString clsGlobals::VTimeString(const QString &text)
{
    const QDateTime when = VDate(text);
    if (!when.isValid())
        return QString();
    return QLocale::system().toString(when.time(), QLocale::ShortFormat);
}

void clsGlobals::SetRights(const QString &rights)
{
    bool *const flags[] = {&CanEditProperties,       &CanViewReports,    &CanViewSummary,
                           &CanEditLocalSettings,    &CanChat,           &CanInvite,
                           &CanRespondToMissedChats, &CanChatToOtherOps, &CanTrain,
                           &CanChangeName,           &CanPublish,        &CanSeeOtherDepts,
                           &CanTransferOtherDepts,   &CanSeeTickets};
    for (int i = 0; i < 14; ++i)
        *flags[i] = i >= rights.size() || rights.at(i).toUpper() != QLatin1Char('N');

    if (CanEditLocalSettings && CanEditProperties && CanTrain && CanTransferOtherDepts && CanSeeOtherDepts &&
        CanViewReports && CanViewSummary)
        Admin = true;
    if (rights.contains(QLatin1Char('S'), Qt::CaseInsensitive))
        Admin = true;
}

QString clsGlobals::UEncodeClient(const QString &text)
{
    return TextEscape::UEncodeClient(text);
}

QString clsGlobals::UDecodeClient(const QString &text)
{
    return TextEscape::UDecodeClient(text);
}

QString clsGlobals::BuildNumber()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(VersionMajor)
        .arg(VersionMinor)
        .arg(VersionBugFix)
        .arg(VersionNonRelease);
}

QString clsGlobals::WebFont()
{
    return QStringLiteral("Helvetica Neue");
}

QString clsGlobals::WebDocType()
{
    return QStringLiteral("<!DOCTYPE html>") + modGlobals::EOL;
}

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

QByteArray derOf(EVP_PKEY *key, bool privatePart)
{
    unsigned char *buffer = nullptr;
    const int len = privatePart ? i2d_PrivateKey(key, &buffer) : i2d_PUBKEY(key, &buffer);
    if (len <= 0)
        return QByteArray();
    QByteArray der(reinterpret_cast<const char *>(buffer), len);
    OPENSSL_free(buffer);
    return der;
}

} // namespace

std::optional<clsGlobals::KeyPair> clsGlobals::GenerateKeyPair()
{
    PkeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        return std::nullopt;
    const QByteArray priv = derOf(key.get(), true);
    const QByteArray pub = derOf(key.get(), false);
    if (priv.isEmpty() || pub.isEmpty())
        return std::nullopt;
    return KeyPair{QString::fromLatin1(priv.toBase64()), QString::fromLatin1(pub.toBase64())};
}

void clsGlobals::SetKeyPair(const KeyPair &pair)
{
    PrivateKey = pair.privateKey;
    PublicKey = pair.publicKey;
    PublicKeyCreated = true;
}

void clsGlobals::CreatePublicKey()
{
    if (const auto pair = GenerateKeyPair())
        SetKeyPair(*pair);
}

QString clsGlobals::DecodeRSA(const QString &text) const
{
    if (PrivateKey.isEmpty())
        return QString();
    const QByteArray der = QByteArray::fromBase64(PrivateKey.toLatin1());
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    PkeyPtr key(d2i_AutoPrivateKey(nullptr, &p, der.size()));
    if (!key)
        return QString();
    const QByteArray cipher = QByteArray::fromBase64(text.toLatin1());
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0)
        return QString();
    const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
    size_t outLen = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outLen, in, size_t(cipher.size())) <= 0)
        return QString();
    QByteArray plain(int(outLen), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &outLen, in,
                         size_t(cipher.size())) <= 0)
        return QString();
    plain.truncate(int(outLen));
    return QString::fromUtf8(plain);
}

// ---- The head shared by every chat page: transcript, mailed transcript and previous chat. The chat
// window later calls setPreview(); whoever calls it must pass escaped text, since it sets innerHTML.

QString clsGlobals::ChatHTMLHeader(int surveyLines, bool scrollToBottom, int padding) const
{
    const QString eol = modGlobals::EOL;
    const QString p = QString::number(padding == 0 ? 5 : padding);
    const QString grey = QStringLiteral("E6E6E6");
    const int screenLines = qMin(surveyLines, 8);
    const QString screenHeight = QString::number(screenLines * 18 + (screenLines > 0 ? 5 : 0));
    const QString printHeight = QString::number(surveyLines * 18);
    const QString font = WebFont();

    QString h;
    h.reserve(4096);
    auto line = [&](const QString &text) {
        h += text;
        h += eol;
    };

    h += WebDocType();
    line(QStringLiteral("<html>"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral(" <title>") + AppName + QStringLiteral(" Chat</title>"));
    line(QStringLiteral(" <style>"));
    line(QStringLiteral("  @media screen {"));
    line(QStringLiteral("     html {border:0;}"));
    line(QStringLiteral("     body {border:0;margin:0;color: #303030;font-family:") + font +
         QStringLiteral(";font-size:80%;background-color:White;overflow:hidden;}"));
    line(QStringLiteral("     .chatcontainer {padding-left:") + p + QStringLiteral("px;padding-right:") + p +
         QStringLiteral("px;padding-top:10px;overflow-y:auto;height:100%;}"));
    line(QStringLiteral("     .surveybackground {background:#") + grey +
         QStringLiteral(";border-bottom:1px Solid #cccccc;height:") + screenHeight +
         QStringLiteral("px;overflow:auto;width:100%;font-size:90%;padding-top:5px;padding-bottom:5px;}"));
    line(QStringLiteral("     .wrapupbackground {background:#") + grey +
         QStringLiteral(";border-top:1px;border-bottom:1px Solid #cccccc;height:50px;overflow-x:auto;"
                        "overflow-y:hidden;white-space: nowrap;width:100%;font-size:90%;padding-top:5px;"
                        "padding-bottom:5px;}"));
    line(QStringLiteral("   }"));
    line(QStringLiteral("  @media print {"));
    line(QStringLiteral("     body {font-family:") + font +
         QStringLiteral(";font-size:12px;background-color:White;}"));
    line(QStringLiteral("     .chatcontainer {padding-left:") + p +
         QStringLiteral("px;padding-right:5px;padding-top:10px;clear:both;}"));
    line(QStringLiteral("     .surveybackground {background:#") + grey +
         QStringLiteral(";border-bottom:1px Solid #cccccc;height:") + printHeight +
         QStringLiteral("px;width:100%;padding-top:5px;padding-bottom:5px;}"));
    line(QStringLiteral("     .wrapupbackground {background:#") + grey +
         QStringLiteral(";border-top:1px;border-bottom:1px Solid #cccccc;height:60px;white-space: nowrap;"
                        "width:100%;font-size:90%;padding-top:5px;padding-bottom:5px;}"));
    line(QStringLiteral("   }"));
    line(QStringLiteral("  .says {color:Gray;padding-bottom:5px;}"));
    line(QStringLiteral("  .whispers {color:#336699;padding-bottom:5px;}"));
    line(QStringLiteral("  .lineoperator {padding-left:10px;padding-bottom:5px;}"));
    line(QStringLiteral("  .linetranslated {padding-left:10px;color:#408000;padding-bottom:5px;}"));
    line(QStringLiteral("  .linevisitor {padding-left:10px;color:blue;padding-bottom:5px;}"));
    line(QStringLiteral("  .linewhisper {padding-left:10px;color:#808080;padding-bottom:5px;}"));
    line(QStringLiteral("  .separator {padding-bottom:10px;border-top:1px;}"));
    line(QStringLiteral("  .surveyheader {font-weight:bold;float:left;padding-left:") + p +
         QStringLiteral("px;padding-bottom:3px;min-width:120px;}"));
    line(QStringLiteral("  .wrapupmessage {font-weight:bold;padding-left:") + p + QStringLiteral("px;}"));
    line(QStringLiteral("  .surveyvalue {float:left;padding-left:10px;padding-bottom:3px;}"));
    line(QStringLiteral("  .surveyline {clear:both;padding-bottom:5px;}"));
    line(QStringLiteral("  #preview {padding-left:10px;padding-bottom:5px;color:#004080;}"));
    line(QStringLiteral(" </style>"));
    if (scrollToBottom)
        line(
            QStringLiteral(" <script lang='javascript'>function toBottom() {var "
                           "target=document.getElementById('lastelement');target.parentNode.scrollTop=target."
                           "offsetTop;}</script>"));
    else
        line(QStringLiteral(" <script lang='javascript'>function toBottom() {}</script>"));
    // Two scripts on one line, as every stored transcript has them.
    line(QStringLiteral(
             " <script lang='javascript'>function scaleChat(){var wh=0;var "
             "w=document.getElementById('wrapup');if(w){wh=w.offsetHeight;};var "
             "sHeight=document.getElementById('survey').offsetHeight;var dHeight=window.innerHeight;var "
             "cHeight=dHeight-(sHeight+wh+10);var "
             "cBox=document.getElementById('chatbox');cBox.style.height=cHeight+'px';toBottom();}</"
             "script>") +
         QStringLiteral(" <script lang='javascript'>function wrapValue() {var "
                        "s=document.getElementById('wrapupselect');window.open(s.options[s.selectedIndex]."
                        "value,'_self');}</script>"));
    line(QStringLiteral(" <script lang='javascript'>function setPreview(v) {var "
                        "l=document.getElementById('preview');if(l){l.innerHTML=v;toBottom();}}</script>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body onload='scaleChat()' onresize='scaleChat()'>"));
    return h;
}

// ---- The settings file "BrelvoClient.XML": one "<Key>value</Key>" line per setting between a
// self-closing and a closing "BrelvoClientSettings" tag, CR LF after every line, Mac Roman.

namespace {

const QString kFileName = QStringLiteral("BrelvoClient.XML");
const QString kBackupName = QStringLiteral("BrelvoClient.XML.bak");
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// The last element this writer adds: it tells a file this version wrote from one written by
// another version or by hand, which is copied aside before it is first replaced.
const QString kWriterKey = QStringLiteral("WrittenBy");
QString writerMark()
{
    return QStringLiteral("BrelvoClient ") + clsGlobals::BuildNumber();
}

const QString kSection = QStringLiteral("BrelvoClientSettings");

struct CannedValue
{};
struct DateValue
{};
using Member =
    std::variant<int clsGlobals::*, bool clsGlobals::*, QString clsGlobals::*, CannedValue, DateValue>;

struct SettingKey
{
    QString name;
    Member member;
};

// The keys in the order in which the file holds them. "MyDeptartment" is spelt as every stored file
// has it. Keys after LastUpdatesChecked are this client's own additions.
const std::vector<SettingKey> &settingKeys()
{
    static const std::vector<SettingKey> keys = {
        {QStringLiteral("WindowTop"), &clsGlobals::WindowTop},
        {QStringLiteral("WindowLeft"), &clsGlobals::WindowLeft},
        {QStringLiteral("WindowHeight"), &clsGlobals::WindowHeight},
        {QStringLiteral("WindowWidth"), &clsGlobals::WindowWidth},
        {QStringLiteral("WindowWidthCf"), &clsGlobals::WindowWidthCf},
        {QStringLiteral("VisitDetailVisible"), &clsGlobals::VisitDetailVisible},
        {QStringLiteral("VisitDetailWidth"), &clsGlobals::VisitDetailWidth},
        {QStringLiteral("ServerName"), &clsGlobals::ServerName},
        {QStringLiteral("ServerPort"), &clsGlobals::ServerPort},
        {QStringLiteral("ServerPortSSL"), &clsGlobals::ServerPortSSL},
        {QStringLiteral("ServerAuthString"), &clsGlobals::ServerAuthString},
        {QStringLiteral("ServerUserName"), &clsGlobals::ServerUserName},
        {QStringLiteral("ServerUseSSL"), &clsGlobals::ServerUseSSL},
        {QStringLiteral("MyName"), &clsGlobals::MyName},
        {QStringLiteral("MyDeptartment"), &clsGlobals::MyDepartment},
        {QStringLiteral("MyLanguage"), &clsGlobals::MyLanguage},
        {QStringLiteral("CurrentGroupBy"), &clsGlobals::CurrentGroupBy},
        {QStringLiteral("DebugMode"), &clsGlobals::DebugMode},
        {QStringLiteral("Greeting"), &clsGlobals::Greeting},
        {QStringLiteral("TransferText"), &clsGlobals::TransferText},
        {QStringLiteral("AlwaysAskForPassword"), &clsGlobals::AlwaysAskForPassword},
        {QStringLiteral("AutoBusy"), &clsGlobals::AutoBusy},
        {QStringLiteral("AutoBusyNumber"), &clsGlobals::AutoBusyNumber},
        {QStringLiteral("AutoAway"), &clsGlobals::AutoAway},
        {QStringLiteral("AutoAwayMins"), &clsGlobals::AutoAwayMins},
        {QStringLiteral("AutoLogin"), &clsGlobals::AutoLogin},
        {QStringLiteral("AutoInitialStatus"), &clsGlobals::AutoInitialStatus},
        {QStringLiteral("NotificationNew"), &clsGlobals::NotificationNew},
        {QStringLiteral("NotificationChat"), &clsGlobals::NotificationChat},
        {QStringLiteral("NotificationChat30"), &clsGlobals::NotificationChat30},
        {QStringLiteral("LinksSent"), &clsGlobals::LinksSent},
        {QStringLiteral("MyCannedResponses"), CannedValue{}},
        {QStringLiteral("SMTPServer"), &clsGlobals::SMTPServer},
        {QStringLiteral("SMTPPort"), &clsGlobals::SMTPPort},
        {QStringLiteral("SMTPUser"), &clsGlobals::SMTPUser},
        {QStringLiteral("FocusOnChats"), &clsGlobals::FocusOnChats},
        {QStringLiteral("LastUpdatesChecked"), DateValue{}},
        {QStringLiteral("ErrorReportFrom"), &clsGlobals::ErrorReportFrom},
        {QStringLiteral("ErrorReportTo"), &clsGlobals::ErrorReportTo},
        {QStringLiteral("ErrorReportServer"), &clsGlobals::ErrorReportServer},
        {QStringLiteral("ErrorReportPort"), &clsGlobals::ErrorReportPort},
        {QStringLiteral("ErrorReportUser"), &clsGlobals::ErrorReportUser},
        {QStringLiteral("TrustedCertificates"), &clsGlobals::TrustedCertificates},
        {QStringLiteral("WebServiceNamespaceHost"), &clsGlobals::WebServiceNamespaceHost},
        {QStringLiteral("TranslationHost"), &clsGlobals::TranslationHost},
        {QStringLiteral("TranslationNamespaceHost"), &clsGlobals::TranslationNamespaceHost},
    };
    return keys;
}

struct PasswordEntry
{
    QString storeKey;  // the credential-store entry
    QString legacyTag; // the element older files held it in; empty when there never was one
    QString afterKey;  // the key whose element the legacy element followed
    QString clsGlobals::*member;
};

const std::vector<PasswordEntry> &passwordEntries()
{
    static const std::vector<PasswordEntry> entries = {
        {QStringLiteral("ServerPassword"), QStringLiteral("ServerPassword"), QStringLiteral("ServerUserName"),
         &clsGlobals::ServerPassword},
        {QStringLiteral("SMTPPassword"), QStringLiteral("SMTPPassword"), QStringLiteral("SMTPUser"),
         &clsGlobals::SMTPPassword},
        {QStringLiteral("ErrorReportPassword"), QString(), QString(), &clsGlobals::ErrorReportPassword},
    };
    return entries;
}

// Values are escaped so that no value can end its own element early or plant another key's element
// (every key is read as the first element of its name anywhere in the file).
QString escapeValue(QString value)
{
    value.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    value.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    value.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return value;
}

QString unescapeValue(QString value)
{
    value.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    value.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

const QString kSqlDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The name of the key, password element or writer mark that the tag names (letter case ignored);
// empty for a name the client does not know.
QString knownName(QStringView name)
{
    for (const SettingKey &key : settingKeys())
        if (name.compare(key.name, Qt::CaseInsensitive) == 0)
            return key.name;
    for (const PasswordEntry &entry : passwordEntries())
        if (!entry.legacyTag.isEmpty() && name.compare(entry.legacyTag, Qt::CaseInsensitive) == 0)
            return entry.legacyTag;
    if (name.compare(kWriterKey, Qt::CaseInsensitive) == 0)
        return kWriterKey;
    return QString();
}

struct FileElements
{
    bool anyKnown = false;
    // Elements of names the client does not know, each with the known key it followed (empty: none
    // came before it), so that a save puts them back where they stood.
    QList<std::pair<QString, QString>> unknown;
};

// Walks the file's elements in order. The content of a known element is skipped as a whole, so
// that tag-like text inside an old unescaped value is not taken for an element of its own.
FileElements scanElements(const QString &text)
{
    static const QRegularExpression opening(QStringLiteral("<([A-Za-z_][A-Za-z0-9_.:-]*)>"));
    FileElements found;
    QString anchor;
    qsizetype at = 0;
    while (true) {
        const QRegularExpressionMatch match = opening.match(text, at);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1);
        const qsizetype close = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'),
                                             match.capturedEnd(), Qt::CaseInsensitive);
        if (close < 0) {
            at = match.capturedEnd();
            continue;
        }
        const qsizetype end = close + name.size() + 3;
        const QString known = knownName(name);
        if (!known.isEmpty()) {
            found.anyKnown = true;
            const auto password =
                std::find_if(passwordEntries().begin(), passwordEntries().end(),
                             [&](const PasswordEntry &entry) { return entry.legacyTag == known; });
            anchor = password != passwordEntries().end() ? password->afterKey : known;
        } else {
            found.unknown.append({anchor, text.mid(match.capturedStart(), end - match.capturedStart())});
        }
        at = end;
    }
    return found;
}

} // namespace

QString clsGlobals::ReadTextFile(const QString &name, bool *ok) const
{
    if (ok)
        *ok = true;
    const QString path = QDir(SettingsFolder).filePath(name);
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    // A file re-saved by an editor as UTF-16 keeps its BOM; read as Mac Roman it would hold no key.
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
        const QByteArray body = bytes.mid(2).left((bytes.size() - 2) & ~qsizetype(1));
        const auto *units = reinterpret_cast<const uchar *>(body.constData());
        const bool little = bytes.startsWith(kUtf16LeBom);
        QString text(body.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = little ? QChar(ushort(units[2 * i] | (units[2 * i + 1] << 8)))
                             : QChar(ushort((units[2 * i] << 8) | units[2 * i + 1]));
        return text;
    }
    return MacRoman::Decode(bytes);
}

bool clsGlobals::ReplaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Unbuffered, and every error checked before the commit: a buffered save file can report a
    // successful commit after its final flush failed on a full disk, and rename an empty file over
    // the old one.
    QSaveFile file(path);
    const auto fail = [&](const QString &why) {
        if (file.isOpen())
            file.cancelWriting();
        if (error)
            *error = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    if (error)
        error->clear();
    return true;
}

bool clsGlobals::WriteTextFile(const QString &name, const QString &text, QString *error) const
{
    if (SettingsFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no settings folder is set");
        return false;
    }
    // Mac Roman keeps the file as every earlier version wrote it; text beyond Mac Roman (Greek,
    // emoji) would be lost there, so such a file goes out as UTF-8 behind a BOM instead.
    const QByteArray bytes = MacRoman::CanEncode(text) ? MacRoman::Encode(text) : kUtf8Bom + text.toUtf8();
    return ReplaceFile(QDir(SettingsFolder).filePath(name), bytes, error);
}

void clsGlobals::LoadSettings()
{
    modGlobals::LoadStopWords();

    // Load defaults.
    WindowTop = 200;
    WindowLeft = 200;
    WindowHeight = 620;
    WindowWidth = 1180;
    WindowWidthCf = 800;
    VisitDetailVisible = false;
    VisitDetailWidth = 800;
    ServerAuthString = QStringLiteral("QAMRULEXT");
    ServerPort = 8011;
    ServerPortSSL = 9011;
    ServerUseSSL = true;
    CurrentGroupBy = 3;
    Greeting = QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?");
    TransferText = QStringLiteral("Please pick up the chat session for visitor %VISITORNAME%");
    DebugMode = false;
    AutoAway = true;
    AutoAwayMins = 10;
    AutoBusy = true;
    AutoBusyNumber = 3;
    AutoLogin = false;
    CanChat = true;
    CanSeeTickets = false;
    CanViewReports = false;
    NotificationNew = false;
    NotificationChat = true;
    NotificationChat30 = true;
    MyCannedResponses = std::make_shared<clsChatCannedResponses>();
    MyLanguage = QStringLiteral("en");
    LastUpdatesChecked = QDateTime(QDate(2015, 1, 1), QTime(12, 0, 0));
    SMTPPort = 25;

    settingsUnreadable = false;
    bool readable = true;
    const QString text = ReadTextFile(kFileName, &readable);
    if (!readable) {
        settingsUnreadable = true;
        DebugNotes::Record(
            QStringLiteral("The settings file %1 cannot be read; the defaults are used and the file "
                           "is left as it is.")
                .arg(QDir(SettingsFolder).filePath(kFileName)));
    }

    unknownElements.clear();
    settingsFileForeign = false;
    if (readable && !text.trimmed().isEmpty()) {
        const FileElements elements = scanElements(text);
        if (!elements.anyKnown) {
            // Something this client cannot read (another encoding, another program's file): the
            // defaults would replace it, so it is kept like an unreadable file.
            settingsUnreadable = true;
            DebugNotes::Record(
                QStringLiteral("The settings file %1 holds no setting this client can read; the "
                               "defaults are used and the file is left as it is.")
                    .arg(QDir(SettingsFolder).filePath(kFileName)));
        }
        unknownElements = elements.unknown;
        const std::optional<TagValue> mark = findTagValue(text, kWriterKey, 0);
        settingsFileForeign = !mark || mark->value != writerMark();
    }

    clsXML reader(settingsUnreadable ? QString() : text);
    reader.UniqueTags = true;
    QString cannedText;
    QHash<QString, QString> legacyPasswords;
    if (reader.Length() > 0) {
        for (const SettingKey &key : settingKeys()) {
            // Only keys present in the file replace the defaults: a short or hand-edited file must
            // not switch TLS off or silence the chat notifications.
            if (!findTagValue(text, key.name, 0))
                continue;
            if (auto intMember = std::get_if<int clsGlobals::*>(&key.member)) {
                this->**intMember =
                    int(std::clamp<qint64>(reader.ExtractNumeric(key.name), INT_MIN, INT_MAX));
            } else if (auto boolMember = std::get_if<bool clsGlobals::*>(&key.member)) {
                this->**boolMember = reader.ExtractBoolean(key.name);
            } else if (auto textMember = std::get_if<QString clsGlobals::*>(&key.member)) {
                this->**textMember = unescapeValue(reader.ExtractTag(key.name));
            } else if (std::holds_alternative<CannedValue>(key.member)) {
                cannedText = unescapeValue(reader.ExtractTag(key.name));
            } else {
                const QString when = unescapeValue(reader.ExtractTag(key.name));
                if (!when.isEmpty()) {
                    const QDateTime parsed = QDateTime::fromString(when, kSqlDateTime);
                    if (parsed.isValid())
                        LastUpdatesChecked = parsed;
                    else
                        DebugNotes::Record(
                            QStringLiteral("Settings file: %1 \"%2\" is no date; kept %3.")
                                .arg(key.name, when, LastUpdatesChecked.toString(kSqlDateTime)));
                }
            }
        }
        for (const PasswordEntry &entry : passwordEntries())
            if (!entry.legacyTag.isEmpty() && findTagValue(text, entry.legacyTag, 0))
                legacyPasswords.insert(entry.storeKey, unescapeValue(reader.ExtractTag(entry.legacyTag)));
    }

    if (ServerAuthString.isEmpty())
        ServerAuthString = QStringLiteral("QAMRULEXT");
    if (ServerPort == 0)
        ServerPort = 8011;
    if (ServerPortSSL == 0)
        ServerPortSSL = 9011;
    if (VisitDetailWidth < 200)
        VisitDetailWidth = 800;
    if (WindowTop < 1)
        WindowTop = 200;
    if (WindowLeft < 1)
        WindowLeft = 200;
    if (WindowHeight < 1)
        WindowHeight = 620;
    if (WindowWidth < 1)
        WindowWidth = 1180;
    if (WindowWidthCf < 1)
        WindowWidthCf = 800;
    MyCannedResponses->Update(cannedText);
    if (MyLanguage.isEmpty())
        MyLanguage = QStringLiteral("en");
    CurrentGroupBy = 3;

    // Passwords: the credential store first; an element of an older file only when the store has
    // no entry. The next save moves such a password into the store and out of the file.
    storedPasswords.clear();
    legacyPasswordsKept.clear();
    passwordStoreMissing = false;
    for (const PasswordEntry &entry : passwordEntries()) {
        QString value;
        const auto result = credentials ? credentials->Read(entry.storeKey, &value)
                                        : CredentialStore::ReadResult::Unavailable;
        if (result == CredentialStore::ReadResult::Found) {
            this->*entry.member = value;
            storedPasswords.insert(entry.storeKey, value);
        } else {
            if (result == CredentialStore::ReadResult::Unavailable)
                passwordStoreMissing = true;
            this->*entry.member = legacyPasswords.value(entry.storeKey);
            if (!legacyPasswords.value(entry.storeKey).isEmpty())
                legacyPasswordsKept.insert(entry.storeKey);
        }
    }
}

bool clsGlobals::SaveSettings()
{
    // The passwords first: whether the store took one decides whether the file keeps its element.
    // A write the store does not confirm (within its time limit) counts as failed: a password the
    // store only said it would keep is gone at the next start.
    bool notKept = false;
    for (const PasswordEntry &entry : passwordEntries()) {
        const QString value = this->*entry.member;
        const auto stored = storedPasswords.constFind(entry.storeKey);
        if (!(stored != storedPasswords.cend() ? *stored == value : value.isEmpty())) {
            const bool written = credentials && credentials->Write(entry.storeKey, value);
            if (written && credentials->Holds(entry.storeKey, value)) {
                storedPasswords.insert(entry.storeKey, value);
            } else {
                if (!passwordStoreMissing)
                    DebugNotes::Record(written
                                           ? QStringLiteral("The credential store did not confirm a password "
                                                            "in time: it is kept for this run only.")
                                           : QStringLiteral("No credential store answers: passwords are "
                                                            "kept for this run only."));
                passwordStoreMissing = true;
                if (!value.isEmpty() && !legacyPasswordsKept.contains(entry.storeKey))
                    notKept = true;
            }
        }
        if (legacyPasswordsKept.contains(entry.storeKey) &&
            (value.isEmpty() || (credentials && credentials->Holds(entry.storeKey, value))))
            legacyPasswordsKept.remove(entry.storeKey);
    }

    clsXML writer;
    writer.StartSection(kSection);
    const auto addUnknownAfter = [&](const QString &anchor) {
        // Keys of another version or another program stay where they stood, as they stood.
        for (const auto &[after, element] : std::as_const(unknownElements))
            if (after == anchor)
                writer.setXML(writer.XML() + element + QStringLiteral("\r\n"));
    };
    addUnknownAfter(QString());
    for (const SettingKey &key : settingKeys()) {
        QString value;
        if (auto intMember = std::get_if<int clsGlobals::*>(&key.member))
            value = QString::number(this->**intMember);
        else if (auto boolMember = std::get_if<bool clsGlobals::*>(&key.member))
            value = BoolToString(this->**boolMember);
        else if (auto textMember = std::get_if<QString clsGlobals::*>(&key.member))
            value = escapeValue(this->**textMember);
        else if (std::holds_alternative<CannedValue>(key.member))
            value = MyCannedResponses ? escapeValue(MyCannedResponses->AsString()) : QString();
        else
            value = LastUpdatesChecked.isValid() ? LastUpdatesChecked.toString(kSqlDateTime) : QString();
        writer.AddTag(key.name, value);
        // An older file's password stays where that file had it until the store confirms it.
        for (const PasswordEntry &entry : passwordEntries())
            if (entry.afterKey == key.name && legacyPasswordsKept.contains(entry.storeKey))
                writer.AddTag(entry.legacyTag, escapeValue(this->*entry.member));
        addUnknownAfter(key.name);
    }
    writer.AddTag(kWriterKey, writerMark());
    addUnknownAfter(kWriterKey);
    writer.EndSection(kSection);

    bool written = false;
    QString error;
    if (settingsUnreadable) {
        DebugNotes::Record(
            QStringLiteral("The settings were not saved: the settings file could not be read at "
                           "start, and saving would replace it."));
    } else {
        written = true;
        const QString path = QDir(SettingsFolder).filePath(kFileName);
        if (settingsFileForeign) {
            // The first save over a file this version did not write keeps a copy of it.
            QFile old(path);
            if (old.exists()) {
                if (!old.open(QIODevice::ReadOnly)) {
                    error = old.errorString();
                    written = false;
                } else {
                    const QByteArray bytes = old.readAll();
                    written = ReplaceFile(QDir(SettingsFolder).filePath(kBackupName), bytes, &error);
                }
                if (!written)
                    error =
                        QStringLiteral("no copy of the older settings file could be made (%1)").arg(error);
            }
        }
        if (written)
            written = WriteTextFile(kFileName, writer.XML(), &error);
        if (written) {
            settingsFileForeign = false;
        } else {
            DebugNotes::Record(
                QStringLiteral("The settings file %1 could not be written: %2").arg(path, error));
            if (!settingsNotSavedTold && settingsNotSaved) {
                settingsNotSavedTold = true;
                settingsNotSaved(QStringLiteral("The settings could not be saved: ") + error);
            }
        }
    }

    if (notKept && passwordNotKept)
        passwordNotKept();
    return written;
}
