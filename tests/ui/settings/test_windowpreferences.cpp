/*
 * Opens the preferences window on prepared globals, works its controls and checks what closing it
 * leaves in the globals, the settings file and the credential store. The window reads the globals
 * when it opens and saves when it closes, so tests set stored values before Open and compare after
 * close(). Fresh globals, a temporary folder and a credential store in memory keep the tests
 * apart. Callbacks stand in for the rest of the program: they tell the window about a cancelled
 * login or a shutdown and count the reconnects it asks for. Prompts of the canned responses editor
 * are answered from code.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"
#include "support/desktopfont.h"
#include "support/tabchain.h"
#include "support/testmain.h"
#include "ui/common/widgethelpers.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/settings/preferencesresponsespage.h"
#include "ui/settings/windowpreferences.h"

namespace {

// A control of the window, by the object name it carries.
template<class T> T *child(QWidget *window, const char *name)
{
    // The result is null when the name is missing or belongs to a widget of another type. The run
    // then stops, so callers use the pointer without a check. QVERIFY would not compile here,
    // because it returns without a value.
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("The preferences have no %s", name);
    return found;
}

// The order is that of the pages: toolbarPicksThePage takes the index of a name as the page
// number, so "miDefaults" at index 1 must open page 1. A new page needs its button at the matching
// place, and the loop bounds in that test changed.
const char *const kButtons[] = {"miConnection",    "miDefaults", "miOptions",
                                "miNotifications", "miCanned",   "miEmail"};

// Gives the rows as text with "*" before a selected one, so that one comparison covers content,
// order and selection: {"Sales", "*Billing"} means that the second row is selected.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << (list->item(i)->isSelected() ? "*" : "") + list->item(i)->text();
    return out;
}

// Values a page shows otherwise than they are stored (a hand-edited or older file). A window
// closed without a change must leave them as stored, whichever page shows them.
struct StoredOddly
{
    const char *name;
    // A plain function pointer, which a lambda converts to only if it captures nothing. The
    // globals therefore come in as a parameter.
    void (*store)(clsGlobals &g);
};
// The first entry changes nothing and serves as the base case. The others would change if their
// page wrote back what it shows: a greeting of 600 characters is cut to 500 in its field, status 7
// is shown as "On Line", and "chat.example:1" would be split into a name and a port.
const StoredOddly kStoredOddly[] = {
    {"as set up", [](clsGlobals &) {}},
    {"a language no row stands for", [](clsGlobals &g) { g.MyLanguage = "zh-CHT"; }},
    {"a server name with a colon", [](clsGlobals &g) { g.ServerName = "chat.example:1"; }},
    {"a greeting over the limit", [](clsGlobals &g) { g.Greeting = QString(600, 'g'); }},
    {"a status no row stands for", [](clsGlobals &g) { g.AutoInitialStatus = 7; }},
    {"an empty certificate entry", [](clsGlobals &g) { g.TrustedCertificates = "a=AA;;b=BB"; }},
};

// Writes the own canned responses in the notation editor_data uses: a subject with responses a and
// b gives "Sales=a,b", one without responses gives "Sales=".
QStringList mine()
{
    QStringList out;
    for (const auto &s : modGlobals::Globals->MyCannedResponses->Subjects) {
        QStringList responses;
        for (const auto &r : s->Responses)
            responses << r->Response;
        out << s->Subject + "=" + responses.join(",");
    }
    return out;
}

} // namespace

// The members stand for the window's surroundings. Tests may change the two flags after Open,
// because the callbacks read them when the window calls, not when it is opened.
class TestWindowPreferences : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    // Shared with the globals and, in tests that load the settings again, with a second
    // clsGlobals. Without the same store the reloaded object could not get at the passwords, which
    // are not in the file.
    std::shared_ptr<MemoryCredentialStore> store;
    std::unique_ptr<QWidget> parent;
    // Collects the texts the window would show to the user, so a test can compare them and no
    // message box has to be closed.
    QStringList messages;
    int reconnects = 0;
    bool loginCancelled = false;
    bool shuttingDown = false;

    // Returns a QPointer because the window deletes itself some time after closing. The pointer
    // then turns null, which tests wait for before they open a new window.
    QPointer<WindowPreferences> Open()
    {
        WindowPreferences::Neighbours n;
        n.loginCancelled = [this] { return loginCancelled; };
        n.shuttingDown = [this] { return shuttingDown; };
        n.reconnect = [this] { ++reconnects; };
        // If the window is already open, this returns the same one, with its edits and its page as
        // they were; openAgainKeepsTheEdits relies on it.
        WindowPreferences *w = WindowPreferences::ShowWithin(parent.get(), n);
        w->SetShowMessage([this](const QString &m) { messages << m; });
        return w;
    }

    // Answers the open prompt: a text, or nothing for Cancel.
    static void Answer(const std::optional<QString> &text)
    {
        WindowEnterText *prompt = WindowEnterText::Existing();
        // A failing QVERIFY leaves only this function. The test is marked as failed, but the
        // caller carries on.
        QVERIFY(prompt);
        if (text) {
            prompt->txtText()->setText(*text);
            prompt->btnOK_Action();
        } else {
            prompt->btnCancel_Action();
        }
    }

    // A missing file and one that cannot be opened both give an empty array.
    // cancelledLoginSavesNothing uses this to show that nothing was written.
    QByteArray SettingsFile() const
    {
        QFile f(folder->filePath("BrelvoClient.XML"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        folder = std::make_unique<QTemporaryDir>();
        store = std::make_shared<MemoryCredentialStore>();
        auto &g = *modGlobals::Globals;
        // Folder and store have to be in place before LoadSettings, so that it reads from the
        // empty temporary folder and this run's own store.
        g.SettingsFolder = folder->path();
        g.SetCredentialStore(store);
        g.LoadSettings();
        // Set after loading, so that loading cannot replace them. 9011 with SSL and 8011 without
        // are the ports the server field leaves out, so it shows just "chat.example" at the start.
        g.ServerName = "chat.example";
        g.ServerUseSSL = true;
        g.ServerPortSSL = 9011;
        g.ServerPort = 8011;
        g.ServerUserName = "ann";
        g.ServerPassword = "pw";
        // Without a connection the window asks for no reconnect, and tests that expect one would
        // see 0.
        g.ServerConnected = true;
        // Notes left by an earlier test would otherwise satisfy the search for "trusted
        // certificate" in reportAccountAndPins.
        DebugNotes::Clear();
        parent = std::make_unique<QWidget>();
        parent->show();
        messages.clear();
        reconnects = 0;
        loginCancelled = false;
        shuttingDown = false;
    }
    void cleanup()
    {
        // A test that fails half way leaves its window open. Closing it here can still save, so it
        // comes before the parent goes and before the next init replaces the temporary folder.
        if (WindowPreferences::Existing())
            WindowPreferences::Existing()->close();
        // Closing the preferences may leave a prompt behind. Deleting a null pointer does nothing,
        // so no check is needed.
        delete WindowEnterText::Existing();
        parent.reset();
    }

    // ---- Window, toolbar, pages

    void toolbarPicksThePage()
    {
        QPointer<WindowPreferences> w = Open();
        QCOMPARE(child<QStackedWidget>(w, "PagePanel1")->currentIndex(), 0);
        // Runs backwards because page 0 is shown at the start: the first click, on page 5, has to
        // change the page to pass.
        for (int page = 5; page >= 0; --page) {
            // The second click hits a button that is already checked. Triggering a checkable
            // action normally toggles it, so this proves that a page button cannot be switched off
            // by clicking it again.
            for (int click = 0; click < 2; ++click) {
                QAction *button = modGlobals::ButtonName(child<QToolBar>(w, "ToolbarPrefs"), kButtons[page]);
                QVERIFY(button && button->isCheckable());
                button->trigger();
                QCOMPARE(child<QStackedWidget>(w, "PagePanel1")->currentIndex(), page);
                for (int other = 0; other < 6; ++other)
                    QCOMPARE(modGlobals::ButtonName(child<QToolBar>(w, "ToolbarPrefs"), kButtons[other])
                                 ->isChecked(),
                             other == page);
            }
        }
        QCOMPARE(child<QToolBar>(w, "ToolbarPrefs")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        for (QAction *a : child<QToolBar>(w, "ToolbarPrefs")->actions())
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));

        modGlobals::ButtonName(child<QToolBar>(w, "ToolbarPrefs"), "miEmail")->trigger();
        w->close();
        // Runs the event loop until the closed window is deleted. The next Open then builds a new
        // one, which starts on page 0 although the last one was left on the e-mail page.
        QTRY_VERIFY(!w);
        w = Open();
        QCOMPARE(child<QStackedWidget>(w, "PagePanel1")->currentIndex(), 0);
        QVERIFY(modGlobals::ButtonName(child<QToolBar>(w, "ToolbarPrefs"), "miConnection")->isChecked());
    }

    // 566 wide at the usual font, and tall enough for the page that scrolls to show whole
    // (tests/ui/main/test_textsfit.cpp); with a larger one (a desktop set to 12 points) the window
    // grows to show every page button, none left behind the toolbar's overflow button, and the
    // widest page whole.
    void everyPageButtonShows_data()
    {
        QTest::addColumn<int>("points"); // 0: the desktop's default font
        QTest::newRow("default font") << 0;
        QTest::newRow("12 pt") << 12;
    }

    void everyPageButtonShows()
    {
        QFETCH(int, points);
        // Declared before Open, so that the window is laid out with this font, and kept in scope
        // until the checks are done.
        const DesktopFont font(points);
        QPointer<WindowPreferences> w = Open();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (!points)
            QCOMPARE(w->width(), 566);
        QVERIFY(w->width() >= 566 && w->height() >= 351);
        QToolBar *bar = child<QToolBar>(w, "ToolbarPrefs");
        for (const char *name : kButtons) {
            // A button that does not fit is hidden behind the overflow button, so visibility is
            // tested as well as position.
            const QWidget *button = bar->widgetForAction(modGlobals::ButtonName(bar, name));
            QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()), name);
        }
        // Equal limits mean a window of fixed size. The user cannot enlarge it to reach something
        // cut off, so the size chosen at opening has to be enough.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        // A stacked widget's minimum size hint covers all its pages, not just the current one, so
        // one check does for the widest page.
        QVERIFY(w->width() >= child<QStackedWidget>(w, "PagePanel1")->minimumSizeHint().width());
    }

    void openAgainKeepsTheEdits()
    {
        QPointer<WindowPreferences> w = Open();
        modGlobals::ButtonName(child<QToolBar>(w, "ToolbarPrefs"), "miDefaults")->trigger();
        child<QLineEdit>(w, "txtName")->setText("typed");
        // The second Open must give the same window. A new one would show the stored name instead
        // of "typed" and start on page 0 instead of 1.
        QCOMPARE(Open(), w);
        QCOMPARE(child<QLineEdit>(w, "txtName")->text(), QString("typed"));
        QCOMPARE(child<QStackedWidget>(w, "PagePanel1")->currentIndex(), 1);
    }

    void limitsAndTabOrder()
    {
        QPointer<WindowPreferences> w = Open();
        QCOMPARE(child<QLineEdit>(w, "txtServerName")->maxLength(), 255);
        QCOMPARE(child<QLineEdit>(w, "txtUserName")->maxLength(), 100);
        QCOMPARE(child<QLineEdit>(w, "txtPassword")->maxLength(), 100);
        QCOMPARE(child<QLineEdit>(w, "txtPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(w, "txtAuthString")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(w, "txtSMTPServer")->maxLength(), 500);
        // Each # allows a digit or a sign but does not demand one, so the field takes up to six
        // characters and may stay empty. numbersSaved covers the empty case.
        QCOMPARE(child<QLineEdit>(w, "txtSMTPPort")->inputMask(), QString("######"));
        QCOMPARE(child<QLineEdit>(w, "txtSMTPPassword")->echoMode(), QLineEdit::Password);
        // The limit has to hold for text set from code and for inserted text. Here 600 characters
        // are cut to 500; below, 499 are in place and only the "b" of "bc" still fits.
        child<QPlainTextEdit>(w, "txtnewChat")->setPlainText(QString(600, 'g'));
        QCOMPARE(child<QPlainTextEdit>(w, "txtnewChat")->toPlainText().size(), 500);
        child<QPlainTextEdit>(w, "txtnewChat")->clear();
        child<QPlainTextEdit>(w, "txtnewChat")->insertPlainText(QString(499, 'a'));
        child<QPlainTextEdit>(w, "txtnewChat")->insertPlainText("bc"); // a paste past the limit
        QCOMPARE(child<QPlainTextEdit>(w, "txtnewChat")->toPlainText(), QString(499, 'a') + "b");
        // The first two rows both read "2", so a row's index does not tell its number. The 15 rows
        // counted below include both.
        QCOMPARE(child<QComboBox>(w, "cmboVisitors")->itemText(0), QString("2"));
        QCOMPARE(child<QComboBox>(w, "cmboVisitors")->itemText(1), QString("2"));
        QCOMPARE(child<QComboBox>(w, "cmboVisitors")->count(), 15);
        QCOMPARE(tabchain::After(child<QLineEdit>(w, "txtServerName"), 7),
                 (QStringList{"txtUserName", "txtPassword", "txtName", "txtDepartment", "txtAuthString",
                              "chkSSL", "cmboLang"}));
    }

    // ---- Loading

    void serverFieldLoaded_data()
    {
        // The port shown is the one for the protocol in use. The other port is 1234 in most rows,
        // so a mix-up would show up as ":1234".
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<int>("portSSL");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tls default") << true << 9011 << 1234 << "chat.example";
        QTest::newRow("tls 443") << true << 443 << 1234 << "chat.example:443";
        // Port 0 counts as a port of its own and is shown, not taken to mean that none is set.
        QTest::newRow("tls 0") << true << 0 << 1234 << "chat.example:0";
        QTest::newRow("plain default") << false << 1234 << 8011 << "chat.example";
        QTest::newRow("plain 8080") << false << 9011 << 8080 << "chat.example:8080";
        // 9011 is left out only with TLS. Without it the port left out is 8011, so 9011 has to be
        // shown here.
        QTest::newRow("plain 9011") << false << 1234 << 9011 << "chat.example:9011";
    }
    void serverFieldLoaded()
    {
        QFETCH(bool, ssl);
        QFETCH(int, portSSL);
        QFETCH(int, port);
        auto &g = *modGlobals::Globals;
        g.ServerUseSSL = ssl;
        g.ServerPortSSL = portSSL;
        g.ServerPort = port;
        QTEST(child<QLineEdit>(Open(), "txtServerName")->text(), "shown");
    }

    void languageLoaded_data()
    {
        // The code is matched without regard to case, and a code that matches no row shows
        // English.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("row");
        QTest::newRow("de") << "de"
                            << "(de) German";
        QTest::newRow("DE") << "DE"
                            << "(de) German";
        QTest::newRow("zh: simplified") << "zh"
                                        << "(zh-CHS) Chinese (Simplified)";
        // The list does have a row labelled "(zh-CHT)", but this stored code does not select it.
        // Choosing that row saves "zh", which the next opening shows as the simplified row.
        QTest::newRow("zh-CHT: no code") << "zh-CHT"
                                         << "(en) English";
        QTest::newRow("xx") << "xx"
                            << "(en) English";
        QTest::newRow("empty") << ""
                               << "(en) English";
    }
    void languageLoaded()
    {
        QFETCH(QString, language);
        modGlobals::Globals->MyLanguage = language;
        QPointer<WindowPreferences> w = Open();
        QTEST(child<QComboBox>(w, "cmboLang")->currentText(), "row");
        QCOMPARE(child<QComboBox>(w, "cmboLang")->count(), 39);
    }

    void otherValuesLoaded()
    {
        auto &g = *modGlobals::Globals;
        g.AutoInitialStatus = 2;
        g.AutoAwayMins = 15;
        g.AutoBusyNumber = 3;
        // A port of 0 is shown as "0", not as an empty field.
        g.SMTPPort = 0;
        g.AppName = "Acme";
        QPointer<WindowPreferences> w = Open();
        QCOMPARE(child<QComboBox>(w, "cmboInitialStatus")->currentText(), QString("Be Right Back"));
        QCOMPARE(child<QComboBox>(w, "cmboMinutes")->currentText(), QString("15"));
        QCOMPARE(child<QComboBox>(w, "cmboVisitors")->currentText(), QString("3"));
        QCOMPARE(child<QLineEdit>(w, "txtSMTPPort")->text(), QString("0"));
        QCOMPARE(w->windowTitle(), QString("Acme Preferences"));
        QCOMPARE(child<QLabel>(w, "lblServerName")->text(), QString("Acme Server:"));
        w->close();
        QTRY_VERIFY(!w);

        // No row stands for status 7, so the list falls back to "On Line". Closing must not store
        // that fallback, because the user did not choose it.
        g.AutoInitialStatus = 7;
        w = Open();
        QCOMPARE(child<QComboBox>(w, "cmboInitialStatus")->currentText(), QString("On Line"));
        w->close();
        // Not touched: a stored value no row stands for is kept.
        QCOMPARE(g.AutoInitialStatus, 7);
    }

    // ---- Saving

    void unchangedWindowLeavesEverySettingAsItWas_data()
    {
        QTest::addColumn<int>("row");
        // The rows come from the table, so an entry added there is tested without a change here.
        // The index is passed on and the test calls the entry's function itself.
        for (int row = 0; row < int(std::size(kStoredOddly)); ++row)
            QTest::newRow(kStoredOddly[row].name) << row;
    }
    void unchangedWindowLeavesEverySettingAsItWas()
    {
        QFETCH(int, row);
        auto &g = *modGlobals::Globals;
        kStoredOddly[row].store(g);
        // Saved before the window opens, so that the file with the odd values in it is what the
        // file after closing is compared with.
        QVERIFY(g.SaveSettings());
        // By line, so that a failure names the setting that changed.
        auto lines = [this] { return QString::fromUtf8(SettingsFile()).split(QLatin1Char('\n')); };
        const QStringList file = lines();
        // Passwords go to the store and not to the file, so both have to be compared to cover all
        // the settings.
        const QHash<QString, QString> secrets = store->Entries();
        QPointer<WindowPreferences> w = Open();
        // Visits each page, so that a page which alters its controls when it is shown would be
        // caught too.
        for (const char *button : kButtons)
            modGlobals::ButtonName(child<QToolBar>(w, "ToolbarPrefs"), button)->trigger();
        w->close();
        QCOMPARE(lines(), file);
        QCOMPARE(store->Entries(), secrets);
        QCOMPARE(reconnects, 0);
    }

    // Only the port of the chosen protocol is written; the other keeps its stored value, 443 for
    // SSL or 8080 for plain. With "name" and SSL on, the SSL port becomes 9011 and the plain port
    // stays 8080. With SSL off, the plain port becomes 8011 and the SSL port stays 443.
    void serverFieldSaved_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("portSSL");
        QTest::addColumn<int>("port");
        QTest::newRow("name, tls") << "name" << true << "name" << 9011 << 8080;
        QTest::newRow("name, plain") << "name" << false << "name" << 443 << 8011;
        QTest::newRow("name:444 tls") << "name:444" << true << "name" << 444 << 8080;
        QTest::newRow("name:8081 plain") << "name:8081" << false << "name" << 443 << 8081;
        QTest::newRow("name:444 plain") << "name:444" << false << "name" << 443 << 444;
        QTest::newRow("name: tls") << "name:" << true << "name" << 0 << 8080;
        QTest::newRow("name:12ab") << "name:12ab" << true << "name" << 12 << 8080;
        QTest::newRow("name:444:x") << "name:444:x" << true << "name" << 444 << 8080;
        QTest::newRow(":444") << ":444" << true << "" << 444 << 8080;
        QTest::newRow("empty") << "" << true << "" << 9011 << 8080;
    }
    void serverFieldSaved()
    {
        QFETCH(QString, field);
        QFETCH(bool, ssl);
        auto &g = *modGlobals::Globals;
        g.ServerPort = 8080;
        g.ServerPortSSL = 443;
        // Starts with the opposite setting, so that the check box really changes in each row. The
        // port typed must then go to the protocol ticked at closing, not to the one the window was
        // loaded with.
        g.ServerUseSSL = !ssl;
        QPointer<WindowPreferences> w = Open();
        child<QLineEdit>(w, "txtServerName")->setText(field);
        child<QCheckBox>(w, "chkSSL")->setChecked(ssl);
        w->close();
        QTEST(g.ServerName, "name");
        QTEST(g.ServerPortSSL, "portSSL");
        QTEST(g.ServerPort, "port");
        QCOMPARE(g.ServerUseSSL, ssl);
    }

    void numbersSaved_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("savedMinutes");
        QTest::addColumn<QString>("smtpPort");
        QTest::addColumn<int>("savedPort");
        // The fraction is cut off, not rounded: 7.9 gives 7. An empty SMTP port is stored as 0 and
        // does not keep the 99 set before.
        QTest::newRow("7.9, empty port") << "7.9" << 7 << "" << 0;
        QTest::newRow("12 minutes") << "12 minutes" << 12 << "587" << 587;
        QTest::newRow("abc: kept") << "abc" << 10 << "25" << 25;
        // The two fields treat 0 differently: as minutes it is refused and the stored 10 stays, as
        // a port it is stored.
        QTest::newRow("0: kept") << "0" << 10 << "0" << 0;
    }
    void numbersSaved()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, smtpPort);
        auto &g = *modGlobals::Globals;
        g.AutoAwayMins = 10;
        g.SMTPPort = 99;
        QPointer<WindowPreferences> w = Open();
        child<QComboBox>(w, "cmboMinutes")->setEditText(minutes);
        child<QLineEdit>(w, "txtSMTPPort")->setText(smtpPort);
        w->close();
        QTEST(g.AutoAwayMins, "savedMinutes");
        QTEST(g.SMTPPort, "savedPort");
    }

    void traditionalChineseSavesZh()
    {
        QPointer<WindowPreferences> w = Open();
        child<QComboBox>(w, "cmboLang")->setCurrentText("(zh-CHT) Chinese (Traditional)");
        w->close();
        QCOMPARE(modGlobals::Globals->MyLanguage, QString("zh"));
    }

    // A reconnect is due only when the login data really differ and the client is connected.
    // Greeting and language have no part in the login, so changing them saves without a reconnect.
    void reconnectDecision_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("reconnects");
        QTest::newRow("greeting only") << "greeting" << true << 0;
        QTest::newRow("language only") << "language" << true << 0;
        QTest::newRow("password") << "password" << true << 1;
        // With the port gone from the field, 443 becomes 9011. The name is the same, but the
        // server to reach is not.
        QTest::newRow(":443 removed") << ":443 removed" << true << 1;
        // Typing ":9011" changes the text in the field but not the port it stands for, so the
        // comparison has to use the parsed values.
        QTest::newRow("explicit default port") << "explicit default" << true << 0;
        // Case does not matter when server names are compared, yet the name is still saved as
        // typed, which the test checks separately.
        QTest::newRow("name in other case") << "case" << true << 0;
        QTest::newRow("SSL unticked") << "ssl" << true << 1;
        QTest::newRow("not connected") << "password" << false << 0;
    }
    void reconnectDecision()
    {
        QFETCH(QString, change);
        QFETCH(bool, connected);
        auto &g = *modGlobals::Globals;
        g.ServerConnected = connected;
        // Has to be stored before Open, so that the field starts as "chat.example:443" and there
        // is something to remove.
        if (change == ":443 removed")
            g.ServerPortSSL = 443;
        QPointer<WindowPreferences> w = Open();
        if (change == "greeting")
            child<QPlainTextEdit>(w, "txtnewChat")->setPlainText("Hi there");
        else if (change == "language")
            child<QComboBox>(w, "cmboLang")->setCurrentIndex(3);
        else if (change == "password")
            child<QLineEdit>(w, "txtPassword")->setText("new pw");
        else if (change == ":443 removed")
            child<QLineEdit>(w, "txtServerName")->setText("chat.example");
        else if (change == "explicit default")
            child<QLineEdit>(w, "txtServerName")->setText("chat.example:9011");
        else if (change == "case")
            child<QLineEdit>(w, "txtServerName")->setText("CHAT.example");
        else if (change == "ssl")
            child<QCheckBox>(w, "chkSSL")->setChecked(false);
        w->close();
        // Compares the member that counts the calls with the data column of the same name.
        QTEST(reconnects, "reconnects");
        // The file is written in each row, also where no reconnect follows.
        QVERIFY(SettingsFile().contains("<ServerName>"));
        if (change == "case")
            QCOMPARE(g.ServerName, QString("CHAT.example"));
        if (change == ":443 removed")
            QCOMPARE(g.ServerPortSSL, 9011);
        // The field holds no port, so unticking SSL gives the plain port 8011 and does not carry
        // 9011 over.
        if (change == "ssl")
            QVERIFY(!g.ServerUseSSL && g.ServerPort == 8011);
    }

    void shutDownSavesWithoutReconnecting()
    {
        QPointer<WindowPreferences> w = Open();
        child<QLineEdit>(w, "txtPassword")->setText("new pw");
        // Changing the password alone causes a reconnect in reconnectDecision. Here the flag must
        // prevent that and still let the change be saved.
        shuttingDown = true;
        w->close();
        QCOMPARE(reconnects, 0);
        QCOMPARE(modGlobals::Globals->ServerPassword, QString("new pw"));
        QCOMPARE(store->Entries().value("ServerPassword"), QString("new pw"));
    }

    void cancelledLoginSavesNothing()
    {
        QPointer<WindowPreferences> w = Open();
        child<QLineEdit>(w, "txtPassword")->setText("new pw");
        child<QPlainTextEdit>(w, "txtnewChat")->setPlainText("Hi");
        // Set after the edits: the window has to ask at closing and then drop changes already
        // typed, in memory as well as on disk.
        loginCancelled = true;
        w->close();
        QCOMPARE(modGlobals::Globals->ServerPassword, QString("pw"));
        QVERIFY(SettingsFile().isEmpty());
        QCOMPARE(reconnects, 0);
    }

    void valueChangedWhileOpenIsKept()
    {
        QPointer<WindowPreferences> w = Open();
        // "@PASSWORDCHANGED:new" arrives while the window is open.
        modGlobals::Globals->ServerPassword = "new";
        // The password field still shows "pw", which the user did not touch. Only fields that were
        // edited are written back; saving them all would put the old password over the new one.
        w->close();
        QCOMPARE(modGlobals::Globals->ServerPassword, QString("new"));
        QCOMPARE(reconnects, 0);
    }

    void reportAccountAndPins()
    {
        auto &g = *modGlobals::Globals;
        // Entries are separated by ";" and the name from the fingerprint by "=". "junk" has no
        // "=", so it is listed by its name alone and leaves a debug note, but it is not dropped:
        // it is still there after "b" is removed.
        g.TrustedCertificates = "a=AA;b=BB;junk";
        QPointer<WindowPreferences> w = Open();
        QCOMPARE(child<QTreeWidget>(w, "listPins")->topLevelItemCount(), 3);
        QCOMPARE(child<QTreeWidget>(w, "listPins")->topLevelItem(1)->text(0), QString("b"));
        QCOMPARE(child<QTreeWidget>(w, "listPins")->topLevelItem(1)->text(1), QString("BB"));
        QCOMPARE(child<QTreeWidget>(w, "listPins")->topLevelItem(2)->text(0), QString("junk"));
        QVERIFY(DebugNotes::Recent().join('\n').contains("trusted certificate"));
        child<QTreeWidget>(w, "listPins")->setCurrentItem(child<QTreeWidget>(w, "listPins")->topLevelItem(1));
        child<QPushButton>(w, "btnRemovePin")->click();
        child<QLineEdit>(w, "txtReportFrom")->setText("client@example.org");
        child<QLineEdit>(w, "txtReportTo")->setText("support@example.org");
        child<QLineEdit>(w, "txtReportServer")->setText("mail.example.org");
        child<QLineEdit>(w, "txtReportPort")->setText("2525");
        child<QLineEdit>(w, "txtReportUser")->setText("reporter");
        child<QLineEdit>(w, "txtReportPassword")->setText("rpw");
        w->close();
        QCOMPARE(g.TrustedCertificates, QString("a=AA;junk"));
        QCOMPARE(reconnects, 0);

        // A second object loads from the same folder and store, which proves that the values were
        // written and not just kept in the first object. The password has to come from the store,
        // as the file must not contain it.
        clsGlobals back;
        back.SettingsFolder = folder->path();
        back.SetCredentialStore(store);
        back.LoadSettings();
        QCOMPARE(back.ErrorReportFrom, QString("client@example.org"));
        QCOMPARE(back.ErrorReportTo, QString("support@example.org"));
        QCOMPARE(back.ErrorReportServer, QString("mail.example.org"));
        QCOMPARE(back.ErrorReportPort, 2525);
        QCOMPARE(back.ErrorReportUser, QString("reporter"));
        QCOMPARE(back.ErrorReportPassword, QString("rpw"));
        QCOMPARE(back.TrustedCertificates, QString("a=AA;junk"));
        QCOMPARE(store->Entries().value("ErrorReportPassword"), QString("rpw"));
        QVERIFY(!SettingsFile().contains("rpw"));
    }

    // Pins of single servers (host and port) and pins of a whole host from older settings files are
    // listed side by side, and removing one leaves the others as they were.
    void pinsOfServersAndOfHosts_data()
    {
        // The row number to remove, and the entries that must be left, in their old order and
        // spelling.
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a server's pin")
            << 0 << "chat.example.org=BB;chat.example.org:9443=CC;[fe80::1]:9011=DD";
        QTest::newRow("the host's pin")
            << 1 << "chat.example.org:9011=AA;chat.example.org:9443=CC;[fe80::1]:9011=DD";
        // The address itself contains colons. The brackets set it apart from the port, and the
        // list shows name and port together as stored.
        QTest::newRow("an IPv6 server's pin")
            << 3 << "chat.example.org:9011=AA;chat.example.org=BB;chat.example.org:9443=CC";
    }
    void pinsOfServersAndOfHosts()
    {
        QFETCH(int, removed);
        QFETCH(QString, kept);
        auto &g = *modGlobals::Globals;
        // Three entries share one host. Removal that went by host name, or by the start of the
        // text, would take more than the one selected.
        g.TrustedCertificates =
            "chat.example.org:9011=AA;chat.example.org=BB;chat.example.org:9443=CC;[fe80::1]:9011=DD";
        QPointer<WindowPreferences> w = Open();
        auto *list = child<QTreeWidget>(w, "listPins");
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(0) + ' ' + list->topLevelItem(i)->text(1);
        QCOMPARE(shown, (QStringList{"chat.example.org:9011 AA", "chat.example.org BB",
                                     "chat.example.org:9443 CC", "[fe80::1]:9011 DD"}));
        list->setCurrentItem(list->topLevelItem(removed));
        child<QPushButton>(w, "btnRemovePin")->click();
        w->close();
        QCOMPARE(g.TrustedCertificates, kept);
    }

    // An entry of a megabyte that is no pin (a broken settings file) is listed cut to what a cell
    // holds, and goes back to the settings file whole, whether another entry was removed or none.
    void entryOfAMegabyteShownCutKeptWhole_data()
    {
        QTest::addColumn<bool>("removeAnother");
        QTest::newRow("another entry removed") << true;
        QTest::newRow("nothing removed") << false;
    }
    void entryOfAMegabyteShownCutKeptWhole()
    {
        QFETCH(bool, removeAnother);
        auto &g = *modGlobals::Globals;
        // 1 << 20 is 1048576 characters. The "END" after them shows whether the tail survived,
        // which a run of equal letters would not show as clearly.
        const QString huge = "chat.example.org:9011=" + QString(1 << 20, 'A') + "END";
        g.TrustedCertificates = huge + ";chat.example.org:9443=CC";
        QPointer<WindowPreferences> w = Open();
        auto *list = child<QTreeWidget>(w, "listPins");
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("chat.example.org:9011"));
        // The extra character is the ellipsis (U+2026) that marks the cut.
        QCOMPARE(list->topLevelItem(0)->text(1).size(), DisplayText::kCellCharacters + 1);
        QVERIFY(list->topLevelItem(0)->text(1).endsWith(QChar(0x2026)));
        if (removeAnother) {
            list->setCurrentItem(list->topLevelItem(1));
            child<QPushButton>(w, "btnRemovePin")->click();
        }
        child<QLineEdit>(w, "txtReportFrom")->setText("client@example.org"); // a change to save
        w->close();
        const QString kept = removeAnother ? huge : huge + ";chat.example.org:9443=CC";
        // Compared with == inside QVERIFY, so that a failure does not format two strings of a
        // megabyte for the log.
        QVERIFY(g.TrustedCertificates == kept);

        clsGlobals back;
        back.SettingsFolder = folder->path();
        back.SetCredentialStore(store);
        back.LoadSettings();
        QCOMPARE(back.ErrorReportFrom, QString("client@example.org"));
        QVERIFY(back.TrustedCertificates == kept);
    }

    void reportPortOutOfRangeKeepsTheStoredOne()
    {
        modGlobals::Globals->ErrorReportPort = 587;
        QPointer<WindowPreferences> w = Open();
        // Ports end at 65535, so 70000 is not taken over and the stored 587 stays.
        child<QLineEdit>(w, "txtReportPort")->setText("70000");
        w->close();
        QCOMPARE(modGlobals::Globals->ErrorReportPort, 587);
    }

    void unreadableFileIsReportedAtClose()
    {
        // A settings "file" that cannot be read (here a folder in its place) is never overwritten.
        QVERIFY(QDir(folder->path()).mkdir("BrelvoClient.XML"));
        auto &g = *modGlobals::Globals;
        // init loaded the settings before the folder stood in the file's place, so they are loaded
        // again to make the globals notice it.
        g.LoadSettings();
        QVERIFY(g.SettingsFileUnreadable());
        QPointer<WindowPreferences> w = Open();
        child<QPlainTextEdit>(w, "txtnewChat")->setPlainText("changed");
        w->close();
        QCOMPARE(messages, QStringList{"The settings could not be saved."});
        // The change applies in memory even though it could not be saved.
        QCOMPARE(g.Greeting, QString("changed"));
        QVERIFY(QFileInfo(folder->filePath("BrelvoClient.XML")).isDir());
    }

    // ---- Own canned responses

    // Both lists of the Responses page show rows 30 high, whatever the font would give.
    void responsesRowsAre30High()
    {
        auto own = std::make_shared<clsChatCannedResponses>();
        own->Subjects.push_back(std::make_shared<clsChatCannedSubject>());
        own->Subjects.back()->Subject = QStringLiteral("Sales");
        auto response = std::make_shared<clsChatCannedResponse>();
        response->Response = QStringLiteral("We refund every order.");
        own->Subjects.back()->Responses.push_back(response);
        // Put into the globals before Open, because the window fills its lists from there.
        modGlobals::Globals->MyCannedResponses = own;
        QPointer<WindowPreferences> w = Open();
        // Selecting a subject is what fills the second list; without it there would be no response
        // row to measure.
        child<QListWidget>(w, "listSubjects")->setCurrentRow(0);
        for (QListWidget *list :
             {child<QListWidget>(w, "listSubjects"), child<QListWidget>(w, "listResponses")}) {
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->visualItemRect(list->item(0)).height(), 30);
        }
    }

    // Each row builds a start state, selects, runs one operation, answers its prompts and gives
    // the expected model and both lists. After an add or a delete the last response is selected;
    // an edited response stays selected in its own row.
    void editor_data()
    {
        QTest::addColumn<QString>("start");       // subjects "S=r1,r2;T="
        QTest::addColumn<int>("subjectRow");      // selected before, -1 none
        QTest::addColumn<int>("responseRow");     // selected before, -1 none
        QTest::addColumn<QString>("operation");   // control name
        QTest::addColumn<QStringList>("answers"); // prompt answers, "<cancel>"
        QTest::addColumn<QStringList>("model");
        QTest::addColumn<QStringList>("subjects"); // "*" marks the selected row
        QTest::addColumn<QStringList>("responses");

        QTest::newRow("add the first subject")
            << "" << -1 << -1 << "btnAddSubject" << QStringList{"Sales"} << QStringList{"Sales="}
            << QStringList{"*Sales"} << QStringList{};
        // "SALES" counts as the existing "Sales", so nothing is added. The selection still moves
        // to the last subject, and the second list therefore shows the response of Billing.
        QTest::newRow("add a subject in other case: nothing, last selected")
            << "Sales=a;Billing=b" << 0 << -1 << "btnAddSubject" << QStringList{"SALES"}
            << QStringList{"Sales=a", "Billing=b"} << QStringList{"Sales", "*Billing"} << QStringList{"*b"};
        QTest::newRow("delete the last subject: none selected")
            << "Sales=a;Billing=b" << 1 << -1 << "btnDeleteSubject" << QStringList{} << QStringList{"Sales=a"}
            << QStringList{"Sales"} << QStringList{};
        // Row 0 is selected again after the delete and now holds Billing. In the row above, the
        // deleted subject was the last one, nothing moves up, and both selection and responses are
        // empty.
        QTest::newRow("delete a subject: the next moves in")
            << "Sales=a;Billing=b" << 0 << -1 << "btnDeleteSubject" << QStringList{}
            << QStringList{"Billing=b"} << QStringList{"*Billing"} << QStringList{"*b"};
        // The two subjects differ only in case. Finding the subject by its name would rename the
        // first; going by row changes the second and keeps its responses b and c.
        QTest::newRow("edit a subject: by position")
            << "Sales=a;SALES=b,c" << 1 << -1 << "listSubjects" << QStringList{"Quotes"}
            << QStringList{"Sales=a", "Quotes=b,c"} << QStringList{"Sales", "*Quotes"}
            << QStringList{"b", "*c"};
        QTest::newRow("add a response")
            << "Sales=a" << 0 << 0 << "btnAddResponse" << QStringList{"b"} << QStringList{"Sales=a,b"}
            << QStringList{"*Sales"} << QStringList{"a", "*b"};
        QTest::newRow("add a response in other case: nothing")
            << "Sales=a,b" << 0 << 0 << "btnAddResponse" << QStringList{"A"} << QStringList{"Sales=a,b"}
            << QStringList{"*Sales"} << QStringList{"a", "*b"};
        QTest::newRow("delete a response: the last selected")
            << "Sales=a,b,c" << 0 << 0 << "btnDeleteResponse" << QStringList{} << QStringList{"Sales=b,c"}
            << QStringList{"*Sales"} << QStringList{"b", "*c"};
        // Again two entries equal but for case: row 1 is "A", and a search by text without regard
        // to case would change "a" instead.
        QTest::newRow("edit a response: by position, same row")
            << "Sales=a,A,c" << 0 << 1 << "listResponses" << QStringList{"x"} << QStringList{"Sales=a,x,c"}
            << QStringList{"*Sales"} << QStringList{"a", "*x", "c"};
        QTest::newRow("cancelled prompt: no change")
            << "Sales=a,b" << 0 << 0 << "btnAddResponse" << QStringList{"<cancel>"}
            << QStringList{"Sales=a,b"} << QStringList{"*Sales"} << QStringList{"*a", "b"};
        // "|" and tab separate the parts of the text in which the responses are stored, so a
        // subject containing one would be split on loading. The prompt comes back after the
        // refusal and takes the second answer.
        QTest::newRow("| in a subject refused, asked again")
            << "" << -1 << -1 << "btnAddSubject" << QStringList{"a|b", "a b"} << QStringList{"a b="}
            << QStringList{"*a b"} << QStringList{};
        // After the refusal the prompt is open again, so the row needs a second answer to close
        // it.
        QTest::newRow("TAB in a response refused, asked again")
            << "Sales=a" << 0 << 0 << "btnAddResponse" << QStringList{"x\ty", "<cancel>"}
            << QStringList{"Sales=a"} << QStringList{"*Sales"} << QStringList{"*a"};
        // Clearing the selection leaves the responses of Sales on show with "a" selected. Delete
        // must still do nothing, since no subject is selected to delete from.
        QTest::newRow("no subject selected: response buttons do nothing")
            << "Sales=a" << -1 << -1 << "btnDeleteResponse" << QStringList{} << QStringList{"Sales=a"}
            << QStringList{"Sales"} << QStringList{"*a"};
    }
    void editor()
    {
        QFETCH(QString, start);
        QFETCH(int, subjectRow);
        QFETCH(int, responseRow);
        QFETCH(QString, operation);
        QFETCH(QStringList, answers);
        auto own = std::make_shared<clsChatCannedResponses>();
        for (const QString &s : start.split(';', Qt::SkipEmptyParts)) {
            own->Subjects.push_back(std::make_shared<clsChatCannedSubject>());
            own->Subjects.back()->Subject = s.section('=', 0, 0);
            // Takes all that follows the first "=" and skips empty parts, so "T=" makes a subject
            // without responses. An empty start text makes no subjects at all.
            for (const QString &r : s.section('=', 1).split(',', Qt::SkipEmptyParts)) {
                auto response = std::make_shared<clsChatCannedResponse>();
                response->Response = r;
                own->Subjects.back()->Responses.push_back(response);
            }
        }
        modGlobals::Globals->MyCannedResponses = own;
        QPointer<WindowPreferences> w = Open();
        if (subjectRow < 0) {
            child<QListWidget>(w, "listSubjects")->clearSelection();
        } else {
            // The subject comes first, because selecting it fills the response list and so would
            // undo a selection made there earlier.
            child<QListWidget>(w, "listSubjects")->setCurrentRow(subjectRow);
            if (responseRow >= 0)
                child<QListWidget>(w, "listResponses")->setCurrentRow(responseRow);
        }

        // The name of a list stands for a double click on it, which edits the selected row. The
        // page's handler is called directly, so no mouse position is needed.
        if (operation == "listSubjects")
            w->findChild<PreferencesResponsesPage *>()->listSubjects_DoubleClick();
        else if (operation == "listResponses")
            w->findChild<PreferencesResponsesPage *>()->listResponses_DoubleClick();
        else
            w->findChild<QPushButton *>(operation)->click();
        for (const QString &answer : answers) {
            Answer(answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer));
            // Lets a refused prompt come up again before the next answer looks for it.
            QApplication::processEvents();
        }
        // The prompt object may outlive its use as long as it is hidden, so either state will do.
        QVERIFY(!WindowEnterText::Existing() || !WindowEnterText::Existing()->isVisible());
        QTEST(mine(), "model");
        QTEST(rows(child<QListWidget>(w, "listSubjects")), "subjects");
        QTEST(rows(child<QListWidget>(w, "listResponses")), "responses");
        // The whole list is compared, so the refusal must give exactly one message.
        if (answers.contains("a|b"))
            QCOMPARE(messages, QStringList{"Subjects cannot contain | or tab characters."});
        if (answers.contains("x\ty"))
            QCOMPARE(messages, QStringList{"Responses cannot contain tab characters."});
        // A cancelled prompt must not leave this flag set, or later code would take it for a
        // cancel of its own.
        QVERIFY(!modGlobals::Globals->Escape);
    }

    void ownResponsesSurviveSaveAndLoad()
    {
        QPointer<WindowPreferences> w = Open();
        child<QPushButton>(w, "btnAddSubject")->click();
        Answer(QString("Greetings"));
        // Works without selecting anything, because the subject just added is selected.
        child<QPushButton>(w, "btnAddResponse")->click();
        Answer(QString("Hello & <b>welcome</b>"));
        w->close();
        clsGlobals back;
        back.SettingsFolder = folder->path();
        back.SetCredentialStore(store);
        back.LoadSettings();
        // The stored form is the subject, "|", the response and a tab. Markup characters must come
        // back from the XML file unchanged.
        QCOMPARE(back.MyCannedResponses->AsString(), QString("Greetings|Hello & <b>welcome</b>\t"));
        // Neither the element nor the value "pw" from init may be in the file.
        QVERIFY(!SettingsFile().contains("<ServerPassword>") && !SettingsFile().contains(">pw<"));
    }

    void closingWithAPromptOpenStillSaves()
    {
        QPointer<WindowPreferences> w = Open();
        child<QPlainTextEdit>(w, "txtnewChat")->setPlainText("Saved anyway");
        // The open prompt must not keep the window from closing or saving. cleanup deletes the
        // prompt if it is still there afterwards.
        child<QPushButton>(w, "btnAddSubject")->click();
        QVERIFY(WindowEnterText::Existing());
        w->close();
        QTRY_VERIFY(!w);
        QCOMPARE(modGlobals::Globals->Greeting, QString("Saved anyway"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowPreferences)
#include "test_windowpreferences.moc"
