#include "model/clsglobals.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

#include "core/clsxml.h"
#include "core/debugnotes.h"
#include "core/macroman.h"
#include "core/numbers.h"
#include "core/stopwords.h"
#include "core/textchars.h"
#include "core/textescape.h"
#include "model/chatcannedresponses.h"
#include "model/modglobals.h"
#include "model/tagscan.h"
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

QString clsGlobals::GreetingFor(const QString &visitorName) const
{
    static const QRegularExpression placeholder(QStringLiteral("%(NAME|MYNAME)%"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(Greeting); it.hasNext();) {
        const auto match = it.next();
        result += Greeting.mid(from, match.capturedStart() - from);
        result +=
            match.captured(1).compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0 ? visitorName : MyName;
        from = match.capturedEnd();
    }
    return result + Greeting.mid(from);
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
// The largest file read as settings; the file a client writes is some kilobytes.
constexpr qint64 kLargestSettingsFile = qint64(64) << 20;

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

// Every name the file may hold that the client reads: the keys in file order, then the elements
// older files kept passwords in, then the writer mark. TagScan reads them by these indexes.
const QStringList &knownNames()
{
    static const QStringList names = [] {
        QStringList all;
        for (const SettingKey &key : settingKeys())
            all.append(key.name);
        for (const PasswordEntry &entry : passwordEntries())
            if (!entry.legacyTag.isEmpty())
                all.append(entry.legacyTag);
        all.append(kWriterKey);
        return all;
    }();
    return names;
}

// The key after which an element of the known name at index stood, for elements that follow it: the
// key itself, or the key a password element followed.
QString anchorOf(qsizetype index)
{
    const QString &name = knownNames()[index];
    for (const PasswordEntry &entry : passwordEntries())
        if (entry.legacyTag == name)
            return entry.afterKey;
    return name;
}

struct FileElements
{
    bool anyKnown = false;
    // Elements of names the client does not know, by the known key each followed (empty: none came
    // before it), each as it stood followed by CR LF, so that a save puts them back where they stood.
    QHash<QString, QString> unknownAfter;
};

// Walks the file's elements in order. The content of a known element is skipped as a whole, so
// that tag-like text inside an old unescaped value is not taken for an element of its own; an
// opening tag that is never closed is passed over.
FileElements scanElements(QStringView text, TagScan &tags)
{
    FileElements found;
    QString anchor;
    QString after; // the unknown elements since the last known one
    const auto keep = [&] {
        if (!after.isEmpty())
            found.unknownAfter[anchor] += std::exchange(after, QString());
    };
    tags.Walk([&](const TagScan::Element &element) {
        if (element.name >= 0) {
            found.anyKnown = true;
            keep();
            anchor = anchorOf(element.name);
        } else {
            after += text.sliced(element.start, element.end - element.start);
            after += QLatin1String("\r\n");
        }
    });
    keep();
    return found;
}

} // namespace

namespace {

enum class FileRead { Missing, Read, Refused };

// The bytes of the file at path when it is a regular file of at most kLargestSettingsFile bytes.
// Anything else (a folder, a named pipe, a device, a socket, a file larger than that) is refused
// without reading from it: a pipe would block the start for ever, a device fill the memory.
FileRead readSettingsBytes(const QString &path, QByteArray *bytes, QString *why = nullptr)
{
    const auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return FileRead::Refused;
    };
    // Non-blocking, so that opening a named pipe with no writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing
                                                   : refuse(QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    struct stat status
    {};
    if (::fstat(fd, &status) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("it is not a regular file"));
    if (status.st_size > kLargestSettingsFile)
        return refuse(QStringLiteral("it is larger than %1 MB").arg(kLargestSettingsFile >> 20));
    // Never more than the limit, even from a file that grows while it is read.
    *bytes = file.read(kLargestSettingsFile + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    if (bytes->size() > kLargestSettingsFile)
        return refuse(QStringLiteral("it is larger than %1 MB").arg(kLargestSettingsFile >> 20));
    return FileRead::Read;
}

// The file's bytes without any element of those names (and the line end after it), in whichever
// encoding the file has: a copy of an older file must not keep a password the file has let go.
QByteArray withoutElements(const QByteArray &bytes, const QStringList &names)
{
    const bool wide = bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom);
    const bool little = bytes.startsWith(kUtf16LeBom);
    const qsizetype head = wide ? 2 : 0;
    const qsizetype width = wide ? 2 : 1;
    const qsizetype units = (bytes.size() - head) / width;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + head;
    const auto unit = [&](qsizetype i) -> char16_t {
        if (!wide)
            return data[i];
        return little ? char16_t(data[2 * i] | (data[2 * i + 1] << 8))
                      : char16_t((data[2 * i] << 8) | data[2 * i + 1]);
    };
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // The tag "<name>" or "</name>" at i.
    const auto tagAt = [&](qsizetype i, const QString &name, bool closing) {
        const qsizetype length = name.size() + (closing ? 3 : 2);
        if (i + length > units || unit(i) != u'<' || unit(i + length - 1) != u'>')
            return false;
        if (closing && unit(i + 1) != u'/')
            return false;
        const qsizetype first = i + (closing ? 2 : 1);
        for (qsizetype k = 0; k < name.size(); ++k)
            if (lower(unit(first + k)) != lower(name[k].unicode()))
                return false;
        return true;
    };
    QList<std::pair<qsizetype, qsizetype>> cuts; // unit ranges [from, to)
    std::vector<bool> unclosed(names.size());
    for (qsizetype i = 0; i < units; ++i) {
        if (unit(i) != u'<')
            continue;
        for (qsizetype n = 0; n < names.size(); ++n) {
            const QString &name = names[n];
            if (unclosed[n] || !tagAt(i, name, false))
                continue;
            qsizetype close = i + name.size() + 2;
            while (close < units && !tagAt(close, name, true))
                ++close;
            if (close >= units) {
                unclosed[n] = true; // no later element of that name can be closed either
                continue;
            }
            qsizetype end = close + name.size() + 3;
            if (end < units && unit(end) == u'\r')
                ++end;
            if (end < units && unit(end) == u'\n')
                ++end;
            cuts.append({i, end});
            i = end - 1;
            break;
        }
    }
    if (cuts.isEmpty())
        return bytes;
    QByteArray kept = bytes.first(head);
    qsizetype from = 0;
    for (const auto &[start, end] : std::as_const(cuts)) {
        kept += bytes.sliced(head + from * width, (start - from) * width);
        from = end;
    }
    kept += bytes.sliced(head + from * width);
    return kept;
}

// Takes the elements of those names out of the copy of an older file at path. True when the copy
// holds none of them now (or there is no copy).
bool removeFromBackup(const QString &path, const QStringList &names)
{
    if (names.isEmpty())
        return true;
    QByteArray bytes;
    QString error;
    const FileRead read = readSettingsBytes(path, &bytes, &error);
    if (read == FileRead::Missing)
        return true;
    if (read == FileRead::Read) {
        const QByteArray kept = withoutElements(bytes, names);
        if (kept.size() == bytes.size() || clsGlobals::ReplaceFile(path, kept, &error))
            return true;
    }
    DebugNotes::Record(QStringLiteral("A password could not be taken out of %1: %2").arg(path, error));
    return false;
}

} // namespace

QString clsGlobals::ReadTextFile(const QString &name, bool *ok) const
{
    if (ok)
        *ok = true;
    QByteArray bytes;
    QString why;
    switch (readSettingsBytes(QDir(SettingsFolder).filePath(name), &bytes, &why)) {
    case FileRead::Missing:
        return QString();
    case FileRead::Refused:
        DebugNotes::Record(
            QStringLiteral("%1 is not read: %2.").arg(QDir(SettingsFolder).filePath(name), why));
        if (ok)
            *ok = false;
        return QString();
    case FileRead::Read:
        break;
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

QString clsGlobals::SettingsFileNotReplaceable() const
{
    if (SettingsFolder.isEmpty())
        return QString();
    // The check the save makes before it writes: an existing file must be writable.
    const QFileInfo file(QDir(SettingsFolder).filePath(kFileName));
    return file.exists() && !file.isWritable() ? file.filePath() : QString();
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

    unknownAfter.clear();
    settingsFileForeign = false;
    // A copy of an older file may still hold a password an earlier run moved to the store: the
    // first save of this run looks.
    backupMayHoldPasswords = true;
    TagScan tags(readable ? QStringView(text) : QStringView(), knownNames());
    if (readable && !QStringView(text).trimmed().isEmpty()) {
        FileElements elements = scanElements(text, tags);
        if (!elements.anyKnown) {
            // Something this client cannot read (another encoding, another program's file): the
            // defaults would replace it, so it is kept like an unreadable file.
            settingsUnreadable = true;
            DebugNotes::Record(
                QStringLiteral("The settings file %1 holds no setting this client can read; the "
                               "defaults are used and the file is left as it is.")
                    .arg(QDir(SettingsFolder).filePath(kFileName)));
        }
        // A file read as unreadable is never written over: nothing of it needs keeping.
        if (elements.anyKnown)
            unknownAfter = std::move(elements.unknownAfter);
        const std::optional<QStringView> mark = tags.FirstValue(knownNames().indexOf(kWriterKey));
        settingsFileForeign = !mark || *mark != writerMark();
    }

    QString cannedText;
    QHash<QString, QString> legacyPasswords;
    if (!settingsUnreadable && !text.isEmpty()) {
        // Every key reads as the first element of its name anywhere in the file.
        for (qsizetype index = 0; index < qsizetype(settingKeys().size()); ++index) {
            const SettingKey &key = settingKeys()[index];
            // Only keys present in the file replace the defaults: a short or hand-edited file must
            // not switch TLS off or silence the chat notifications.
            const std::optional<QStringView> value = tags.FirstValue(index);
            if (!value)
                continue;
            if (auto intMember = std::get_if<int clsGlobals::*>(&key.member)) {
                this->**intMember = int(std::clamp<qint64>(leadingInt(*value), INT_MIN, INT_MAX));
            } else if (auto boolMember = std::get_if<bool clsGlobals::*>(&key.member)) {
                this->**boolMember = isTrueText(*value);
            } else if (auto textMember = std::get_if<QString clsGlobals::*>(&key.member)) {
                this->**textMember = unescapeValue(value->toString());
            } else if (std::holds_alternative<CannedValue>(key.member)) {
                cannedText = unescapeValue(value->toString());
            } else {
                const QString when = unescapeValue(value->toString());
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
            if (!entry.legacyTag.isEmpty())
                if (const std::optional<QStringView> value =
                        tags.FirstValue(knownNames().indexOf(entry.legacyTag)))
                    legacyPasswords.insert(entry.storeKey, unescapeValue(value->toString()));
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
            (value.isEmpty() || (credentials && credentials->Holds(entry.storeKey, value)))) {
            legacyPasswordsKept.remove(entry.storeKey);
            backupMayHoldPasswords = true;
        }
    }

    qsizetype unknownSize = 0;
    for (const QString &elements : std::as_const(unknownAfter))
        unknownSize += elements.size();
    clsXML writer;
    writer.strXML.reserve(unknownSize + 4096);
    writer.StartSection(kSection);
    const auto addUnknownAfter = [&](const QString &anchor) {
        // Keys of another version or another program stay where they stood, as they stood.
        const auto found = unknownAfter.constFind(anchor);
        if (found != unknownAfter.cend())
            writer.strXML += *found;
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
        // Password elements this file no longer holds: no copy of an older file keeps them either.
        QStringList goneFromFile;
        for (const PasswordEntry &entry : passwordEntries())
            if (!entry.legacyTag.isEmpty() && !legacyPasswordsKept.contains(entry.storeKey))
                goneFromFile.append(entry.legacyTag);
        const QString backupPath = QDir(SettingsFolder).filePath(kBackupName);
        if (settingsFileForeign) {
            // The first save over a file this version did not write keeps a copy of it.
            QByteArray bytes;
            switch (readSettingsBytes(path, &bytes, &error)) {
            case FileRead::Missing:
                break;
            case FileRead::Refused:
                written = false;
                break;
            case FileRead::Read:
                written = ReplaceFile(backupPath, withoutElements(bytes, goneFromFile), &error);
                break;
            }
            if (!written)
                error = QStringLiteral("no copy of the older settings file could be made (%1)").arg(error);
        }
        if (written)
            written = WriteTextFile(kFileName, writer.XML(), &error);
        if (written) {
            settingsFileForeign = false;
            if (backupMayHoldPasswords)
                backupMayHoldPasswords = !removeFromBackup(backupPath, goneFromFile);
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
