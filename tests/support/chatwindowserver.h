#pragma once
// The chat window in the running client: the fake server's script up to a visitor asking to chat,
// the real main window logged in to it, the operator taking the chat from the main window's list,
// and what the server received meanwhile.
#include <QItemSelectionModel>
#include <QStringList>
#include <QtTest>
#include <memory>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/visitors.h"
#include "support/chatevents.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/pagescript.h"
#include "support/slowstart.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/listbox.h"
#include "ui/main/mainwindow.h"

namespace chatserver {

// Site 1, "Shop" on shop.example.
inline QString SiteRecord()
{
    QStringList fields(30);
    fields[0] = QStringLiteral("1");
    fields[1] = QStringLiteral("Shop");
    fields[2] = QStringLiteral("shop.example");
    return fields.join(QLatin1Char('\t'));
}

// The login (the server names itself by build), the rights to take chats, site 1, the frames given
// in before, and Alice (connection 17) asking to chat.
inline FakeScript UpToTheRequest(const QStringList &before = {},
                                 const QString &build = QStringLiteral("18.0.5"))
{
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")}, build);
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + SiteRecord());
    if (!before.isEmpty())
        script.Send(before);
    script.Pause(100)
        .Send(chatevents::inState(QStringLiteral("waiting")))
        .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"));
    return script;
}

// Fresh models and settings for one test: Eve of Brelvo, with the greeting given, and the visitors
// view (not the chats board) in front.
inline clsGlobals &FreshOperator(const QString &greeting = QString())
{
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.AppName = QStringLiteral("Brelvo");
    g.MyName = QStringLiteral("Eve");
    g.Greeting = greeting;
    g.FocusOnChats = false;
    return g;
}

// The server's side of the operator taking the chat: the chat is his from now on.
inline void Accepting(FakeScript &script, qint64 connection = 17,
                      const QString &name = QStringLiteral("Alice"))
{
    script.Expect(QStringLiteral("@CHAT:%1").arg(connection))
        .Send(chatevents::inState(QStringLiteral("mine"), connection, name))
        .Send(QStringLiteral("@CHATACCEPTED:UID-%1").arg(connection));
}

// The same, but the server holds its acceptance until the test lets it go ("@LETGO:" and the
// connection), so that the operator can do something between his take and its answer.
inline void AcceptingWhenLetGo(FakeScript &script, qint64 connection, const QString &name)
{
    script.Expect(QStringLiteral("@CHAT:%1").arg(connection))
        .Expect(QStringLiteral("@LETGO:%1").arg(connection))
        .Send(chatevents::inState(QStringLiteral("mine"), connection, name))
        .Send(QStringLiteral("@CHATACCEPTED:UID-%1").arg(connection));
}

using ::PageHolds;
using ::WithoutPolls;

// Whether the chat window shows chat UID uid; one listed beside the chat shown (it came while
// another was shown) is chosen from the window's list, as the operator would.
inline bool ShownOrChosen(const QString &uid)
{
    WindowChats *chat = WindowChats::Instance();
    if (!chat || !chat->GetCurrentChat())
        return false;
    const auto taken = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid);
    if (taken && chat->GetCurrentChat() != taken && chat->ListChatIndex(uid) >= 0)
        chat->ListChats()->SetListIndex(chat->ListChatIndex(uid));
    return chat->GetCurrentChat()->ChatSession.ChatUID == uid;
}

// The operator clicks into a window that came up by itself without taking the keyboard, once its
// first second is over (until then it hands the keyboard back to where he typed).
inline void ClickInto(QWidget &window)
{
    if (!QTest::qWaitFor(
            [&window] { return !window.findChild<QObject *>(QStringLiteral("brelvoKeyboardKeeper")); }, 5000))
        qFatal("the window did not settle");
    window.activateWindow();
    if (!QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 10000))
        qFatal("the window did not come to the front");
}

// The fake server and the main window logged in to it; Stop in the test's cleanup.
class MainWindowOnServer
{
public:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MainWindow> window;

    // A fresh server running the script, and the main window logging in to it.
    MainWindow &LogIn(const FakeScript &script)
    {
        server = std::make_unique<FakeServer>();
        if (!server->ListenPlain())
            qFatal("the fake server does not listen");
        server->SetScript(script);
        return Start();
    }
    // The main window logging in to the server as it is.
    MainWindow &Start()
    {
        LogInToFakeServer(*server);
        window = std::make_unique<MainWindow>();
        StartSessionPromptly(*window);
        window->SetupWindow();
        window->show();
        return *window;
    }
    void Stop()
    {
        window.reset();
        server.reset();
    }

    // Takes chat UID-<connection> from the main window, as the operator's Take does (from the
    // list, or a click on the chats board when it has the focus), and waits for the chat window
    // on it. A chat listed beside the chat shown is then chosen from the chat window's list, and
    // the operator clicks into the window, which came up without taking the keyboard.
    WindowChats &Take(qint64 connection = 17, bool clickInto = true)
    {
        const QString uid = QStringLiteral("UID-%1").arg(connection);
        // The login and the windows' start come first: slow on a loaded machine, stuck only past
        // the bound. The take itself has its own limits below.
        if (!QTest::qWaitFor(
                [uid] { return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid) != nullptr; },
                kStuckMs))
            qFatal("the chat request did not arrive; the server received: %s", qPrintable(Received()));
        MainWindow &w = *window;
        // The operator's click there brings the main window to the front.
        w.activateWindow();
        if (!QTest::qWaitFor([&w] { return w.isActiveWindow(); }, 10000))
            qFatal("the main window did not come to the front");
        if (!modGlobals::Globals->FocusOnChats) {
            const bool selected = QTest::qWaitFor(
                [&w, uid] {
                    ListBox &list = *w.ListChats();
                    for (int row = 0; row < list.model()->rowCount(); ++row) {
                        if (list.RowTag(row) == uid) {
                            list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                                                   QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
                            return true;
                        }
                    }
                    return false;
                },
                10000);
            if (!selected)
                qFatal("the chat request is not listed");
            w.findChild<ChatTakingPanel *>()->StartChat();
        } else {
            w.findChild<ChatsListPanel *>()->HTMLChatsList_CancelLoad(
                QStringLiteral("chat://%1").arg(connection));
        }
        const bool open = QTest::qWaitFor([uid] { return ShownOrChosen(uid); }, 10000);
        if (!open)
            qFatal("the chat window did not open on the chat; the server received: %s",
                   qPrintable(Received()));
        WindowChats &chat = *WindowChats::Instance();
        if (clickInto)
            ClickInto(chat);
        return chat;
    }

private:
    QString Received() const { return server->AllReceived().join(QLatin1Char('|')); }
};

} // namespace chatserver
