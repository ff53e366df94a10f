#pragma once
// What every operator journey starts from: the client as app/main.cpp starts it (AppShell and App,
// with a password store in memory) reading a settings file the journey wrote, a fake chat server
// over TLS with a fresh self-signed certificate, a private message bus with a fake notification
// server and a listener for the launcher badge, a local mail server and a recording link opener.
// The operator acts through widgets only; the helpers below click, type and wait on signals.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "core/textescape.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"
#include "platform/desktopbus.h"
#include "program/app.h"
#include "session/certificatepins.h"
#include "session/serversession.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/fakeserver.h"
#include "support/journeyscripts.h"
#include "support/recordingopener.h"
#include "support/smtpsink.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"

class JourneyBench
{
public:
    QTemporaryDir certificateFolder;
    QString certificateFile;
    QString keyFile;
    QString fingerprint;
    PrivateBus bus;
    std::unique_ptr<FakeNotifications> notifications;
    std::unique_ptr<BadgeSpy> badge;
    FakeServer server;
    SmtpSink mail;
    RecordingOpener opener;
    std::shared_ptr<MemoryCredentialStore> passwords = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<App> app;

    ~JourneyBench()
    {
        app.reset();
        shell.reset();
        DesktopBus::SetSession(nullptr);
    }

    // The certificate, the bus with its servers, and the chat server listening with the script.
    bool Start(const FakeScript &script, QString *error)
    {
        if (!FakeServer::GenerateCertificate(certificateFolder.path(), QStringLiteral("localhost"),
                                             &certificateFile, &keyFile, error))
            return false;
        QFile f(certificateFile);
        if (!f.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("certificate unreadable"));
        fingerprint = CertificatePins::Fingerprint(QSslCertificate(f.readAll(), QSsl::Pem));
        if (!bus.Start())
            return fail(error, bus.Error());
        clientBus = bus.Connect(QStringLiteral("journey-client"));
        DesktopBus::SetSession(&clientBus);
        notifications =
            std::make_unique<FakeNotifications>(bus.Connect(QStringLiteral("journey-notifications")),
                                                QStringList{"actions", "body", "body-markup"});
        if (!notifications->Register())
            return fail(error, QStringLiteral("notification server not registered"));
        badge = std::make_unique<BadgeSpy>(bus.Connect(QStringLiteral("journey-badge")));
        server.SetScript(script);
        if (!server.ListenTls(certificateFile, keyFile))
            return fail(error, QStringLiteral("fake server not listening"));
        return true;
    }

    // The settings file the client reads at its start; elements are written as given.
    static bool WriteSettings(const QList<std::pair<QString, QString>> &elements)
    {
        const QString folder = App::SettingsFolderPath();
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder))
            return false;
        QFile f(QDir(folder).filePath(QStringLiteral("BrelvoClient.XML")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray xml = "<BrelvoClientSettings/>\r\n";
        for (const auto &[name, value] : elements)
            xml +=
                "<" + name.toUtf8() + ">" + value.toHtmlEscaped().toUtf8() + "</" + name.toUtf8() + ">\r\n";
        xml += "</BrelvoClientSettings>\r\n";
        return f.write(xml) == xml.size();
    }

    // The client's start, as app/main.cpp makes it.
    MainWindow &Launch()
    {
        shell = std::make_unique<AppShell>();
        app = std::make_unique<App>(shell.get(), passwords);
        app->Event_Open();
        return *shell->Window();
    }

    MainWindow &Window() { return *shell->Window(); }

    // Every command the client sent, on any connection, as the server reads it: a command that
    // holds text beyond ASCII comes escaped, and is decoded.
    QStringList Received() const
    {
        QStringList out;
        for (const QString &frame : server.AllReceived())
            out << TextEscape::UDecodeClient(frame);
        return out;
    }

    // The commands the client sent on the session's connection as the server reads them, volatile
    // fields masked.
    QStringList Frames(const QDate &today) const
    {
        QStringList out;
        for (int c = 0; c < server.ConnectionCount(); ++c) {
            for (const QString &wire : server.ConnectionAt(c).received) {
                QString frame = TextEscape::UDecodeClient(wire);
                // The login line carries the password and the client's version.
                if (frame.startsWith(QLatin1String("@LOGIN:")))
                    frame = QStringLiteral("@LOGIN:<masked>");
                // A ticket carries its own dates; journeys check its text apart.
                else if (frame.startsWith(QLatin1String("@ADDTICKET:")))
                    frame = QStringLiteral("@ADDTICKET:<masked>");
                frame.replace(today.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("<today>"));
                out << frame;
            }
        }
        return out;
    }

    // Compares the frames with the golden list, naming the first one missing or out of order.
    static bool SameFrames(const QStringList &actual, const QStringList &golden, QString *report)
    {
        if (sameFrames(actual, golden, report))
            return true;
        *report += QStringLiteral("\nthe client sent:\n  ") + actual.join(QStringLiteral("\n  "));
        return false;
    }

private:
    static bool sameFrames(const QStringList &actual, const QStringList &golden, QString *report)
    {
        for (int i = 0; i < golden.size(); ++i) {
            if (i >= actual.size()) {
                *report = QStringLiteral("frame %1 missing: %2").arg(i).arg(golden.at(i));
                return false;
            }
            if (actual.at(i) != golden.at(i)) {
                *report =
                    QStringLiteral("frame %1 is %2, expected %3").arg(i).arg(actual.at(i), golden.at(i));
                return false;
            }
        }
        if (actual.size() > golden.size()) {
            *report =
                QStringLiteral("unexpected frame %1: %2").arg(golden.size()).arg(actual.at(golden.size()));
            return false;
        }
        return true;
    }

    static bool fail(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    QDBusConnection clientBus{QStringLiteral("unset")};
};

// A click on the toolbar's button of that action, as the operator's mouse makes it.
inline bool ClickToolButton(QToolBar *bar, QAction *action)
{
    QWidget *button = bar ? bar->widgetForAction(action) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// A click on the row, as the operator's mouse makes it.
inline void ClickRow(QAbstractItemView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Waits until the command has come, on any connection, as the server reads it; a timeout fails
// naming it and listing what did come.
#define JOURNEY_WAIT_FOR_FRAME(bench, command)                                                               \
    QTRY_VERIFY2_WITH_TIMEOUT((bench).Received().contains(command),                                          \
                              qPrintable(QStringLiteral("no frame %1; the client sent:\n  %2")               \
                                             .arg(command, (bench).Received().join("\n  "))),                \
                              20000)
