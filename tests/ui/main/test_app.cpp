#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"
#include "program/app.h"
#include "program/guardedapplication.h"
#include "session/serversession.h"
#include "support/filesizelimit.h"
#include "support/testmain.h"
#include "support/unreplaceable.h"
#include "support/windowstack.h"
#include "ui/dialogs/errorreportdialog.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"

namespace {

class RecordingView : public ErrorReportView
{
public:
    QList<Dialog> dialogs;
    void ShowReportDialog(const Dialog &dialog, std::function<void(bool)>) override
    {
        dialogs.append(dialog);
    }
    void ShowMessage(const QString &, const QString &) override {}
};

QMessageBox *openBox(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->objectName() == objectName && box->isVisible())
            return box;
    return nullptr;
}

QList<QMessageBox *> openNotices(const QString &title)
{
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->isVisible() && box->windowTitle() == title)
            boxes << box;
    return boxes;
}

template<class Window> Window *visible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT
private slots:
    // A file left where the settings folder belongs would spoil the tests after it.
    void cleanup()
    {
        if (QFileInfo(App::SettingsFolderPath()).isFile())
            QFile::remove(App::SettingsFolderPath());
    }
    void firstStartCreatesFolderAndOpensWindow();
    void desktopIdentityNamesTheInstalledEntryAndIcon();
    void quitSavesGeometryOnce();
    void unhandledExceptionOrigin_data();
    void unhandledExceptionOrigin();
    void exceptionNeverCrossesTheEventLoop();
    void errorDialogDoesNotBlock();
    void reportBoxesShowOutsideTextAsWritten();
    void failureInsideTheReportIsDropped();
    void loginSurvivesADesktopWithoutAPasswordStore();
    void settingsNotSavedIsToldOnce();
    void unreplaceableSettingsFileIsToldAtStart();
    void startNoticesStandOverTheMainWindow_data();
    void startNoticesStandOverTheMainWindow();
    void quitWaitsForThePasswordStoreAtMostASecond();
};

void TestApp::firstStartCreatesFolderAndOpensWindow()
{
    const QString folder = App::SettingsFolderPath();
    QDir(folder).removeRecursively();
    QVERIFY(!QFileInfo::exists(folder));

    AppShell shell;
    App app(&shell, std::make_shared<MemoryCredentialStore>());
    app.Event_Open();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(modGlobals::Globals->SettingsFolder, folder);
    QVERIFY(modGlobals::Globals->ServerUseSSL);
    QCOMPARE(modGlobals::Globals->CurrentGroupBy, 3);
    QVERIFY(modGlobals::Globals->MyCannedResponses);
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());

    MainWindow *w = shell.Window();
    QVERIFY(w && w->isVisible());
    // The stored size is the content area's, the area below the menu bar and the toolbar.
    QCOMPARE(w->geometry().topLeft(), QPoint(200, 200));
    QCOMPARE(w->Content()->size(), QSize(1180, 620));
    // The key pair arrives later from its worker; start-up did not wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
    w->close();
    // What the shut-down keeps opens the same window at the next start.
    const clsGlobals &g = *modGlobals::Globals;
    QCOMPARE((QList<int>{g.WindowLeft, g.WindowTop, g.WindowWidth, g.WindowHeight}),
             (QList<int>{200, 200, 1180, 620}));
}

void TestApp::desktopIdentityNamesTheInstalledEntryAndIcon()
{
    AppShell::SetDesktopIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("BrelvoClient"));
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
    // The pictures are really in the resources, not just named.
    QVERIFY(!icon.pixmap(QSize(48, 48)).toImage().isNull());
    QCOMPARE(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
}

void TestApp::quitSavesGeometryOnce()
{
    AppShell shell;
    auto store = std::make_shared<MemoryCredentialStore>();
    App app(&shell, store);
    app.Event_Open();
    MainWindow *w = shell.Window();
    w->setGeometry(QRect(QPoint(150, 120), w->size()));
    w->ResizeContent(QSize(900, 500));
    w->close();
    app.Event_Close();
    const QString file = QDir(App::SettingsFolderPath()).filePath(QStringLiteral("BrelvoClient.XML"));
    const QDateTime written = QFileInfo(file).lastModified();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("<WindowTop>120</WindowTop>\r\n<WindowLeft>150</WindowLeft>\r\n"
                          "<WindowHeight>500</WindowHeight>\r\n<WindowWidth>900</WindowWidth>"));
    QTest::qWait(1100);
    app.Event_Close();
    QCOMPARE(QFileInfo(file).lastModified(), written);
}

// A desktop without a password store: the login of an older settings file comes back at every
// start, and the notice shows once per run, only for a password that cannot be kept.
void TestApp::loginSurvivesADesktopWithoutAPasswordStore()
{
    const QString folder = App::SettingsFolderPath();
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    {
        QFile f(QDir(folder).filePath(QStringLiteral("BrelvoClient.XML")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<BrelvoClientSettings/>\r\n<ServerName>chat.example</ServerName>\r\n<ServerUserName>ann</"
                "ServerUserName>\r\n<ServerPassword>pw</ServerPassword>\r\n</BrelvoClientSettings>\r\n");
    }
    auto store = std::make_shared<MemoryCredentialStore>();
    store->SetAvailable(false);
    const auto notices = [](AppShell &shell) {
        int count = 0;
        for (QMessageBox *box : shell.Window()->findChildren<QMessageBox *>())
            count += box->isVisible() && box->windowTitle() == QLatin1String("Passwords Not Remembered");
        return count;
    };
    for (int run = 1; run <= 2; ++run) {
        AppShell shell;
        App app(&shell, store);
        app.Event_Open();
        shell.Window()->TheClient().Session().StartTimer.stop();
        // The key pair's worker must be done before the next run replaces Globals.
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
        QCOMPARE(modGlobals::Globals->ServerPassword, QStringLiteral("pw"));
        QCOMPARE(notices(shell), 0);
        modGlobals::Globals->SaveSettings();
        QCOMPARE(notices(shell), 0);
        shell.Window()->close();
        app.Event_Close();
    }

    // Nothing kept from an older file: a typed password gets the notice, once, without blocking.
    QFile::remove(QDir(folder).filePath(QStringLiteral("BrelvoClient.XML")));
    AppShell shell;
    App app(&shell, store);
    app.Event_Open();
    shell.Window()->TheClient().Session().StartTimer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
    QCOMPARE(notices(shell), 0);
    modGlobals::Globals->ServerPassword = QStringLiteral("typed");
    modGlobals::Globals->SaveSettings();
    // SaveSettings came back with the notice up: nothing waited for the operator.
    QCOMPARE(notices(shell), 1);
    modGlobals::Globals->ServerPassword = QStringLiteral("typed again");
    modGlobals::Globals->SaveSettings();
    QCOMPARE(notices(shell), 1);
    shell.Window()->close();
    app.Event_Close();
}

// A full disk: the settings file keeps what it held, and the operator reads why, once per run.
void TestApp::settingsNotSavedIsToldOnce()
{
    const QString folder = App::SettingsFolderPath();
    QDir(folder).removeRecursively();
    AppShell shell;
    App app(&shell, std::make_shared<MemoryCredentialStore>());
    app.Event_Open();
    shell.Window()->TheClient().Session().StartTimer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
    clsGlobals &g = *modGlobals::Globals;
    g.ServerName = QStringLiteral("kept.example");
    g.Greeting = QString(4000, QLatin1Char('x'));
    QVERIFY(g.SaveSettings());
    QFile file(QDir(folder).filePath(QStringLiteral("BrelvoClient.XML")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();

    const auto notices = [&] {
        QStringList texts;
        for (QMessageBox *box : shell.Window()->findChildren<QMessageBox *>())
            if (box->isVisible() && box->windowTitle() == QLatin1String("Settings Not Saved"))
                texts << box->text();
        return texts;
    };
    g.ServerName = QStringLiteral("lost.example");
    {
        FileSizeLimit full(2048);
        QVERIFY(full.Active());
        QVERIFY(!g.SaveSettings());
        QVERIFY(!g.SaveSettings());
    }
    const QStringList shown = notices();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("The settings could not be saved: ")),
             qPrintable(shown.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    file.close();
    shell.Window()->close();
    app.Event_Close();
}

// A settings file that cannot be replaced in a folder that can be written: said at start, as for
// a read-only folder, instead of the run's changes being dropped at quit without a word.
void TestApp::unreplaceableSettingsFileIsToldAtStart()
{
    const QString folder = App::SettingsFolderPath();
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("BrelvoClient.XML"));
    const QByteArray kept = "<BrelvoClientSettings/>\r\n<ServerName>kept.example</ServerName>\r\n"
                            "</BrelvoClientSettings>\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    Unreplaceable locked(path);
    if (!locked.Active())
        QSKIP("this process cannot make a file it cannot replace");

    AppShell shell;
    App app(&shell, std::make_shared<MemoryCredentialStore>());
    app.Event_Open();
    shell.Window()->TheClient().Session().StartTimer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
    QCOMPARE(modGlobals::Globals->ServerName, QStringLiteral("kept.example"));
    const QList<QMessageBox *> told = openNotices(QStringLiteral("Settings Not Saved"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first()->text().contains(path), qPrintable(told.first()->text()));

    // The quit's save fails as said; nothing more is shown and the file is as it was.
    modGlobals::Globals->ServerName = QStringLiteral("changed.example");
    QVERIFY(!modGlobals::Globals->SaveSettings());
    QCOMPARE(openNotices(QStringLiteral("Settings Not Saved")).size(), 1);
    shell.Window()->close();
    app.Event_Close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept);
}

// What the start finds wrong with the settings is said over the main window, not under it: the
// settings are read before the window exists, and a notice opened then would be covered by it.
void TestApp::startNoticesStandOverTheMainWindow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("title");
    QTest::newRow("folder cannot be made") << "a file in the folder's place"
                                           << "Settings Not Saved";
    QTest::newRow("file cannot be read") << "a file of no settings"
                                         << "Settings Not Read";
    QTest::newRow("file cannot be replaced") << "a file that cannot be replaced"
                                             << "Settings Not Saved";
}

void TestApp::startNoticesStandOverTheMainWindow()
{
    QFETCH(QString, settings);
    QFETCH(QString, title);
    const QString folder = App::SettingsFolderPath();
    QDir(folder).removeRecursively();
    QFile::remove(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("BrelvoClient.XML"));
    const auto write = [](const QString &file, const QByteArray &text) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    std::optional<Unreplaceable> locked;
    if (settings == QLatin1String("a file in the folder's place")) {
        QVERIFY(write(folder, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(folder));
        const bool settingsFile = settings == QLatin1String("a file that cannot be replaced");
        QVERIFY(write(path, settingsFile ? QByteArray("<BrelvoClientSettings/>\r\n<ServerName>kept.example"
                                                      "</ServerName>\r\n</BrelvoClientSettings>\r\n")
                                         : QByteArray("written by some other program")));
        if (settingsFile) {
            locked.emplace(path);
            if (!locked->Active())
                QSKIP("this process cannot make a file it cannot replace");
        }
    }

    WindowStack stack;
    AppShell shell;
    App app(&shell, std::make_shared<MemoryCredentialStore>());
    app.Event_Open();
    MainWindow *w = shell.Window();
    w->TheClient().Session().StartTimer.stop();
    const QList<QMessageBox *> told = openNotices(title);
    QCOMPARE(told.size(), 1);
    QMessageBox *notice = told.first();
    QCOMPARE(notice->parentWidget(), w);
    QVERIFY(notice->windowHandle());
    QCOMPARE(notice->windowHandle()->transientParent(), w->windowHandle());
    // Found by the program on its own: it blocks no window.
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY2(stack.Above(notice, w), qPrintable(stack.Names()));
    QTRY_COMPARE(QApplication::activeWindow(), notice);
    // The first connect brings the main window up; the notice stays in front of it, with the focus.
    w->ShowMainWindow();
    QVERIFY2(stack.Above(notice, w), qPrintable(stack.Names()));
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), notice);

    // The start asks for the login: the dialog, modal and with an empty form, waits for the notice
    // that says why, and opens over the main window once it is answered.
    w->TheClient().Session().EnableStartTimer(0);
    QTRY_VERIFY(!w->TheClient().Session().StartTimer.isActive());
    QCoreApplication::processEvents();
    QVERIFY(!visible<WindowConnect>());
    QVERIFY2(stack.Top() == notice, qPrintable(stack.Names()));
    notice->button(QMessageBox::Ok)->click();
    WindowConnect *login = nullptr;
    QTRY_VERIFY((login = visible<WindowConnect>()) != nullptr);
    QVERIFY2(stack.Top() == login && stack.Above(login, w), qPrintable(stack.Names()));
    login->reject();

    QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
    w->close();
    app.Event_Close();
}

// A password store that never answers: quitting gives it a second, not the five it used to.
void TestApp::quitWaitsForThePasswordStoreAtMostASecond()
{
    class SilentStore : public MemoryCredentialStore
    {
    public:
        qint64 waitLeftAtWrite = -2; // what the deadline allowed when the quit's save wrote
        qint64 flushAllowed = -2;
        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
        bool Write(const QString &key, const QString &value) override
        {
            waitLeftAtWrite = deadline.remainingTime();
            return MemoryCredentialStore::Write(key, value);
        }
        bool Holds(const QString &, const QString &) override { return false; }
        void LimitWaits(QDeadlineTimer limit) override { deadline = limit; }
        void Flush(int timeoutMs) override { flushAllowed = timeoutMs; }
    };
    auto store = std::make_shared<SilentStore>();
    AppShell shell;
    App app(&shell, store);
    app.Event_Open();
    shell.Window()->TheClient().Session().StartTimer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, 20000);
    QCOMPARE(store->waitLeftAtWrite, -2);
    modGlobals::Globals->ServerPassword = QStringLiteral("typed at the end");
    shell.Window()->close();
    app.Event_Close();
    QVERIFY2(store->waitLeftAtWrite >= 0 && store->waitLeftAtWrite <= 1000,
             qPrintable(QString::number(store->waitLeftAtWrite)));
    QVERIFY(store->flushAllowed >= 0 && store->flushAllowed <= 1000);
}

void TestApp::unhandledExceptionOrigin_data()
{
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("second entry") << QStringList{"raise", "clsSites.Update", "main"}
                                  << "A System error occurred from: clsSites.Update";
    QTest::newRow("single entry") << QStringList{"raise"} << "A System error occurred from: ";
    QTest::newRow("empty stack") << QStringList{} << "A System error occurred from: ";
}

void TestApp::unhandledExceptionOrigin()
{
    QFETCH(QStringList, stack);
    QFETCH(QString, explanation);
    modGlobals::CreateObjects();
    auto view = std::make_shared<RecordingView>();
    modGlobals::SetErrorReportView(view);
    const RuntimeError err{QStringLiteral("E"), QStringLiteral("m")};
    QVERIFY(App::Event_UnhandledException(&err, stack));
    QVERIFY(App::Event_UnhandledException(nullptr, stack));
    QCOMPARE(view->dialogs.size(), 1);
    QVERIFY(view->dialogs.first().explanation.startsWith(explanation));
    modGlobals::SetErrorReportView(nullptr);
}

void TestApp::exceptionNeverCrossesTheEventLoop()
{
    modGlobals::CreateObjects();
    auto view = std::make_shared<RecordingView>();
    modGlobals::SetErrorReportView(view);
    QObject target;
    bool after = false;
    QTimer::singleShot(0, &target, [] { throw std::out_of_range("field 7 missing"); });
    QTimer::singleShot(0, &target, [] { throw 42; });
    QTimer::singleShot(20, &target, [&] { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(view->dialogs.size(), 2);
    QCOMPARE(view->dialogs.at(0).message, QStringLiteral("std::out_of_range field 7 missing"));
    QVERIFY(view->dialogs.at(0).explanation.contains(QStringLiteral("QObject")));
    QCOMPARE(view->dialogs.at(1).message, QStringLiteral("int "));

    // An error inside the report itself is swallowed as well.
    modGlobals::SetErrorReportView(nullptr);
    QVERIFY(!App::Guard(QStringLiteral("guarded"), [] { throw std::runtime_error("x"); }));
}

void TestApp::errorDialogDoesNotBlock()
{
    AppShell shell; // installs the real dialogs
    modGlobals::CreateObjects();
    modGlobals::Globals->ErrorReportServer.clear();
    const RuntimeError err{QStringLiteral("std::runtime_error"), QStringLiteral("<b>not bold</b>")};
    modGlobals::SystemError(QStringLiteral("Somewhere"), &err); // returns at once
    QMessageBox *box = openBox(QStringLiteral("ErrorReportDialog"));
    QVERIFY(box);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("std::runtime_error <b>not bold</b>"));
    QStringList buttons;
    for (QAbstractButton *b : box->buttons())
        buttons << b->text();
    QCOMPARE(buttons, QStringList{QStringLiteral("Close")}); // nothing to send with: no Send button
    box->buttons().first()->click();
    QTRY_VERIFY(!openBox(QStringLiteral("ErrorReportDialog")));
    QVERIFY(!openBox(QStringLiteral("ErrorReportMessage")));

    modGlobals::Globals->ErrorReportFrom = QStringLiteral("a@example.org");
    modGlobals::Globals->ErrorReportTo = QStringLiteral("b@example.org");
    modGlobals::Globals->ErrorReportServer = QStringLiteral("127.0.0.1");
    modGlobals::SystemError(QStringLiteral("Somewhere"), &err);
    box = openBox(QStringLiteral("ErrorReportDialog"));
    QVERIFY(box);
    buttons.clear();
    for (QAbstractButton *b : box->buttons())
        buttons << b->text();
    QVERIFY(buttons.contains(QStringLiteral("Send Error Report")));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Send Error Report"));
    box->reject();
}

void TestApp::reportBoxesShowOutsideTextAsWritten()
{
    // The failure's message, the place it came from and the mail server's reply are outside text.
    const QString hostile = QStringLiteral("<a href='http://evil.example/'>Details</a> <img src=x>");
    ErrorReportDialogs dialogs;
    bool answered = false;
    dialogs.ShowReportDialog(ErrorReportView::Dialog{QStringLiteral("Report"), hostile, hostile},
                             [&](bool) { answered = true; });
    dialogs.ShowMessage(QStringLiteral("Unable To Send Email"), hostile);
    for (const QString &name : {QStringLiteral("ErrorReportDialog"), QStringLiteral("ErrorReportMessage")}) {
        QMessageBox *box = openBox(name);
        QVERIFY2(box, qPrintable(name));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), hostile);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        box->reject();
    }
    QVERIFY(answered);
}

void TestApp::failureInsideTheReportIsDropped()
{
    modGlobals::CreateObjects();
    auto view = std::make_shared<RecordingView>(); // a second report would land here
    modGlobals::SetErrorReportView(view);
    DebugNotes::Clear();
    ErrorReportDialogs dialogs;
    dialogs.ShowReportDialog(ErrorReportView::Dialog{QStringLiteral("Report"), QStringLiteral("E m"),
                                                     QStringLiteral("A System error occurred from: x")},
                             [](bool) { throw std::runtime_error("while building the report"); });
    QMessageBox *box = openBox(QStringLiteral("ErrorReportDialog"));
    QVERIFY(box);
    box->reject(); // runs the follow-up at once; nothing may escape from it
    QTest::qWait(20);
    QVERIFY(view->dialogs.isEmpty());
    QVERIFY(DebugNotes::Recent().join(QLatin1Char('\n')).contains(QStringLiteral("dropped")));
    modGlobals::SetErrorReportView(nullptr);
}

int main(int argc, char **argv)
{
    // The program's own application class, so that the event-loop boundary is the one under test.
    // A data folder of its own: the shared test-mode folder would let parallel tests write the same
    // settings file.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    GuardedApplication<QApplication> app(argc, argv);
    TestApp tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_app.moc"
