// The settings file "BrelvoClient.XML": one "<Key>value</Key>" line per setting between a
// self-closing and a closing "BrelvoClientSettings" tag, CR LF after every line, Mac Roman.
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "core/clsglobals.h"
#include "core/debugnotes.h"
#include "core/macroman.h"
#include "core/modglobals.h"
#include "model/canned.h"
#include "platform/credentialstore.h"

namespace {

const QString kFileName = QStringLiteral("BrelvoClient.XML");
// These three bytes at the front mark a file as UTF-8. ReadTextFile tests for them and
// WriteTextFile puts them there, so both must use the same constant.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Credential-store entries.
const QString kServerPasswordKey = QStringLiteral("ServerPassword");
const QString kSmtpPasswordKey = QStringLiteral("SMTPPassword");
const QString kReportPasswordKey = QStringLiteral("ErrorReportPassword");

} // namespace

// A missing file is not a failure: it gives empty text with ok true. A folder of that name, a
// failed open or a failed read gives empty text with ok false, so a caller that must tell the two
// apart has to pass ok; null is allowed.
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
    // readAll returns whatever it got even when reading broke off, so only the error state shows
    // that the bytes are incomplete.
    if (file.error() != QFileDevice::NoError) {
        if (ok)
            *ok = false;
        return QString();
    }
    // The marker is cut off before decoding, otherwise it would become the first character of the
    // text.
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    return MacRoman::Decode(bytes);
}

bool clsGlobals::WriteTextFile(const QString &name, const QString &text) const
{
    // QDir takes an empty path as the current directory, so without this check the file would land
    // wherever the program happens to run.
    if (SettingsFolder.isEmpty())
        return false;
    // Mac Roman keeps the file as every earlier version wrote it; text beyond Mac Roman (Greek,
    // emoji) would be lost there, so such a file goes out as UTF-8 behind a BOM instead.
    const QByteArray bytes = MacRoman::CanEncode(text) ? MacRoman::Encode(text) : kUtf8Bom + text.toUtf8();
    // QSaveFile writes to a temporary file and replaces the real one only in commit, so a failure
    // on the way leaves the old file whole.
    QSaveFile file(QDir(SettingsFolder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void clsGlobals::LoadSettings()
{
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

    // Cleared on each load, so a failure of an earlier load does not stick.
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
    Q_UNUSED(text);

    // The fallbacks repeat the defaults set above, so a changed default has to be changed in both
    // places.
    if (ServerAuthString.isEmpty())
        ServerAuthString = QStringLiteral("QAMRULEXT");
    if (ServerPort == 0)
        ServerPort = 8011;
    if (ServerPortSSL == 0)
        ServerPortSSL = 9011;
    // Too small a width goes back to the default: 199 becomes 800, while 200 stays.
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
    if (MyLanguage.isEmpty())
        MyLanguage = QStringLiteral("en");
    CurrentGroupBy = 3;
}

bool clsGlobals::SaveSettings()
{
    return false;
}
