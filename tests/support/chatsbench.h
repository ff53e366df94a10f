#pragma once
// The main window with a stand-in notification server on a private bus, for tests of the main
// window's chats: frames go through the real dispatcher, commands are caught instead of sent, and
// the sounds played are listed.
#include <QApplication>
#include <QtTest>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/badge.h"
#include "platform/desktopbus.h"
#include "session/dispatcher.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/listbox.h"
#include "ui/main/mainwindow.h"

class ChatsBench
{
public:
    inline static const QStringList kCapabilities{"actions", "body", "body-markup", "sound"};

    PrivateBus bus;
    std::unique_ptr<FakeNotifications> server;
    std::unique_ptr<MainWindow> w;
    QStringList sounds;
    QStringList sent;

    // Once per test program: the bus, which every main window made later talks on.
    bool Start()
    {
        if (!bus.Start())
            return false;
        // Connection names are process-wide: each bench gets names of its own.
        static int benches = 0;
        prefix = QStringLiteral("bench%1-").arg(++benches);
        clientBus = bus.Connect(prefix + QStringLiteral("client"));
        DesktopBus::SetSession(&clientBus);
        return true;
    }
    ~ChatsBench() { DesktopBus::SetSession(nullptr); }

    // Fresh models, settings for chats, a fresh notification server and main window.
    void Open()
    {
        modGlobals::CreateObjects();
        clsGlobals &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        g.NotificationChat = true;
        g.NotificationNew = true;
        g.MyConnection = 7;
        g.MyName = QStringLiteral("Me");
        g.FocusOnChats = false;
        server = std::make_unique<FakeNotifications>(NextConnection(QStringLiteral("bench-server")),
                                                     kCapabilities);
        QVERIFY(server->Register());
        sounds.clear();
        sent.clear();
        w = std::make_unique<MainWindow>();
        w->TheClient().SetCommandSink([this](const QString &c) { sent << c; });
        w->SetupWindow();
        QObject::connect(w->findChild<ChatAlertsPanel *>()->Sounds(), &SoundPlayer::played, w.get(),
                         [this](SoundPlayer::Sound s) {
                             sounds << (s == SoundPlayer::Sound::ChatRequest ? QStringLiteral("chatreq")
                                                                             : QStringLiteral("chatline"));
                         });
        QVERIFY(g.NotificationsAvailable);
        QTRY_VERIFY(!w->findChild<ChatAlertsPanel *>()->NotificationM()->Capabilities().isEmpty());
    }

    void Close()
    {
        w.reset();
        server.reset();
    }

    QDBusConnection NextConnection(const QString &who)
    {
        return bus.Connect(prefix + who + QString::number(++connections));
    }

    void Feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }

    static std::shared_ptr<clsChattingVisitor> Chat(const QString &uid)
    {
        return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid);
    }

    // A main window of its own that logs in to the fake server, running script.
    static std::unique_ptr<MainWindow> OnServer(FakeServer &server, const FakeScript &script)
    {
        server.SetScript(script);
        LogInToFakeServer(server);
        auto window = std::make_unique<MainWindow>();
        StartSessionPromptly(*window);
        window->SetupWindow();
        window->show();
        if (!WaitLoggedIn(server))
            qFatal("the main window did not log in; the server received: %s",
                   qPrintable(server.AllReceived().join(QLatin1Char('|'))));
        return window;
    }

    // Selects the chats list's row of that chat, as a click would.
    void SelectRow(const QString &uid)
    {
        ListBox &list = *w->ListChats();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            if (list.RowTag(row) == uid)
                list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        }
    }

    // Waits until the server was told count notifications and the notifier knows the ids of those
    // still shown (all of them unless open says how many).
    void Settle(int count, int open = -1)
    {
        QTRY_COMPARE(server->notifications.size(), count);
        QTRY_COMPARE(w->findChild<ChatAlertsPanel *>()->NotificationM()->DeliveredKeys().size(),
                     open < 0 ? count : open);
        QTest::qWait(30);
    }

private:
    QDBusConnection clientBus{QStringLiteral("unset")};
    QString prefix;
    int connections = 0;
};

// A test program of two test objects (a table and an end-to-end journey) sharing one application.
#define BRELVO_WIDGET_TEST_MAIN2(First, Second)                                                              \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir scratch;                                                                               \
        brelvo_test::isolateUserFolders(scratch);                                                            \
        QApplication app(argc, argv);                                                                        \
        First first;                                                                                         \
        Second second;                                                                                       \
        return QTest::qExec(&first, argc, argv) | QTest::qExec(&second, argc, argv);                         \
    }
