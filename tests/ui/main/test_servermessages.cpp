// The main window's small services: the "Message From Server" dialog (outside text shown as plain
// text, never blocking), addresses opened through the link policy with "Problem with LaunchURL." for
// what is refused or fails, the settings portal, and the day summary asked for and shown.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "platform/urlopener.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/testmain.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainwindow.h"

namespace {

// Mixes what could go wrong on the way to a label: quotes, mark-up, a line break, a NUL and a
// character that takes two QChars. The NUL is appended as a QChar, so it is a real character
// inside the string. The dialog has to give the whole text back unchanged.
const QString HOSTILE =
    QStringLiteral("'\"<>& <b>bold</b><img src=x onerror=alert(1)> javascript:alert(1)\r\n") + QChar(0) +
    QStringLiteral("\U0001F600");

// Takes the place of the desktop once init() hands it to UrlOpener::SetSystem(). It overrides only
// the last step, so an address in the list has already passed the link policy, and a refused one
// leaves the list empty.
class FakeOpener : public UrlOpener
{
public:
    QStringList opened;
    bool desktopWorks = true;

protected:
    bool OpenUrl(const QUrl &url) override
    {
        // Recorded before the result is given, so an address the desktop fails to open is still
        // listed; the row "desktop cannot open it" expects both the address and the problem box.
        opened << url.toString();
        return desktopWorks;
    }
};

// Given to the window through Neighbours::dispatch.daySummary. It keeps the site keys in the order
// of the calls, so a test sees both which summaries were shown and which came last.
class RecordingSummary : public DaySummaryWindow
{
public:
    QStringList shown;
    void ShowDaySummary(const std::shared_ptr<clsSite> &site) override { shown << site->SiteKey; }
};

// A record of 30 fields parted by tabs, of which only the first three are filled: key "1" gives
// "1", "Site 1" and "1.example", then 27 empty fields.
QString siteRecord(const QString &key)
{
    QStringList f(30);
    f[0] = key;
    f[1] = QStringLiteral("Site ") + key;
    f[2] = key + QStringLiteral(".example");
    return f.join(QLatin1Char('\t'));
}

// A record of 26 fields: the key, a date, a text, and then the numbers 3 to 25, each equal to its
// own index, so a field read from the wrong place would show a wrong number.
QString daySummaryRecord(const QString &key)
{
    QStringList f{key, QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("x")};
    for (int i = 3; i <= 25; ++i)
        f << QString::number(i);
    return f.join(QLatin1Char('\t'));
}

// Searches the whole tree below the window and does not ask whether a box is visible. A box that
// is closed but not yet deleted is therefore still counted, which is why closeBoxes() also carries
// out the pending deletions.
QList<QMessageBox *> boxes(QWidget *w)
{
    return w->findChildren<QMessageBox *>();
}

} // namespace

class TestServerMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    QStringList sent;
    FakeOpener opener;

    // Hands the frame to the dispatcher as UTF-8 bytes, as if it had come from the server, without
    // a socket. The call is direct, so a test can check the result on the next line.
    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }
    void closeBoxes()
    {
        // The list is taken before the first click, so a box that opens because another closes is
        // not clicked in the same call. messagesShowOneAtATime() relies on this to see the boxes
        // one by one.
        for (QMessageBox *box : boxes(w.get()))
            box->button(QMessageBox::Ok)->click();
        // A deferred deletion normally waits for the event loop, which does not run between two
        // lines of a test. Sending these events here removes the closed boxes at once, so boxes()
        // no longer finds them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window, with the parts a test records in place of its own.
    void open(const MainWindow::Neighbours &replaced = {})
    {
        // The old window goes before the new one is built. The assignment below alone would build
        // the new window first, and for a moment there would be two.
        w.reset();
        w = std::make_unique<MainWindow>(replaced);
        w->TheClient().Session().StartTimer.stop();
        sent.clear();
        // Commands for the server end up in the list instead, which is emptied first because
        // open() can run twice in one test: once from init() and once with replaced neighbours.
        w->TheClient().SetCommandSink([this](const QString &c) { sent << c; });
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        modGlobals::CreateObjects();
        open();
        // The opener is a member shared by all tests, so the addresses recorded by one test, and
        // the failure that launchBrowser() may have switched on, are undone here.
        opener.opened.clear();
        opener.desktopWorks = true;
        UrlOpener::SetSystem(&opener);
    }
    void cleanup()
    {
        // UrlOpener holds a plain pointer to a member of this test object, so it is taken back
        // after each test and does not outlive what it points to.
        UrlOpener::SetSystem(nullptr);
        w.reset();
    }

    void serverMessageShowsOutsideTextAsPlainText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("hostile message") << HOSTILE << QStringLiteral("Not Connected");
        QTest::newRow("hostile explanation") << QStringLiteral("Hello") << HOSTILE;
        QTest::newRow("mark-up in both")
            << QStringLiteral("<a href='file:///'>x</a>") << QStringLiteral("<h1>big</h1>");
        QTest::newRow("no explanation") << QStringLiteral("Hello") << QString();
    }
    void serverMessageShowsOutsideTextAsPlainText()
    {
        QFETCH(QString, message);
        QFETCH(QString, explanation);
        w->show();
        int dismissed = 0;
        // The follow-up captures a local variable by reference, so the box has to be closed before
        // this function returns; closeBoxes() below does that and runs the follow-up exactly once.
        w->DisplayServerMessage(message, explanation, [&] { ++dismissed; });
        // The caller goes on at once; what follows the message waits for the operator.
        QCOMPARE(dismissed, 0);
        QCOMPARE(boxes(w.get()).size(), 1);
        QMessageBox *box = boxes(w.get()).first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Message From Server"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->text(), message);
        QCOMPARE(box->informativeText(), explanation);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        // It comes when the server sends it: it blocks no window the operator may be typing in.
        QCOMPARE(box->windowModality(), Qt::NonModal);
        // The format has to be set explicitly: by default a QLabel guesses, and would render text
        // that looks like mark-up. Labels without text, such as the one that carries the icon, are
        // passed over. The explanation has a label of its own, so a check of the box's text alone
        // would miss it.
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        closeBoxes();
        QCOMPARE(dismissed, 1);
        QVERIFY(boxes(w.get()).isEmpty());
    }

    // Takes the way of a real message, from the frame through the dispatcher to the dialog, where
    // the other tests call DisplayServerMessage() directly. Only what follows "@MSG:" is shown.
    void serverSentMessageReachesTheDialog()
    {
        feed(QStringLiteral("@MSG:Maintenance <b>at</b> 9"));
        QCOMPARE(boxes(w.get()).size(), 1);
        QCOMPARE(boxes(w.get()).first()->text(), QStringLiteral("Maintenance <b>at</b> 9"));
        QCOMPARE(boxes(w.get()).first()->textFormat(), Qt::PlainText);
    }

    // A box lays its whole text out before it shows: a text of megabytes is shown by its start and
    // goes whole to the debug notes.
    void longMessagesAreShownCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The limit is 2000 QChars, not counting the ellipsis added after a cut. 1999 letters and
        // "b" just fit; one more letter cuts. After 1999 letters the smile takes places 2000 and
        // 2001, so a cut at 2000 would leave half a pair, and the text ends at 1999. After 1998
        // letters the pair ends exactly at 2000 and stays.
        const QString a1999(1999, QLatin1Char('a'));
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("at the limit: whole") << a1999 + "b" << a1999 + "b";
        QTest::newRow("one over: cut") << a1999 + "bc" << a1999 + "b" + QChar(0x2026);
        QTest::newRow("a pair across the cut: cut before it")
            << a1999 + smile + "tail" << a1999 + QChar(0x2026);
        QTest::newRow("a pair just inside: kept")
            << QString(1998, 'a') + smile + "tail" << QString(1998, 'a') + smile + QChar(0x2026);
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('x'))
                                    << QString(2000, QLatin1Char('x')) + QChar(0x2026);
    }
    void longMessagesAreShownCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        DebugNotes::Clear();
        // The same text goes in both places, so the limit is seen to hold for the message and for
        // the explanation separately. The empty follow-up shows that none is required.
        w->DisplayServerMessage(text, text, {});
        QCOMPARE(boxes(w.get()).size(), 1);
        QCOMPARE(boxes(w.get()).first()->text(), shown);
        QCOMPARE(boxes(w.get()).first()->informativeText(), shown);
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        // Works in both directions: a text that was cut has to be in the notes whole, and one
        // shown whole must not be there.
        QCOMPARE(notes.contains(text), shown != text);
    }

    // Messages that come while a box is open wait behind it, in order; what follows each runs when
    // its own box closes. Beyond the queue's limit a message is noted only and its follow-up runs at
    // once, so a reconnect behind it is never lost.
    void messagesShowOneAtATime()
    {
        DebugNotes::Clear();
        QStringList followed;
        // One message is shown and 50 wait behind it, which makes 51; the 52nd finds the queue
        // full. The follow-up captures its text by value, because the loop's variable is gone by
        // the time a box closes.
        for (int i = 1; i <= 52; ++i) {
            const QString text = QStringLiteral("message %1").arg(i);
            w->DisplayServerMessage(text, QString(), [&followed, text] { followed << text; });
        }
        QCOMPARE(boxes(w.get()).size(), 1);
        QCOMPARE(followed, QStringList{"message 52"});
        QVERIFY(DebugNotes::Recent().join(QLatin1Char('\n')).contains(QStringLiteral("message 52")));

        QStringList shown;
        // Each round closes the one open box, and the next round finds its successor already
        // there. The loop ends when closing a box brings no other.
        while (!boxes(w.get()).isEmpty()) {
            QCOMPARE(boxes(w.get()).size(), 1);
            shown << boxes(w.get()).first()->text();
            closeBoxes();
        }
        QCOMPARE(shown.size(), 51);
        QCOMPARE(shown.first(), QStringLiteral("message 1"));
        QCOMPARE(shown.last(), QStringLiteral("message 51"));
        QCOMPARE(followed.size(), 52);
        // Place 0 belongs to "message 52", whose follow-up ran while the first box was still open,
        // so those of the queued messages start at place 1.
        QCOMPARE(followed.at(1), QStringLiteral("message 1"));
        QCOMPARE(followed.last(), QStringLiteral("message 51"));

        // With the queue empty the next message shows at once.
        w->DisplayServerMessage(QStringLiteral("later"), QString(), {});
        QCOMPARE(boxes(w.get()).size(), 1);
        QCOMPARE(boxes(w.get()).first()->text(), QStringLiteral("later"));
    }

    // The opened address and the problem are separate columns because they do not exclude each
    // other: an empty address gives neither, a refused one only the problem, and a failing desktop
    // gives both.
    void launchBrowser_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("desktopWorks");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("problem");
        using L = QStringList;
        QTest::newRow("empty: nothing at all") << QString() << true << L{} << false;
        QTest::newRow("web address as it stands")
            << "https://shop.example/a?b=1" << true << L{"https://shop.example/a?b=1"} << false;
        QTest::newRow("no scheme: a web address")
            << "shop.example/a" << true << L{"http://shop.example/a"} << false;
        QTest::newRow("host and port")
            << "shop.example:8080/a" << true << L{"http://shop.example:8080/a"} << false;
        QTest::newRow("script refused") << "javascript:alert(1)" << true << L{} << true;
        QTest::newRow("local file refused") << "file:///etc/passwd" << true << L{} << true;
        QTest::newRow("mail refused here") << "mailto:a@shop.example" << true << L{} << true;
        QTest::newRow("desktop cannot open it")
            << "https://shop.example/" << false << L{"https://shop.example/"} << true;
    }
    void launchBrowser()
    {
        QFETCH(QString, address);
        QFETCH(bool, desktopWorks);
        QFETCH(QStringList, opened);
        QFETCH(bool, problem);
        opener.desktopWorks = desktopWorks;
        w->VisitorGrid().LaunchBrowser(address);
        QCOMPARE(opener.opened, opened);
        QCOMPARE(boxes(w.get()).size(), problem ? 1 : 0);
        if (problem) {
            QCOMPARE(boxes(w.get()).first()->text(), QStringLiteral("Problem with LaunchURL."));
            QCOMPARE(boxes(w.get()).first()->textFormat(), Qt::PlainText);
            // The answer to the operator's double click stands over his window, with the keys.
            QCOMPARE(boxes(w.get()).first()->windowModality(), Qt::WindowModal);
        }
    }

    void settingsPortal_data()
    {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("the server's portal")
            << "https://portal.example/settings" << QStringList{"https://portal.example/settings"};
        QTest::newRow("a portal address that is no web address") << "javascript:alert(1)" << QStringList{};
    }
    void settingsPortal()
    {
        QFETCH(QString, portal);
        QFETCH(QStringList, opened);
        // Set after the window is built, so the command has to read the address when it runs. A
        // refused address gives a box, as in launchBrowser().
        modGlobals::Globals->SettingsPortalURL = portal;
        w->Commands().RunCommand(QStringLiteral("miSiteProperties"));
        QCOMPARE(opener.opened, opened);
        QCOMPARE(boxes(w.get()).size(), opened.isEmpty() ? 1 : 0);
    }

    void siteSettingsFromTheServer()
    {
        feed(QStringLiteral("@SD:") + siteRecord(QStringLiteral("1")));
        // Puts a text in the label first; otherwise the check at the end that it is empty would
        // pass even if the settings never cleared it.
        w->lblMessage()->setText(QStringLiteral("Loading Settings"));
        // The first line after "@SS:" is the site's key and the rest are its settings. INIData
        // keeps only the newest text, while the values read from it add up: Exclude goes from
        // "/admin" to "/private" and Domain stays. Key 9 belongs to no known site and must leave
        // site 1 alone.
        feed(QStringLiteral("@SS:1\nDOMAIN=shop.example\nEXCLUDE=/admin"));
        feed(QStringLiteral("@SS:1\nEXCLUDE=/private"));
        feed(QStringLiteral("@SS:9\nEXCLUDE=/unknown-site"));
        const clsSiteProperties &p = modGlobals::Sites->SiteFromKey(QStringLiteral("1"))->Properties;
        QCOMPARE(p.SiteKey, QStringLiteral("1"));
        QCOMPARE(p.Name, QStringLiteral("Site 1"));
        QCOMPARE(p.INIData, QStringLiteral("EXCLUDE=/private"));
        QCOMPARE(p.Exclude, QStringLiteral("/private"));
        // What the newer text does not name keeps its value.
        QCOMPARE(p.Domain, QStringLiteral("shop.example"));
        QVERIFY(w->MenuItem(QStringLiteral("miSiteProperties"))->isEnabled());
        QVERIFY(w->lblMessage()->text().isEmpty());
    }

    void todaySummaryIsAskedForAndShown()
    {
        RecordingSummary summary;
        MainWindow::Neighbours replaced;
        replaced.dispatch.daySummary = &summary;
        // Neighbours are taken only at construction, so the window that init() made is replaced by
        // one that knows the recording summary.
        open(replaced);
        feed(QStringLiteral("@SD:") + siteRecord(QStringLiteral("1")));
        feed(QStringLiteral("@SD:") + siteRecord(QStringLiteral("2")));

        // No site selected: nothing is asked for.
        modGlobals::Globals->CurrentSite.reset();
        w->Commands().RunCommand(QStringLiteral("miShowSummary"));
        QVERIFY(sent.isEmpty());

        modGlobals::Globals->CurrentSite = modGlobals::Sites->SiteFromKey(QStringLiteral("2"));
        w->Commands().RunCommand(QStringLiteral("miShowSummary"));
        QCOMPARE(sent, QStringList{"@GETDSSITE:2"});
        // The window opens with the answer, not with the request.
        QVERIFY(summary.shown.isEmpty());

        feed(QStringLiteral("@DS:") + daySummaryRecord(QStringLiteral("2")));
        // No site with the key 9 was announced, so this answer opens nothing and is absent from
        // the expected list.
        feed(QStringLiteral("@DS:") + daySummaryRecord(QStringLiteral("9")));
        // A later answer for another site shows that one instead.
        feed(QStringLiteral("@DS:") + daySummaryRecord(QStringLiteral("1")));
        QCOMPARE(summary.shown, (QStringList{"2", "1"}));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestServerMessages)
#include "test_servermessages.moc"
