#include <QtTest>

#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "platform/credentialstore.h"
#include "support/filesizelimit.h"
#include "support/testmain.h"

#include <sys/stat.h>

namespace {

// The read calls this thread has made, as the kernel counts them (whatever the file, whatever came
// of the call); -1 when the count cannot be read.
qint64 readCalls()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstStartDefaults();
    void goldenFile();
    void saveThenLoadKeepsEveryKey();
    void hostileValuesRoundTrip_data();
    void hostileValuesRoundTrip();
    void fileWithOnlyServerName();
    void corrections_data();
    void corrections();
    void textBeyondMacRoman();
    void unreadableFileIsKept();
    void legacyPasswordMovesToStore();
    void noCredentialStore();
    void legacyPasswordStaysUntilAStoreHoldsIt();
    void writeOnlyStartedKeepsTheElement();
    void oldFileOfAnotherLayout();
    void failedWriteKeepsTheOldFile();
    void utf16FileIsRead_data();
    void utf16FileIsRead();
    void fileWithoutAKnownKeyIsKept_data();
    void fileWithoutAKnownKeyIsKept();
    void unknownKeysStayInPlace();
    void copyBeforeTheFirstOverwrite_data();
    void copyBeforeTheFirstOverwrite();
    void unconfirmedStoreWriteIsNotKept();
    void backupLetsGoOfLegacyPasswords();
    void copyIsWrittenWithoutPasswords();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<MemoryCredentialStore> store;
    std::unique_ptr<clsGlobals> fresh();
    QString filePath() const { return dir->filePath(QStringLiteral("BrelvoClient.XML")); }
    void writeFile(const QByteArray &bytes);
    QByteArray readFile() const;
    QByteArray readBackup() const;
};

QByteArray TestSettingsFile::readBackup() const
{
    QFile f(dir->filePath(QStringLiteral("BrelvoClient.XML.bak")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<clsGlobals> TestSettingsFile::fresh()
{
    auto g = std::make_unique<clsGlobals>();
    g->SettingsFolder = dir->path();
    g->SetCredentialStore(store);
    return g;
}

void TestSettingsFile::writeFile(const QByteArray &bytes)
{
    QFile f(filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestSettingsFile::readFile() const
{
    QFile f(filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSettingsFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    store = std::make_shared<MemoryCredentialStore>();
}

// Every setting the file keeps, as "Key=value" lines, so that two objects compare in one step.
static QStringList snapshot(const clsGlobals &g)
{
    const auto b = [](bool v) { return clsGlobals::BoolToString(v); };
    const auto n = [](int v) { return QString::number(v); };
    return {
        "WindowTop=" + n(g.WindowTop),
        "WindowLeft=" + n(g.WindowLeft),
        "WindowHeight=" + n(g.WindowHeight),
        "WindowWidth=" + n(g.WindowWidth),
        "WindowWidthCf=" + n(g.WindowWidthCf),
        "VisitDetailVisible=" + b(g.VisitDetailVisible),
        "VisitDetailWidth=" + n(g.VisitDetailWidth),
        "ServerName=" + g.ServerName,
        "ServerPort=" + n(g.ServerPort),
        "ServerPortSSL=" + n(g.ServerPortSSL),
        "ServerAuthString=" + g.ServerAuthString,
        "ServerUserName=" + g.ServerUserName,
        "ServerPassword=" + g.ServerPassword,
        "ServerUseSSL=" + b(g.ServerUseSSL),
        "MyName=" + g.MyName,
        "MyDepartment=" + g.MyDepartment,
        "MyLanguage=" + g.MyLanguage,
        "CurrentGroupBy=" + n(g.CurrentGroupBy),
        "DebugMode=" + b(g.DebugMode),
        "Greeting=" + g.Greeting,
        "TransferText=" + g.TransferText,
        "AlwaysAskForPassword=" + b(g.AlwaysAskForPassword),
        "AutoBusy=" + b(g.AutoBusy),
        "AutoBusyNumber=" + n(g.AutoBusyNumber),
        "AutoAway=" + b(g.AutoAway),
        "AutoAwayMins=" + n(g.AutoAwayMins),
        "AutoLogin=" + b(g.AutoLogin),
        "AutoInitialStatus=" + n(g.AutoInitialStatus),
        "NotificationNew=" + b(g.NotificationNew),
        "NotificationChat=" + b(g.NotificationChat),
        "NotificationChat30=" + b(g.NotificationChat30),
        "LinksSent=" + g.LinksSent,
        "MyCannedResponses=" +
            (g.MyCannedResponses ? g.MyCannedResponses->AsString() : QStringLiteral("(none)")),
        "SMTPServer=" + g.SMTPServer,
        "SMTPPort=" + n(g.SMTPPort),
        "SMTPUser=" + g.SMTPUser,
        "SMTPPassword=" + g.SMTPPassword,
        "FocusOnChats=" + b(g.FocusOnChats),
        "LastUpdatesChecked=" + g.LastUpdatesChecked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        "ErrorReportFrom=" + g.ErrorReportFrom,
        "ErrorReportTo=" + g.ErrorReportTo,
        "ErrorReportServer=" + g.ErrorReportServer,
        "ErrorReportPort=" + n(g.ErrorReportPort),
        "ErrorReportUser=" + g.ErrorReportUser,
        "ErrorReportPassword=" + g.ErrorReportPassword,
        "TrustedCertificates=" + g.TrustedCertificates,
        "WebServiceNamespaceHost=" + g.WebServiceNamespaceHost,
        "TranslationHost=" + g.TranslationHost,
        "TranslationNamespaceHost=" + g.TranslationNamespaceHost,
    };
}

void TestSettingsFile::firstStartDefaults()
{
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(!g->SettingsFileUnreadable());
    const QStringList s = snapshot(*g);
    const QStringList expected = {"WindowTop=200",
                                  "WindowLeft=200",
                                  "WindowHeight=620",
                                  "WindowWidth=1180",
                                  "WindowWidthCf=800",
                                  "VisitDetailVisible=False",
                                  "VisitDetailWidth=800",
                                  "ServerName=",
                                  "ServerPort=8011",
                                  "ServerPortSSL=9011",
                                  "ServerAuthString=QAMRULEXT",
                                  "ServerUserName=",
                                  "ServerPassword=",
                                  "ServerUseSSL=True",
                                  "MyName=",
                                  "MyDepartment=",
                                  "MyLanguage=en",
                                  "CurrentGroupBy=3",
                                  "DebugMode=False",
                                  "Greeting=Hello %NAME%. My name is %MYNAME% how can I help you?",
                                  "TransferText=Please pick up the chat session for visitor %VISITORNAME%",
                                  "AlwaysAskForPassword=False",
                                  "AutoBusy=True",
                                  "AutoBusyNumber=3",
                                  "AutoAway=True",
                                  "AutoAwayMins=10",
                                  "AutoLogin=False",
                                  "AutoInitialStatus=0",
                                  "NotificationNew=False",
                                  "NotificationChat=True",
                                  "NotificationChat30=True",
                                  "LinksSent=",
                                  "MyCannedResponses=",
                                  "SMTPServer=",
                                  "SMTPPort=25",
                                  "SMTPUser=",
                                  "SMTPPassword=",
                                  "FocusOnChats=False",
                                  "LastUpdatesChecked=2015-01-01 12:00:00",
                                  "ErrorReportFrom=",
                                  "ErrorReportTo=",
                                  "ErrorReportServer=",
                                  "ErrorReportPort=25",
                                  "ErrorReportUser=",
                                  "ErrorReportPassword=",
                                  "TrustedCertificates=",
                                  "WebServiceNamespaceHost=",
                                  "TranslationHost=",
                                  "TranslationNamespaceHost="};
    QCOMPARE(s, expected);
    QVERIFY(g->CanChat && !g->CanViewReports && !g->CanSeeTickets);
}

void TestSettingsFile::goldenFile()
{
    auto g = fresh();
    g->LoadSettings();
    g->ServerName = QStringLiteral("chat.example.org");
    g->ServerUserName = QStringLiteral("jose");
    g->ServerPassword = QStringLiteral("s3cret");
    g->SMTPPassword = QStringLiteral("mailpw");
    g->MyName = QStringLiteral("José");
    g->MyDepartment = QStringLiteral("Sales & Support");
    g->MyCannedResponses->Update(QStringLiteral("Sales|Hello\tSales|Bye\t"));
    QVERIFY(g->SaveSettings());

    QFile golden(qEnvironmentVariable("BRELVO_TEST_DATA") + QStringLiteral("/settings-golden.xml"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QByteArray bytes = readFile();
    QCOMPARE(bytes, golden.readAll());
    // The properties that matter to older readers, spelled out.
    QVERIFY(bytes.startsWith("<BrelvoClientSettings/>\r\n"));
    QVERIFY(bytes.endsWith("\r\n</BrelvoClientSettings>\r\n"));
    QVERIFY(bytes.contains("Jos\x8E<"));
    QVERIFY(!bytes.contains("s3cret") && !bytes.contains("mailpw"));
    QVERIFY(!bytes.contains("<ServerPassword>") && !bytes.contains("<SMTPPassword>"));
    QCOMPARE(store->Entries().value(QStringLiteral("ServerPassword")), QStringLiteral("s3cret"));
    QCOMPARE(store->Entries().value(QStringLiteral("SMTPPassword")), QStringLiteral("mailpw"));
}

void TestSettingsFile::saveThenLoadKeepsEveryKey()
{
    auto g = fresh();
    g->LoadSettings();
    g->WindowTop = 31;
    g->WindowLeft = 1;
    g->WindowHeight = 700;
    g->WindowWidth = 1300;
    g->WindowWidthCf = 640;
    g->VisitDetailVisible = true;
    g->VisitDetailWidth = 200;
    g->ServerName = QStringLiteral("10.0.0.7");
    g->ServerPort = 18011;
    g->ServerPortSSL = 19011;
    g->ServerAuthString = QStringLiteral("OTHER");
    g->ServerUserName = QStringLiteral("ann");
    g->ServerPassword = QStringLiteral("pw1");
    g->ServerUseSSL = false;
    g->MyName = QStringLiteral("Ann");
    g->MyDepartment = QStringLiteral("Billing");
    g->MyLanguage = QStringLiteral("fr");
    g->DebugMode = true;
    g->Greeting = QStringLiteral("Bonjour %NAME%,\nje suis %MYNAME%.");
    g->TransferText = QStringLiteral("Take it");
    g->AlwaysAskForPassword = true;
    g->AutoBusy = false;
    g->AutoBusyNumber = 5;
    g->AutoAway = false;
    g->AutoAwayMins = 25;
    g->AutoLogin = true;
    g->AutoInitialStatus = 2;
    g->NotificationNew = true;
    g->NotificationChat = false;
    g->NotificationChat30 = false;
    g->LinksSent = QStringLiteral("http://a.example/x?y=1&z=2");
    g->MyCannedResponses->Update(QStringLiteral("Zeta|one\tAlpha|two|three\t"));
    g->SMTPServer = QStringLiteral("smtp.example.org");
    g->SMTPPort = 587;
    g->SMTPUser = QStringLiteral("mailer");
    g->SMTPPassword = QStringLiteral("pw2");
    g->FocusOnChats = true;
    g->LastUpdatesChecked = QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58));
    g->ErrorReportFrom = QStringLiteral("client@example.org");
    g->ErrorReportTo = QStringLiteral("support@example.org");
    g->ErrorReportServer = QStringLiteral("mail.example.org");
    g->ErrorReportPort = 2525;
    g->ErrorReportUser = QStringLiteral("reporter");
    g->ErrorReportPassword = QStringLiteral("pw3");
    g->TrustedCertificates = QStringLiteral("chat.example.org:9011=AB:CD");
    g->WebServiceNamespaceHost = QStringLiteral("kb.example.org");
    g->TranslationHost = QStringLiteral("translate.example.org:8443");
    g->TranslationNamespaceHost = QStringLiteral("ns.example.org");
    QVERIFY(g->SaveSettings());

    auto back = fresh();
    back->LoadSettings();
    QStringList expected = snapshot(*g);
    expected.replaceInStrings(QStringLiteral("CurrentGroupBy=0"), QStringLiteral("CurrentGroupBy=3"));
    QCOMPARE(snapshot(*back), expected);
    QVERIFY(readFile().contains("<Greeting>Bonjour %NAME%,\nje suis %MYNAME%.</Greeting>\r\n"));
    QVERIFY(readFile().contains("<MyDeptartment>Billing</MyDeptartment>"));
}

void TestSettingsFile::hostileValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("own closing tag") << "Hi</Greeting>there";
    QTest::newRow("another key's element") << "<SMTPServer>x</SMTPServer>";
    QTest::newRow("legacy password element") << "<ServerPassword>stolen</ServerPassword>";
    QTest::newRow("entities stay literal") << "a &amp; b &lt; c & d";
}

void TestSettingsFile::hostileValuesRoundTrip()
{
    QFETCH(QString, value);
    auto g = fresh();
    g->LoadSettings();
    g->Greeting = value;
    g->LinksSent = value;
    g->MyName = value;
    g->MyCannedResponses->Update(QStringLiteral("S|") + value + QLatin1Char('\t'));
    g->SMTPServer = QStringLiteral("real.example.org");
    QVERIFY(g->SaveSettings());

    auto back = fresh();
    back->LoadSettings();
    QCOMPARE(back->Greeting, value);
    QCOMPARE(back->LinksSent, value);
    QCOMPARE(back->MyName, value);
    QCOMPARE(back->MyCannedResponses->AsString(), QStringLiteral("S|") + value + QLatin1Char('\t'));
    QCOMPARE(back->SMTPServer, QStringLiteral("real.example.org"));
    QCOMPARE(back->ServerPassword, QString());
}

void TestSettingsFile::fileWithOnlyServerName()
{
    writeFile("<BrelvoClientSettings/>\r\n<ServerName>only.example.org</ServerName>\r\n</"
              "BrelvoClientSettings>\r\n");
    auto g = fresh();
    g->LoadSettings();
    QCOMPARE(g->ServerName, QStringLiteral("only.example.org"));
    QVERIFY(g->ServerUseSSL);
    QVERIFY(g->NotificationChat && g->AutoAway && g->AutoBusy);
    QCOMPARE(g->AutoAwayMins, 10);
    QCOMPARE(g->SMTPPort, 25);
    QCOMPARE(g->Greeting, QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?"));
}

void TestSettingsFile::corrections_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("group by always 3")
        << QByteArray("<CurrentGroupBy>7</CurrentGroupBy>") << "CurrentGroupBy" << 3;
    QTest::newRow("detail width 150")
        << QByteArray("<VisitDetailWidth>150</VisitDetailWidth>") << "VisitDetailWidth" << 800;
    QTest::newRow("detail width 200 stays")
        << QByteArray("<VisitDetailWidth>200</VisitDetailWidth>") << "VisitDetailWidth" << 200;
    QTest::newRow("top 0") << QByteArray("<WindowTop>0</WindowTop>") << "WindowTop" << 200;
    QTest::newRow("top negative") << QByteArray("<WindowTop>-40</WindowTop>") << "WindowTop" << 200;
    QTest::newRow("left 1 stays") << QByteArray("<WindowLeft>1</WindowLeft>") << "WindowLeft" << 1;
    QTest::newRow("port 0") << QByteArray("<ServerPort>0</ServerPort>") << "ServerPort" << 8011;
    QTest::newRow("tls port junk") << QByteArray("<ServerPortSSL>abc</ServerPortSSL>") << "ServerPortSSL"
                                   << 9011;
    QTest::newRow("fraction truncated")
        << QByteArray("<AutoAwayMins>12.9</AutoAwayMins>") << "AutoAwayMins" << 12;
    QTest::newRow("huge number clamped")
        << QByteArray("<WindowWidth>99999999999999</WindowWidth>") << "WindowWidth" << INT_MAX;
}

void TestSettingsFile::corrections()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, key);
    QFETCH(int, expected);
    writeFile("<BrelvoClientSettings/>\r\n" + element + "\r\n</BrelvoClientSettings>\r\n");
    auto g = fresh();
    g->LoadSettings();
    const QString line =
        snapshot(*g).filter(QRegularExpression(QLatin1Char('^') + key + QLatin1Char('='))).value(0);
    QCOMPARE(line, key + QLatin1Char('=') + QString::number(expected));
}

void TestSettingsFile::textBeyondMacRoman()
{
    const QString greeting = QStringLiteral("Γειά σας %NAME% \U0001F600");
    auto g = fresh();
    g->LoadSettings();
    g->Greeting = greeting;
    g->MyName = QStringLiteral("José");
    QVERIFY(g->SaveSettings());
    QVERIFY(readFile().startsWith("\xEF\xBB\xBF<BrelvoClientSettings/>\r\n"));

    auto back = fresh();
    back->LoadSettings();
    QCOMPARE(back->Greeting, greeting);
    QCOMPARE(back->MyName, QStringLiteral("José"));
}

void TestSettingsFile::unreadableFileIsKept()
{
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("BrelvoClient.XML")));
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(g->SettingsFileUnreadable());
    QCOMPARE(snapshot(*g), snapshot(*[&] {
                 auto d = std::make_unique<clsGlobals>();
                 d->SettingsFolder = QDir(dir->path()).filePath(QStringLiteral("absent"));
                 d->LoadSettings();
                 return d;
             }()));
    g->ServerName = QStringLiteral("changed");
    QVERIFY(!g->SaveSettings());
    QVERIFY(QFileInfo(filePath()).isDir());

    // A file that cannot be opened for reading is kept the same way (not testable with rights that
    // read any file, as under root).
    QVERIFY(QDir(dir->path()).rmdir(QStringLiteral("BrelvoClient.XML")));
    writeFile("<BrelvoClientSettings/>\r\n<ServerName>mine</ServerName>\r\n</BrelvoClientSettings>\r\n");
    QFile::setPermissions(filePath(), QFileDevice::Permissions());
    QFile probe(filePath());
    if (!probe.open(QIODevice::ReadOnly)) {
        auto h = fresh();
        h->LoadSettings();
        QVERIFY(h->SettingsFileUnreadable());
        QVERIFY(!h->SaveSettings());
    }
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(readFile().contains("<ServerName>mine</ServerName>"));
}

void TestSettingsFile::legacyPasswordMovesToStore()
{
    writeFile("<BrelvoClientSettings/>\r\n<ServerUserName>ann</ServerUserName>\r\n<ServerPassword>old&pw</"
              "ServerPassword>"
              "\r\n<ServerUseSSL>True</ServerUseSSL>\r\n<SMTPUser>m</SMTPUser>\r\n<SMTPPassword>smtp</"
              "SMTPPassword>\r\n"
              "</BrelvoClientSettings>\r\n");
    auto g = fresh();
    g->LoadSettings();
    QCOMPARE(g->ServerPassword, QStringLiteral("old&pw"));
    QCOMPARE(g->SMTPPassword, QStringLiteral("smtp"));
    QVERIFY(g->SaveSettings());
    QVERIFY(!readFile().contains("<ServerPassword>") && !readFile().contains("<SMTPPassword>"));
    QCOMPARE(store->Entries().value(QStringLiteral("ServerPassword")), QStringLiteral("old&pw"));
    QCOMPARE(store->Entries().value(QStringLiteral("SMTPPassword")), QStringLiteral("smtp"));

    // The store wins over an element of an older file.
    writeFile(
        "<BrelvoClientSettings/>\r\n<ServerPassword>stale</ServerPassword>\r\n</BrelvoClientSettings>\r\n");
    auto h = fresh();
    h->LoadSettings();
    QCOMPARE(h->ServerPassword, QStringLiteral("old&pw"));

    // Clearing a password removes its entry.
    h->SMTPPassword.clear();
    QVERIFY(h->SaveSettings());
    QVERIFY(!store->Entries().contains(QStringLiteral("SMTPPassword")));
}

void TestSettingsFile::noCredentialStore()
{
    store->SetAvailable(false);
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(g->PasswordStoreMissing());
    g->ServerPassword = QStringLiteral("memoryonly");
    QVERIFY(g->SaveSettings());
    QVERIFY(!readFile().contains("memoryonly"));
    QCOMPARE(g->ServerPassword, QStringLiteral("memoryonly"));

    auto none = std::make_unique<clsGlobals>();
    none->SettingsFolder = dir->path();
    none->LoadSettings();
    none->ServerPassword = QStringLiteral("x");
    QVERIFY(none->SaveSettings());
    QVERIFY(none->PasswordStoreMissing());
}

// A desktop without a password store: the password of an older file must survive every run until
// a store takes it, or the saved login is lost at the second start.
void TestSettingsFile::legacyPasswordStaysUntilAStoreHoldsIt()
{
    writeFile("<BrelvoClientSettings/>\r\n<ServerUserName>ann</ServerUserName>\r\n<ServerPassword>old&pw</"
              "ServerPassword>\r\n<SMTPUser>m</SMTPUser>\r\n<SMTPPassword>smtp</SMTPPassword>\r\n"
              "</BrelvoClientSettings>\r\n");
    store->SetAvailable(false);
    int notices = 0;
    const auto run = [&] {
        auto g = fresh();
        g->SetPasswordNotKeptNotice([&] { ++notices; });
        g->LoadSettings();
        return g;
    };

    // First run: the element is read and written back where it stood.
    auto first = run();
    QCOMPARE(first->ServerPassword, QStringLiteral("old&pw"));
    QVERIFY(first->SaveSettings());
    QVERIFY(readFile().contains("<ServerUserName>ann</ServerUserName>\r\n<ServerPassword>old&amp;pw</"
                                "ServerPassword>\r\n<ServerUseSSL>"));
    QVERIFY(
        readFile().contains("<SMTPUser>m</SMTPUser>\r\n<SMTPPassword>smtp</SMTPPassword>\r\n<FocusOnChats>"));

    // Second run: the login is still there. A changed password replaces the kept one; a cleared
    // one takes its element away.
    auto second = run();
    QCOMPARE(second->ServerPassword, QStringLiteral("old&pw"));
    second->ServerPassword = QStringLiteral("new<pw>");
    second->SMTPPassword.clear();
    QVERIFY(second->SaveSettings());
    QVERIFY(readFile().contains("<ServerPassword>new&lt;pw&gt;</ServerPassword>"));
    QVERIFY(!readFile().contains("<SMTPPassword>"));
    QCOMPARE(notices, 0);

    // A store appears: it takes the password, and the file lets it go.
    store->SetAvailable(true);
    auto third = run();
    QCOMPARE(third->ServerPassword, QStringLiteral("new<pw>"));
    QVERIFY(third->SaveSettings());
    QCOMPARE(store->Entries().value(QStringLiteral("ServerPassword")), QStringLiteral("new<pw>"));
    QVERIFY(!readFile().contains("<ServerPassword>"));
    QCOMPARE(run()->ServerPassword, QStringLiteral("new<pw>"));

    // Without a store and without an older element, a typed password is kept for the run only:
    // never written to the file, and every such save says so.
    store = std::make_shared<MemoryCredentialStore>();
    store->SetAvailable(false);
    auto typed = run();
    QVERIFY(typed->ServerPassword.isEmpty());
    QCOMPARE(notices, 0);
    typed->ServerPassword = QStringLiteral("typed");
    QVERIFY(typed->SaveSettings());
    QVERIFY(!readFile().contains("typed") && !readFile().contains("<ServerPassword>"));
    QCOMPARE(notices, 1);
    QVERIFY(typed->SaveSettings());
    QCOMPARE(notices, 2);
}

// A store that has only started a write has confirmed nothing: the element stays until a later run
// reads the password back from the store.
void TestSettingsFile::writeOnlyStartedKeepsTheElement()
{
    class StartedWrites : public MemoryCredentialStore
    {
    public:
        bool Holds(const QString &, const QString &) override { return false; }
    };
    auto started = std::make_shared<StartedWrites>();
    store = started;
    writeFile(
        "<BrelvoClientSettings/>\r\n<ServerPassword>pw</ServerPassword>\r\n</BrelvoClientSettings>\r\n");
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(g->SaveSettings());
    QCOMPARE(started->Entries().value(QStringLiteral("ServerPassword")), QStringLiteral("pw"));
    QVERIFY(readFile().contains("<ServerPassword>pw</ServerPassword>"));
    // The next run finds it in the store: the element goes.
    auto h = fresh();
    h->LoadSettings();
    QVERIFY(h->SaveSettings());
    QVERIFY(!readFile().contains("<ServerPassword>"));
}

void TestSettingsFile::oldFileOfAnotherLayout()
{
    // Written by hand: text around elements, other order, unknown and repeated keys, lower-case tags.
    writeFile("garbage<BrelvoClientSettings/>\r\n<Unknown>1</Unknown><servername>first</servername>"
              "<ServerName>second</ServerName>\r\n<Greeting>Caf\x8E & more</Greeting>\r\n"
              "<MyDeptartment>Old</MyDeptartment><LastUpdatesChecked>not a date</LastUpdatesChecked>");
    auto g = fresh();
    g->LoadSettings();
    QCOMPARE(g->ServerName, QStringLiteral("first"));
    QCOMPARE(g->Greeting, QStringLiteral("Café & more"));
    QCOMPARE(g->MyDepartment, QStringLiteral("Old"));
    QCOMPARE(g->LastUpdatesChecked, QDateTime(QDate(2015, 1, 1), QTime(12, 0)));
}

// A full disk while saving: the old file stays whole (a buffered save file used to commit an empty
// one), SaveSettings says it failed, and the operator hears of it once per run.
void TestSettingsFile::failedWriteKeepsTheOldFile()
{
    auto g = fresh();
    g->LoadSettings();
    g->ServerName = QStringLiteral("kept.example.org");
    g->Greeting = QString(3000, QLatin1Char('g'));
    QVERIFY(g->SaveSettings());
    const QByteArray old = readFile();
    QVERIFY(old.size() > 3000);

    QStringList notices;
    g->SetSettingsNotSavedNotice([&](const QString &text) { notices << text; });
    g->ServerName = QStringLiteral("lost.example.org");
    {
        FileSizeLimit full(1024);
        QVERIFY(full.Active());
        QVERIFY(!g->SaveSettings());
        QVERIFY(!g->SaveSettings());
    }
    QCOMPARE(readFile(), old);
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().startsWith(QStringLiteral("The settings could not be saved: ")) &&
                 notices.first().size() > 34,
             qPrintable(notices.first()));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("BrelvoClient.XML")});

    // Room again: the next save goes through, without another word.
    QVERIFY(g->SaveSettings());
    QVERIFY(readFile().contains("<ServerName>lost.example.org</ServerName>"));
    QCOMPARE(notices.size(), 1);
}

void TestSettingsFile::utf16FileIsRead_data()
{
    QTest::addColumn<bool>("littleEndian");
    QTest::newRow("little-endian") << true;
    QTest::newRow("big-endian") << false;
}

// An editor re-saved the file as UTF-16: it is read, and the first save keeps a copy of it.
void TestSettingsFile::utf16FileIsRead()
{
    QFETCH(bool, littleEndian);
    const QString text =
        QStringLiteral("<BrelvoClientSettings/>\r\n<ServerName>ch\u00e2t.example</ServerName>\r\n"
                       "<AutoAwayMins>25</AutoAwayMins>\r\n</BrelvoClientSettings>\r\n");
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    writeFile(bytes);
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(!g->SettingsFileUnreadable());
    QCOMPARE(g->ServerName, QStringLiteral("ch\u00e2t.example"));
    QCOMPARE(g->AutoAwayMins, 25);
    QVERIFY(g->SaveSettings());
    QCOMPARE(readBackup(), bytes);
    QVERIFY(readFile().contains("<ServerName>ch\x89t.example</ServerName>"));
}

void TestSettingsFile::fileWithoutAKnownKeyIsKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-32") << QByteArray("\xFF\xFE\x00\x00<\x00\x00\x00S\x00\x00\x00", 12);
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\x8F\xFF garbage", 13);
    QTest::newRow("another program's file")
        << QByteArray("<?xml version=\"1.0\"?><config><server>x</server></config>");
    QTest::newRow("only the section tags")
        << QByteArray("<BrelvoClientSettings/>\r\n</BrelvoClientSettings>\r\n");
}

// A file with content but no key this client reads would be replaced by the defaults: it is left
// as it is, as an unreadable one is.
void TestSettingsFile::fileWithoutAKnownKeyIsKept()
{
    QFETCH(QByteArray, bytes);
    writeFile(bytes);
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(g->SettingsFileUnreadable());
    QVERIFY(g->ServerUseSSL);
    QCOMPARE(g->AutoAwayMins, 10);
    g->ServerName = QStringLiteral("changed");
    QVERIFY(!g->SaveSettings());
    QCOMPARE(readFile(), bytes);

    // Blank lines are no content: such a file is simply written.
    writeFile("\r\n \r\n");
    auto h = fresh();
    h->LoadSettings();
    QVERIFY(!h->SettingsFileUnreadable());
    QVERIFY(h->SaveSettings());
}

// Keys of a later version (or added by hand) survive a save, where they stood, exactly once.
void TestSettingsFile::unknownKeysStayInPlace()
{
    writeFile("<BrelvoClientSettings/>\r\n<Zeroth>z</Zeroth>\r\n<ServerName>a</ServerName>\r\n"
              "<FutureKey>x <y/> &amp;\r\nline 2</FutureKey>\r\n<Greeting>g <Fake>1</Fake></Greeting>\r\n"
              "<Another></Another>\r\n<ServerPassword>pw</ServerPassword><Late>1</Late>\r\n"
              "</BrelvoClientSettings>\r\n");
    for (int run = 0; run < 2; ++run) {
        auto g = fresh();
        g->LoadSettings();
        QCOMPARE(g->ServerName, QStringLiteral("a"));
        QVERIFY(g->SaveSettings());
        const QByteArray file = readFile();
        QVERIFY2(file.startsWith("<BrelvoClientSettings/>\r\n<Zeroth>z</Zeroth>\r\n<WindowTop>"),
                 file.constData());
        QVERIFY(
            file.contains("<ServerName>a</ServerName>\r\n<FutureKey>x <y/> &amp;\r\nline 2</FutureKey>\r\n"
                          "<ServerPort>"));
        QVERIFY(file.contains("<Greeting>g &lt;Fake&gt;1&lt;/Fake&gt;</Greeting>\r\n<Another></Another>\r\n"
                              "<TransferText>"));
        // The element came after the password, which stood after the user name.
        QVERIFY(file.contains("<ServerUserName></ServerUserName>\r\n<Late>1</Late>\r\n<ServerUseSSL>"));
        QCOMPARE(file.count("<FutureKey>"), 1);
        QVERIFY(!file.contains("<Fake>") && !file.contains("<ServerPassword>"));
    }
}

void TestSettingsFile::copyBeforeTheFirstOverwrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("copied");
    const QByteArray body = "<BrelvoClientSettings/>\r\n<ServerName>s</ServerName>\r\n";
    QTest::newRow("an older version's file") << body + "</BrelvoClientSettings>\r\n" << true;
    QTest::newRow("a later version's file")
        << body + "<WrittenBy>BrelvoClient 9.0.0.0</WrittenBy>\r\n</BrelvoClientSettings>\r\n"
        << true;
    QTest::newRow("no file") << QByteArray() << false;
}

void TestSettingsFile::copyBeforeTheFirstOverwrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, copied);
    if (!bytes.isEmpty())
        writeFile(bytes);
    auto g = fresh();
    g->LoadSettings();
    QVERIFY(g->SaveSettings());
    QCOMPARE(readBackup(), copied ? bytes : QByteArray());
    QVERIFY(readFile().contains("<WrittenBy>BrelvoClient 1.0.0.0</WrittenBy>"));

    // Once this version has written it, neither this run nor the next copies it again.
    QFile::remove(dir->filePath(QStringLiteral("BrelvoClient.XML.bak")));
    QVERIFY(g->SaveSettings());
    auto h = fresh();
    h->LoadSettings();
    QVERIFY(h->SaveSettings());
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("BrelvoClient.XML.bak"))));

    // A copy that cannot be made stops the save: the older file is kept.
    if (copied) {
        writeFile(bytes);
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("BrelvoClient.XML.bak")));
        auto k = fresh();
        k->LoadSettings();
        QVERIFY(!k->SaveSettings());
        QCOMPARE(readFile(), bytes);
    }
}

// A store that takes a write but never confirms it: the typed password is not in the file (there
// is a store), the operator is told it lasts for this run, and it stays usable for the run.
void TestSettingsFile::unconfirmedStoreWriteIsNotKept()
{
    class NeverConfirms : public MemoryCredentialStore
    {
    public:
        bool Holds(const QString &, const QString &) override { return false; }
    };
    store = std::make_shared<NeverConfirms>();
    int notices = 0;
    auto g = fresh();
    g->SetPasswordNotKeptNotice([&] { ++notices; });
    g->LoadSettings();
    g->ServerPassword = QStringLiteral("typed-secret");
    QVERIFY(g->SaveSettings());
    QVERIFY(!readFile().contains("typed-secret"));
    QCOMPARE(notices, 1);
    QVERIFY(g->PasswordStoreMissing());
    QCOMPARE(g->ServerPassword, QStringLiteral("typed-secret"));
}

// An older version's file with its passwords in clear text: the copy made before the first
// overwrite must not keep a password once the store holds it and the file has let it go.
void TestSettingsFile::backupLetsGoOfLegacyPasswords()
{
    QFile legacy(qEnvironmentVariable("BRELVO_TEST_DATA") + QStringLiteral("/settings-legacy.xml"));
    QVERIFY(legacy.open(QIODevice::ReadOnly));
    const QByteArray older = legacy.readAll();
    QVERIFY(older.contains("<ServerPassword>s3cret!</ServerPassword>\r\n"));
    QVERIFY(older.contains("<SMTPPassword>mailpw</SMTPPassword>\r\n"));
    QByteArray withoutPasswords = older;
    withoutPasswords.replace("<ServerPassword>s3cret!</ServerPassword>\r\n", "");
    withoutPasswords.replace("<SMTPPassword>mailpw</SMTPPassword>\r\n", "");
    const auto clear = [](const QByteArray &bytes) {
        return bytes.contains("s3cret!") || bytes.contains("mailpw") || bytes.contains("<ServerPassword>") ||
               bytes.contains("<SMTPPassword>");
    };

    // A store that takes the passwords at the first save: the copy never holds them.
    writeFile(older);
    auto g = fresh();
    g->LoadSettings();
    QCOMPARE(g->ServerPassword, QStringLiteral("s3cret!"));
    QVERIFY(g->SaveSettings());
    QCOMPARE(store->Entries().value(QStringLiteral("ServerPassword")), QStringLiteral("s3cret!"));
    QVERIFY(!clear(readFile()));
    QCOMPARE(readBackup(), withoutPasswords);

    // No store at first: file and copy keep the passwords (the next start needs them), until a
    // store takes them; then both let them go, and everything else of the copy stays as it was.
    QFile::remove(dir->filePath(QStringLiteral("BrelvoClient.XML.bak")));
    writeFile(older);
    store = std::make_shared<MemoryCredentialStore>();
    store->SetAvailable(false);
    auto without = fresh();
    without->LoadSettings();
    QVERIFY(without->SaveSettings());
    QCOMPARE(readBackup(), older);
    QVERIFY(readFile().contains("<ServerPassword>s3cret!</ServerPassword>"));
    store->SetAvailable(true);
    auto with = fresh();
    with->LoadSettings();
    QCOMPARE(with->ServerPassword, QStringLiteral("s3cret!"));
    QVERIFY(with->SaveSettings());
    QVERIFY(!clear(readFile()));
    QCOMPARE(readBackup(), withoutPasswords);

    // A copy an earlier run could not clean (the disk was full) is cleaned by the next run's save.
    {
        QFile bak(dir->filePath(QStringLiteral("BrelvoClient.XML.bak")));
        QVERIFY(bak.open(QIODevice::WriteOnly));
        bak.write(older);
    }
    auto later = fresh();
    later->LoadSettings();
    QCOMPARE(later->ServerPassword, QStringLiteral("s3cret!"));
    QVERIFY(later->SaveSettings());
    QCOMPARE(readBackup(), withoutPasswords);
}

// The copy of an older file is written without the passwords the store has taken, not cleaned after
// the file is replaced: a save that stops in between (here the disk fills up before the file is
// written; a crash would do the same) must not leave them in clear text in the copy.
void TestSettingsFile::copyIsWrittenWithoutPasswords()
{
    QFile legacy(qEnvironmentVariable("BRELVO_TEST_DATA") + QStringLiteral("/settings-legacy.xml"));
    QVERIFY(legacy.open(QIODevice::ReadOnly));
    const QByteArray older = legacy.readAll();
    QByteArray withoutPasswords = older;
    withoutPasswords.replace("<ServerPassword>s3cret!</ServerPassword>\r\n", "");
    withoutPasswords.replace("<SMTPPassword>mailpw</SMTPPassword>\r\n", "");
    QVERIFY(withoutPasswords.size() < older.size());
    writeFile(older);

    auto g = fresh();
    g->LoadSettings();
    // A file longer than the older one, and room on the disk for the older one's size only.
    g->Greeting = QString(3000, QLatin1Char('g'));
    {
        FileSizeLimit full(rlim_t(older.size()));
        QVERIFY(full.Active());
        QVERIFY(!g->SaveSettings());
    }
    QCOMPARE(store->Entries().value(QStringLiteral("ServerPassword")), QStringLiteral("s3cret!"));
    QCOMPARE(readBackup(), withoutPasswords);
    QCOMPARE(readFile(), older);

    // Room again: the file is written, and the copy stays as it was made.
    QVERIFY(g->SaveSettings());
    QVERIFY(!readFile().contains("s3cret!") && !readFile().contains("mailpw"));
    QCOMPARE(readBackup(), withoutPasswords);
}

// Only a regular file of at most 64 MB is read as settings. Anything else is not read from at all
// (a pipe would block the start for ever, a device fill the memory), the defaults are used, and no
// save replaces it.
void TestSettingsFile::onlyARegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to an endless device") << "device";
    QTest::newRow("file over 64 MB") << "large";
    QTest::newRow("folder") << "folder";
}

void TestSettingsFile::onlyARegularFileIsRead()
{
    QFETCH(QString, kind);
    const QByteArray path = QFile::encodeName(filePath());
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), filePath()));
    } else if (kind == QLatin1String("large")) {
        // Settings a reader would take, in a sparse file one byte over the limit.
        writeFile("<BrelvoClientSettings/>\r\n<ServerName>big.example</ServerName>\r\n");
        QFile large(filePath());
        QVERIFY(large.resize((qint64(64) << 20) + 1));
    } else {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("BrelvoClient.XML")));
    }
    const QFileInfo before(filePath());

    // Not read from at all: the load makes no more read calls than one that finds no file (the
    // first load readies what any load needs).
    const auto readsOfLoad = [&](clsGlobals &g) {
        const qint64 from = readCalls();
        g.LoadSettings();
        return readCalls() - from;
    };
    const auto withoutAFile = [&] {
        auto none = fresh();
        none->SettingsFolder = QDir(dir->path()).filePath(QStringLiteral("absent"));
        return readsOfLoad(*none);
    };
    QVERIFY2(readCalls() >= 0, "this system does not count a thread's read calls");
    withoutAFile();
    const qint64 noFileReads = withoutAFile();

    auto g = fresh();
    QCOMPARE(readsOfLoad(*g), noFileReads);
    QVERIFY(g->SettingsFileUnreadable());
    QVERIFY(g->ServerName.isEmpty());
    QVERIFY(g->ServerUseSSL);
    g->ServerName = QStringLiteral("changed.example");
    QVERIFY(!g->SaveSettings());

    struct stat after
    {};
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(QFileInfo(filePath()).isSymLink(), kind == QLatin1String("device"));
    if (kind == QLatin1String("fifo"))
        QVERIFY(S_ISFIFO(after.st_mode));
    else if (kind == QLatin1String("folder"))
        QVERIFY(S_ISDIR(after.st_mode));
    else if (kind == QLatin1String("large"))
        QCOMPARE(qint64(after.st_size), before.size());
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("BrelvoClient.XML.bak"))));
}

BRELVO_TEST_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
