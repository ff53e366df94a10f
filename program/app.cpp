#include "program/app.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <cxxabi.h>
#include <typeinfo>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"

namespace {

QString typeName(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

// The key pair goes to the settings it was made for, not to others made since.
QThread *startKeyPair()
{
    auto result = std::make_shared<std::optional<clsGlobals::KeyPair>>();
    QThread *worker = QThread::create([result] { *result = clsGlobals::GenerateKeyPair(); });
    const std::weak_ptr<clsGlobals> made = modGlobals::Globals;
    QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), [worker, result, made] {
        worker->deleteLater();
        if (const std::shared_ptr<clsGlobals> globals = made.lock(); *result && globals)
            globals->SetKeyPair(**result);
    });
    worker->start(QThread::LowPriority);
    return worker;
}

} // namespace

App::App(AppWindows *windows, std::shared_ptr<CredentialStore> credentials)
    : m_windows(windows)
    , m_credentials(std::move(credentials))
{}

App::~App()
{
    // A thread still running when the program ends takes the process down with it.
    if (m_keyWorker)
        m_keyWorker->wait();
    if (modGlobals::Globals) {
        modGlobals::Globals->SetPasswordNotKeptNotice({});
        modGlobals::Globals->SetSettingsNotSavedNotice({});
    }
}

QString App::SettingsFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("BrelvoClient"));
}

void App::Event_Open()
{
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.SetCredentialStore(m_credentials);

    g.SettingsFolder = SettingsFolderPath();
    if (!QDir().mkpath(g.SettingsFolder)) {
        DebugNotes::Record(QStringLiteral("The settings folder %1 cannot be created.").arg(g.SettingsFolder));
        if (m_windows) {
            settingsNoticeShown = true;
            m_windows->ShowNotice(
                QStringLiteral("Settings Not Saved"),
                QStringLiteral("The settings folder %1 cannot be created, so settings will not be "
                               "kept after this run.")
                    .arg(g.SettingsFolder));
        }
    } else if (!QFileInfo(g.SettingsFolder).isWritable()) {
        // Nothing could be saved in this run; better said now than at quit, when no window is left.
        DebugNotes::Record(QStringLiteral("The settings folder %1 cannot be written.").arg(g.SettingsFolder));
        if (m_windows) {
            settingsNoticeShown = true;
            m_windows->ShowNotice(QStringLiteral("Settings Not Saved"),
                                  QStringLiteral("The settings could not be saved: the settings folder %1 "
                                                 "cannot be written.")
                                      .arg(g.SettingsFolder));
        }
    }

    g.LoadSettings();
    if (m_windows && g.SettingsFileUnreadable())
        m_windows->ShowNotice(
            QStringLiteral("Settings Not Read"),
            QStringLiteral("The settings file in %1 cannot be read. The default settings are used "
                           "and the file is left as it is.")
                .arg(g.SettingsFolder));
    // A settings file that cannot be replaced in a folder that can be written: said now, like the
    // folder, not dropped at quit.
    if (const QString file = g.SettingsFileNotReplaceable();
        !file.isEmpty() && !settingsNoticeShown && !g.SettingsFileUnreadable()) {
        DebugNotes::Record(QStringLiteral("The settings file %1 cannot be written.").arg(file));
        if (m_windows) {
            settingsNoticeShown = true;
            m_windows->ShowNotice(
                QStringLiteral("Settings Not Saved"),
                QStringLiteral("The settings could not be saved: the settings file %1 cannot be written.")
                    .arg(file));
        }
    }
    // Only a password that neither the store nor the file can keep is worth a word, and one
    // word per run is enough; a desktop without a store says nothing when there is none to keep.
    g.SetPasswordNotKeptNotice([this] {
        if (passwordNoticeShown || closed || !m_windows)
            return;
        passwordNoticeShown = true;
        m_windows->ShowNotice(QStringLiteral("Passwords Not Remembered"),
                              QStringLiteral("No password store is available on this computer. Passwords are "
                                             "kept only until the program quits."));
    });

    // A failed save leaves the old file in place; the operator hears of it once, while there is
    // still a window to say it in. At quit the note goes to the debug notes and the log only.
    g.SetSettingsNotSavedNotice([this](const QString &text) {
        if (closed || !m_windows) {
            qWarning("%s", qPrintable(text));
            return;
        }
        if (settingsNoticeShown)
            return;
        settingsNoticeShown = true;
        m_windows->ShowNotice(QStringLiteral("Settings Not Saved"), text);
    });

    m_keyWorker = startKeyPair();

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(true);

    if (m_windows)
        m_windows->OpenMainWindow();
}

void App::Event_Close()
{
    if (closed || !modGlobals::Globals)
        return;
    closed = true;
    // The window is gone by now: a store that does not answer may delay the end by a second at
    // most, never keep an invisible process alive.
    if (m_credentials)
        m_credentials->LimitWaits(QDeadlineTimer(1000));
    modGlobals::Globals->SaveSettings();
    // The event loop stops after this; passwords still on their way to the store must arrive first.
    if (m_credentials)
        m_credentials->Flush(1000);
}

bool App::Event_UnhandledException(const RuntimeError *error, const QStringList &stack) noexcept
{
    if (!error)
        return true;
    try {
        const QString origin = stack.size() >= 2 ? stack.at(1) : QString();
        modGlobals::SystemError(origin, error);
    } catch (...) {
    }
    return true;
}

void App::ReportException(const QString &where, std::exception_ptr error) noexcept
{
    try {
        RuntimeError err;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            err.className = typeName(typeid(e));
            err.message = QString::fromUtf8(e.what());
        } catch (...) {
            const std::type_info *type = abi::__cxa_current_exception_type();
            err.className = type ? typeName(*type) : QStringLiteral("unknown exception");
        }
        DebugNotes::Record(QStringLiteral("Unhandled %1 in %2: %3").arg(err.className, where, err.message));
        Event_UnhandledException(&err, QStringList{err.className, where});
    } catch (...) {
    }
}
