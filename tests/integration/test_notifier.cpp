// The notifier, the launcher badge and the sounds against a stand-in notification server on a
// private bus: what each kind of notification asks of the server, what the server's capabilities
// change, taking notifications away (also before the server has answered), clicks, and a server
// that goes away.
#include <QDBusArgument>
#include <QSignalSpy>
#include <algorithm>

#include "platform/badge.h"
#include "platform/notifier.h"
#include "platform/soundplayer.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/testmain.h"

namespace {

// For tests where capabilities are not the point. It includes "actions", so buttons are sent.
const QStringList kFull{"actions", "body", "body-markup", "sound", "persistence"};

// A complete request with a Take button. The blank at the end of the title matters: it makes the
// notifier append the subtitle to the title. Tests change single fields of the returned copy.
Notifier::Notification chatRequest(const QString &key = QStringLiteral("@CHAT:17"))
{
    Notifier::Notification n;
    n.title = QStringLiteral("New Chat Request On ");
    n.subtitle = QStringLiteral("shop.example");
    n.text = QStringLiteral("Alice Wants To Chat");
    n.button = Notifier::Button::Take;
    n.key = key;
    return n;
}

} // namespace

class TestNotifier : public QObject
{
    Q_OBJECT
private:
    // One bus serves the whole run. Servers and notifiers are local to each test and leave the bus
    // when it ends.
    PrivateBus bus;
    int connections = 0;

    // Gives each caller a connection of its own, for example "server1" and then "client2". QtDBus
    // keeps connections by name for the whole process, so the counter is never reset; a repeated
    // name could bring back an earlier test's connection.
    QDBusConnection next(const QString &who) { return bus.Connect(who + QString::number(++connections)); }

private Q_SLOTS:
    // Runs before all tests. If the bus does not start, Qt Test skips the rest.
    void initTestCase()
    {
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
    }

    // The first six columns are input, the other five what the server must receive. Hints are
    // listed in alphabetical order because the test sorts the keys before comparing.
    void notifyArguments_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("sound");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QStringList>("hints");

        // Enum values travel as int columns and are cast back in notifyArguments().
        const int take = int(Notifier::Button::Take), monitor = int(Notifier::Button::Monitor),
                  none = int(Notifier::Button::None);
        const int client = int(Notifier::Sound::ClientPlays), alert = int(Notifier::Sound::Alert),
                  silent = int(Notifier::Sound::Silent);
        // A server with buttons and sounds but without "body-markup", so bodies arrive unescaped.
        const QStringList plain{"actions", "sound"};
        // The title "New Chat Request On " ends in a blank, so "shop.example" completes it and the
        // body is the text alone. Actions are a flat list of id and label pairs. A time-out of 0
        // means that the notification never expires, which fits a request that waits for an
        // answer.
        QTest::newRow("request: title ending in a blank takes the subtitle")
            << plain << "New Chat Request On "
            << "shop.example"
            << "Alice Wants To Chat" << take << client << "New Chat Request On shop.example"
            << "Alice Wants To Chat" << QStringList{"default", "Show", "take", "Take"} << 0
            << QStringList{"desktop-entry", "resident", "suppress-sound"};
        // This title does not end in a blank, so the subtitle becomes the first line of the body,
        // with the text after a newline.
        QTest::newRow("monitor request: the subtitle opens the body")
            << plain << "Chat Monitor Request"
            << "Bob requests that you montor"
            << "Alice on shop" << monitor << client << "Chat Monitor Request"
            << "Bob requests that you montor\nAlice on shop"
            << QStringList{"default", "Show", "monitor", "Monitor"} << 0
            << QStringList{"desktop-entry", "resident", "suppress-sound"};
        // Without a button there is no second action pair and no "resident", and the time-out is
        // -1, the server's own default. The "default" action stays, so a click on the notification
        // itself is still reported.
        QTest::newRow("new message: no button, expires") << plain << "Alice Says:"
                                                         << ""
                                                         << "Hello" << none << client << "Alice Says:"
                                                         << "Hello" << QStringList{"default", "Show"} << -1
                                                         << QStringList{"desktop-entry", "suppress-sound"};
        // Sound::Alert asks the server to play, so "sound-name" takes the place of
        // "suppress-sound".
        QTest::newRow("visitor alert with sounds")
            << plain << "Brelvo New Visitor"
            << "VIP"
            << "x" << none << alert << "Brelvo New Visitor"
            << "VIP\nx" << QStringList{"default", "Show"} << -1 << QStringList{"desktop-entry", "sound-name"};
        // Without the "sound" capability the sound name is left out, and "suppress-sound" does not
        // replace it. The empty subtitle adds no blank line to the body.
        QTest::newRow("visitor alert, server without sounds")
            << QStringList{"actions"} << "Brelvo New Visitor"
            << ""
            << "x" << none << alert << "Brelvo New Visitor"
            << "x" << QStringList{"default", "Show"} << -1 << QStringList{"desktop-entry"};
        // With no title the subtitle moves up to be the summary, so it must not appear in the body
        // again.
        QTest::newRow("other alert: no title, silent")
            << plain << ""
            << "VIP"
            << "x" << none << silent << "VIP"
            << "x" << QStringList{"default", "Show"} << -1 << QStringList{"desktop-entry", "suppress-sound"};
        // Only the action list depends on the "actions" capability. "resident" and the time-out of
        // 0 follow from the kind of button, and "suppress-sound" is sent even to a server that
        // names no sound support.
        QTest::newRow("no actions: no buttons, still resident")
            << QStringList{} << "New Chat Request On "
            << "s"
            << "Alice Wants To Chat" << take << client << "New Chat Request On s"
            << "Alice Wants To Chat" << QStringList{} << 0
            << QStringList{"desktop-entry", "resident", "suppress-sound"};
    }

    void notifyArguments()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, text);
        QFETCH(int, button);
        QFETCH(int, sound);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QStringList, actions);
        QFETCH(int, timeout);
        QFETCH(QStringList, hints);

        FakeNotifications server(next("server"), capabilities);
        // The server must be on the bus before the notifier is made, because Available() is
        // checked straight away, without waiting.
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        QVERIFY(notifier.Available());
        Notifier::Notification n;
        n.title = title;
        n.subtitle = subtitle;
        n.text = text;
        n.button = Notifier::Button(button);
        n.sound = Notifier::Sound(sound);
        n.key = QStringLiteral("@CHAT:17");
        notifier.Deliver(n);
        // Delivery is asynchronous; QTRY_COMPARE runs the event loop until the call arrives or its
        // time is up.
        QTRY_COMPARE(server.notifications.size(), 1);
        const auto &shown = server.notifications.first();
        QCOMPARE(shown.appName, QStringLiteral("Brelvo"));
        // 0 asks for a new notification, so nothing already shown is overwritten.
        QCOMPARE(shown.replacesId, 0u);
        QCOMPARE(shown.icon, QStringLiteral("BrelvoClient"));
        QCOMPARE(shown.summary, summary);
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.actions, actions);
        QCOMPARE(shown.timeout, timeout);
        QStringList keys = shown.hints.keys();
        keys.sort();
        QCOMPARE(keys, hints);
        QCOMPARE(shown.hints.value("desktop-entry").toString(), QStringLiteral("BrelvoClient"));
        // The comparison of keys above settles which hints are present; this and the loop below
        // check only the values of those that are there.
        if (shown.hints.contains("sound-name"))
            QCOMPARE(shown.hints.value("sound-name").toString(), QStringLiteral("message-new-instant"));
        for (const char *flag : {"resident", "suppress-sound"}) {
            if (shown.hints.contains(flag))
                QVERIFY(shown.hints.value(flag).toBool());
        }
    }

    void bodiesAreEscapedOnlyWhereTheServerReadsMarkup_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        const QString hostile = QStringLiteral("'\"<>& javascript:alert(1)\r\n\u00e9\U0001F600");
        // Each of the five special characters is escaped exactly once. If "&" were replaced after
        // the others, "&#39;" would turn into "&amp;#39;". Line breaks, the accented letter and
        // the emoji pass unchanged.
        QTest::newRow("body-markup") << true
                                     << QStringLiteral("&#39;&quot;&lt;&gt;&amp; javascript:alert(1)\r\n"
                                                       "\u00e9\U0001F600");
        QTest::newRow("plain text") << false << hostile;
    }

    void bodiesAreEscapedOnlyWhereTheServerReadsMarkup()
    {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        // The two rows differ only in "body-markup", so that capability alone decides about
        // escaping.
        FakeNotifications server(next("server"),
                                 markup ? QStringList{"actions", "body-markup"} : QStringList{"actions"});
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        Notifier::Notification n = chatRequest();
        n.title = QStringLiteral("<b>Alice</b> Says:");
        // With a subtitle the body would open with "shop.example" and a newline, and would not
        // match the expected text.
        n.subtitle.clear();
        // Must stay the same string as the one in the data function, which the plain text row
        // expects back unchanged.
        n.text = QStringLiteral("'\"<>& javascript:alert(1)\r\n\u00e9\U0001F600");
        notifier.Deliver(n);
        QTRY_COMPARE(server.notifications.size(), 1);
        QCOMPARE(server.notifications.first().body, body);
        // The summary is never markup.
        QCOMPARE(server.notifications.first().summary, QStringLiteral("<b>Alice</b> Says:"));
    }

    void aPictureGoesAsImageData()
    {
        FakeNotifications server(next("server"), kFull);
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        Notifier::Notification n = chatRequest();
        // ARGB32 keeps a pixel as one 32-bit number, so on a little-endian machine opaque blue
        // lies in memory as 255, 0, 0, 255. The hint needs the order red, green, blue, alpha,
        // which is 0, 0, 255, 255. The check of byte 2 therefore fails if the pixels are sent
        // unconverted.
        n.picture = QImage(3, 2, QImage::Format_ARGB32);
        n.picture.fill(Qt::blue);
        notifier.Deliver(n);
        QTRY_COMPARE(server.notifications.size(), 1);
        const QVariant data = server.notifications.first().hints.value("image-data");
        QVERIFY(data.canConvert<QDBusArgument>());
        // A structure inside a variant arrives undecoded, so its fields must be read one by one in
        // exactly the order in which they were sent.
        const QDBusArgument arg = data.value<QDBusArgument>();
        int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
        bool alpha = false;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
        arg.endStructure();
        QCOMPARE(width, 3);
        QCOMPARE(height, 2);
        QCOMPARE(channels, 4);
        // The stride is the length of a row in bytes, at least 3 * 4 = 12 here, and the picture
        // has 2 rows.
        QCOMPARE(bytes.size(), stride * 2);
        QCOMPARE(quint8(bytes.at(2)), quint8(255)); // blue of the first pixel, RGBA
    }

    void removingTakesAwayOnlyTheKeysNamed()
    {
        FakeNotifications server(next("server"), kFull);
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        // Near misses for "@CHAT:17": a second copy, another kind with the same number, another
        // number, a leading zero and an empty key. Keys must match as whole strings, not by prefix
        // or number. The server numbers the six from 1 to 6 in this order.
        for (const char *key : {"@CHAT:17", "@CHAT:17", "@MONITOR:17", "@CHAT:18", "@CHAT:017", ""})
            notifier.Deliver(chatRequest(QString::fromLatin1(key)));
        QTRY_COMPARE(server.notifications.size(), 6);
        QTRY_COMPARE(notifier.DeliveredKeys().size(), 6);

        notifier.RemoveByKey(QStringLiteral("@CHAT:17"));
        // Both shown copies of the key close; in which order is the order their ids came back in.
        QTRY_COMPARE(server.closeCalls.size(), 2);
        QList<uint> closed = server.closeCalls;
        std::sort(closed.begin(), closed.end());
        QCOMPARE(closed, (QList<uint>{1, 2}));
        // The remaining keys keep the order of delivery.
        QCOMPARE(notifier.DeliveredKeys(), (QStringList{"@MONITOR:17", "@CHAT:18", "@CHAT:017", ""}));
        QCOMPARE(server.Open(), (QList<uint>{3, 4, 5, 6}));

        // The server's own close (the operator dismissed one) is forgotten, never closed again.
        server.CloseByUser(4);
        QTRY_COMPARE(notifier.DeliveredKeys(), (QStringList{"@MONITOR:17", "@CHAT:017", ""}));
        notifier.RemoveAll();
        // Two closes from before plus three now. A sixth would mean that id 4, already closed by
        // the user, was closed again.
        QTRY_COMPARE(server.closeCalls.size(), 5);
        // Skips the two closes made by RemoveByKey().
        closed = server.closeCalls.mid(2);
        std::sort(closed.begin(), closed.end());
        QCOMPARE(closed, (QList<uint>{3, 5, 6}));
        QVERIFY(server.Open().isEmpty());
        QVERIFY(notifier.DeliveredKeys().isEmpty());
    }

    void aRemovalBeforeTheAnswerClosesOnceTheIdComes()
    {
        FakeNotifications server(next("server"), kFull);
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        // Notifications are held back until the capabilities are known. Waiting for them here
        // means that both deliveries go out directly and only their ids are outstanding.
        QTRY_VERIFY(!notifier.Capabilities().isEmpty());
        server.HoldAnswers(true);
        notifier.Deliver(chatRequest());
        notifier.Deliver(chatRequest(QStringLiteral("@CHAT:18")));
        QTRY_COMPARE(server.notifications.size(), 2);
        notifier.RemoveByKey(QStringLiteral("@CHAT:17"));
        // The key is gone at once, although the server has not yet given an id to close. The list
        // also contains notifications still waiting for their answer.
        QCOMPARE(notifier.DeliveredKeys(), QStringList{"@CHAT:18"});
        // Gives a premature close time to show up before its absence is checked.
        QTest::qWait(50);
        QVERIFY(server.closeCalls.isEmpty());
        server.Release();
        // The answer brings id 1 for the removed key, which is closed then; id 2 stays open.
        QTRY_COMPARE(server.closeCalls, QList<uint>{1});
        QCOMPARE(server.Open(), QList<uint>{2});
        QCOMPARE(notifier.DeliveredKeys(), QStringList{"@CHAT:18"});
    }

    void notificationsWaitForTheCapabilities()
    {
        // Delivered at once after start: the button must not be lost to an unanswered question.
        FakeNotifications server(next("server"), kFull);
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        notifier.Deliver(chatRequest());
        QTRY_COMPARE(server.notifications.size(), 1);
        QVERIFY(server.notifications.first().actions.contains(QStringLiteral("take")));
        // The question must come before the first Notify, since its answer decides whether the
        // Take button is sent.
        QCOMPARE(server.calls.first(), QStringLiteral("GetCapabilities"));
    }

    void clicksReportKindAndKey()
    {
        FakeNotifications server(next("server"), kFull);
        QVERIFY(server.Register());
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        QSignalSpy clicks(&notifier, &Notifier::activated);
        notifier.Deliver(chatRequest());
        Notifier::Notification monitor = chatRequest(QStringLiteral("@MONITOR:17"));
        monitor.button = Notifier::Button::Monitor;
        notifier.Deliver(monitor);
        QTRY_COMPARE(notifier.DeliveredKeys().size(), 2);
        QTRY_COMPARE(server.notifications.size(), 2);
        // Keys are listed before the server's answers are in, so the waits above do not prove that
        // the ids are known. Clicks arrive by id, and this pause gives the answers time to come.
        QTest::qWait(20);

        server.InvokeAction(1, QStringLiteral("take"));
        server.InvokeAction(2, QStringLiteral("default"));
        server.InvokeAction(2, QStringLiteral("monitor"));
        server.InvokeAction(99, QStringLiteral("take"));        // another program's notification
        server.InvokeAction(1, QStringLiteral("inline-reply")); // an action we never offered
        QTRY_COMPARE(clicks.size(), 3);
        // Three clicks are expected from five calls. The extra wait would let a wrongly reported
        // fourth one arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(clicks.size(), 3);
        // Each signal carries the action's name and then the key of the notification, not the
        // server's id.
        QCOMPARE(clicks.at(0), (QVariantList{"take", "@CHAT:17"}));
        QCOMPARE(clicks.at(1), (QVariantList{"default", "@MONITOR:17"}));
        QCOMPARE(clicks.at(2), (QVariantList{"monitor", "@MONITOR:17"}));
        // A click does not take the notification away.
        QCOMPARE(notifier.DeliveredKeys().size(), 2);
    }

    void aServerThatGoesAwayMakesThemUnavailable()
    {
        Notifier notifier(QStringLiteral("Brelvo"), next("client"));
        // No server is on the bus at this point: the earlier tests' servers went with their
        // scopes.
        QVERIFY(!notifier.Available());
        QSignalSpy availability(&notifier, &Notifier::availableChanged);
        QSignalSpy notes(&notifier, &Notifier::noted);
        {
            // The inner scope ends the server while the notifier lives on.
            FakeNotifications server(next("server"), kFull);
            QVERIFY(server.Register());
            QTRY_VERIFY(notifier.Available());
            notifier.Deliver(chatRequest());
            QTRY_COMPARE(server.notifications.size(), 1);
            QTRY_COMPARE(notifier.DeliveredKeys(), QStringList{"@CHAT:17"});
        }
        QTRY_VERIFY(!notifier.Available());
        // One change when the server appeared and one when it left; repeats would raise the count.
        QCOMPARE(availability.size(), 2);
        // Ids belong to the server that gave them, so with it gone the notifier forgets what it
        // had shown.
        QVERIFY(notifier.DeliveredKeys().isEmpty());
        // Nobody to show it: a note, nothing else.
        notifier.Deliver(chatRequest());
        QTRY_VERIFY(!notes.isEmpty());
    }

    void theBadgeSignalsOncePerChange()
    {
        // The spy is made first because D-Bus signals are not kept for late listeners.
        BadgeSpy spy(next("spy"));
        Badge badge(next("badge"));
        QSignalSpy changes(&badge, &Badge::countChanged);
        // The badge starts at 0, so the first 0 changes nothing. Then 1, 3 and 0 each signal once
        // and their repeats do not. -2 counts as 0, which is already set, so the total is 3.
        for (int n : {0, 1, 1, 3, 3, 0, 0, -2})
            badge.SetCount(n);
        QTRY_COMPARE(spy.updates.size(), 3);
        // Leaves time for a surplus update to arrive; the count is then checked once more.
        QTest::qWait(50);
        QCOMPARE(spy.updates.size(), 3);
        QCOMPARE(spy.updates.at(0).uri, QStringLiteral("application://BrelvoClient.desktop"));
        QCOMPARE(spy.updates.at(0).count, 1);
        QVERIFY(spy.updates.at(0).visible);
        QCOMPARE(spy.updates.at(1).count, 3);
        QCOMPARE(spy.updates.at(2).count, 0);
        // A count of 0 also hides the badge, so the launcher does not show a zero.
        QVERIFY(!spy.updates.at(2).visible);
        // The local signal follows the same rule as the bus: one per real change.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(Badge::Title(QStringLiteral("Brelvo Client 1.0"), 2),
                 QStringLiteral("(2) Brelvo Client 1.0"));
        // At zero the title comes back without a "(0)" in front.
        QCOMPARE(Badge::Title(QStringLiteral("Brelvo Client 1.0"), 0), QStringLiteral("Brelvo Client 1.0"));
    }

    void soundsPlayWithoutADevice()
    {
        // The test run must set this variable; the sounds folder is found relative to the test
        // data.
        const QString folder =
            qEnvironmentVariable("BRELVO_TEST_DATA") + QStringLiteral("/../../resources/sounds/");
        SoundPlayer player(QUrl::fromLocalFile(folder));
        QSignalSpy played(&player, &SoundPlayer::played);
        // Called before Load() on purpose: a request made this early must still be reported.
        player.Play(SoundPlayer::Sound::ChatRequest);
        player.Load();
        player.Play(SoundPlayer::Sound::ChatLine);
        // Checked without waiting, so played must be emitted within Play() itself and must not
        // depend on a device finishing the sound.
        QCOMPARE(played.size(), 2);
        QCOMPARE(played.at(0).at(0).value<SoundPlayer::Sound>(), SoundPlayer::Sound::ChatRequest);
        QCOMPARE(played.at(1).at(0).value<SoundPlayer::Sound>(), SoundPlayer::Sound::ChatLine);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file, and it must come after that class.
BRELVO_TEST_MAIN(TestNotifier)
#include "test_notifier.moc"
