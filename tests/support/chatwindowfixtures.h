#pragma once
// The chat window's tests: the main window as the chat window sees it, and chats of every kind in
// the chats list (site 1 "shop.example", this operator on connection 5).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

#include <QCoreApplication>
#include <QEvent>

#include "model/autobusy.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "session/sessionports.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"

namespace chatwindowfixtures {

constexpr int kMe = 5;

inline clsGlobals &g()
{
    return *modGlobals::Globals;
}

// The main window as the chat window sees it: every call written to one list.
class MainChatsRecorder : public ChatCoordination, public MainChatsList
{
public:
    QStringList calls;
    void UpdateChatsList() override { calls << QStringLiteral("UpdateChatsList"); }
    void UpdateOperatorNames() override { calls << QStringLiteral("UpdateOperatorNames"); }
    void VisitorsListed(const clsVisitor *) override {}
    void StopWaitingTimer() override {}
    void CloseAllChats(bool close) { calls << QStringLiteral("CloseAllChats(%1)").arg(close); }
};

enum class Kind { Own, OwnFinished, Monitored, MonitoredFinished, O2O, Waiting, Others };

// A chat of site 1 ("shop.example") for visitor conn, in the list.
inline std::shared_ptr<clsChattingVisitor> addChat(Kind kind, qint64 conn, const QString &name,
                                                   const QString &uid)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->Connection = conn;
    chat->Name = name;
    chat->IPAddress = QStringLiteral("10.0.0.%1").arg(conn);
    chat->Domain = QStringLiteral("shop.example");
    chat->ChatSession.ChatUID = uid;
    chat->TalkingToConnection = kMe;
    switch (kind) {
    case Kind::Own:
        break;
    case Kind::OwnFinished:
        chat->ChatSession.IsFinishedByVisitor = true;
        break;
    case Kind::Monitored:
        chat->TalkingToConnection = 7;
        chat->ChatSession.IsMonitoredByMe = true;
        break;
    case Kind::MonitoredFinished:
        chat->TalkingToConnection = 7;
        chat->ChatSession.IsMonitoredByMe = true;
        chat->ChatSession.IsFinishedByVisitor = true;
        break;
    case Kind::O2O:
        chat->ChatSession.IsOtherOperator = true;
        chat->Domain.clear();
        break;
    case Kind::Waiting:
        chat->TalkingToConnection = 0;
        break;
    case Kind::Others:
        chat->TalkingToConnection = 9;
        break;
    }
    modGlobals::ChattingVisitors->Append(chat);
    return chat;
}

// The site every chat of addChat belongs to, translation on.
inline void addShop()
{
    QStringList site(30);
    site[0] = QStringLiteral("1");
    site[1] = QStringLiteral("Shop");
    site[2] = QStringLiteral("shop.example");
    site[9] = QStringLiteral("Y");
    modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
}

// The sheets open over the chat window.
inline QList<QMessageBox *> Sheets(QWidget *window)
{
    QList<QMessageBox *> open;
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            open << box;
    }
    return open;
}

// The menus built at run time, after the fixed File, Edit and Chat Session menus, by name in the
// bar's order.
inline QStringList TopMenus(const WindowChats &w)
{
    static const QStringList fixed{"FileMenu", "EditMenu", "ChatSessionMenu"};
    QStringList names;
    for (const QAction *action : w.menuBar()->actions()) {
        if (action->menu() && !fixed.contains(action->menu()->objectName()))
            names << action->menu()->objectName();
    }
    return names;
}

// A menu that a click opened: what it showed ("-" for a separator, texts as the menu holds them),
// read while it was open; it is closed again. No menu: nothing opened.
struct OpenedMenu
{
    QPointer<QMenu> menu;
    QStringList entries;
    std::unique_ptr<QTimer> watch;
};

// A click at the point of the widget (its middle when none is given), as the mouse makes it. A menu
// that opens on it may run its own loop inside the click: it is read and closed from there.
inline std::shared_ptr<OpenedMenu> ClickOpeningMenu(QWidget *widget, QPoint at = QPoint())
{
    auto opened = std::make_shared<OpenedMenu>();
    opened->watch = std::make_unique<QTimer>();
    opened->watch->setInterval(5);
    QObject::connect(opened->watch.get(), &QTimer::timeout, [weak = std::weak_ptr<OpenedMenu>(opened)] {
        const auto seen = weak.lock();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!seen || !menu)
            return;
        seen->watch->stop();
        seen->menu = menu;
        for (const QAction *action : menu->actions())
            seen->entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
    });
    opened->watch->start();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    return opened;
}

// Presses the button of the one open sheet whose caption is given.
inline bool Answer(QWidget *window, const QString &caption)
{
    const QList<QMessageBox *> open = Sheets(window);
    if (open.size() != 1)
        return false;
    for (QAbstractButton *button : open.first()->buttons()) {
        if (button->text().remove(QLatin1Char('&')) == caption) {
            button->click();
            return true;
        }
    }
    return false;
}

// The chat window alone, its neighbours recorders: the commands written, the statuses set, the
// main window's calls. Start in a test's init, Stop in its cleanup.
class ChatWindowBench
{
public:
    QStringList sent;
    QStringList statuses;
    // False: the send routine writes nothing and says so.
    bool connected = true;
    MainChatsRecorder mainWindow;
    // Opens the window with the neighbours above.
    std::unique_ptr<ChatWindowPort> port;
    // E-mail and tickets as the window asks for them; nullptr: none.
    ChatFollowUp *followUp = nullptr;

    // Fresh models with site 1, this operator Eve on connection kMe, no greeting.
    void Start(Translator *translator = nullptr)
    {
        modGlobals::CreateObjects();
        g().MyConnection = kMe;
        g().MyName = QStringLiteral("Eve");
        g().Greeting = QString();
        addShop();
        sent.clear();
        statuses.clear();
        mainWindow.calls.clear();
        connected = true;
        followUp = nullptr;
        SetTranslator(translator);
    }
    void SetTranslator(Translator *translator)
    {
        WindowChats::Neighbours n;
        n.send = [this](const QString &command) {
            if (connected)
                sent << command;
            return connected;
        };
        n.closeAllChats = [this](bool close) { mainWindow.CloseAllChats(close); };
        n.refreshMainChatsList = [this] { mainWindow.UpdateChatsList(); };
        n.translator = translator;
        n.followUp = followUp;
        m_translator = translator;
        n.releaseAutoBusy = [this] {
            AutoBusy::Release([this](int status, bool fromServer) {
                statuses << QStringLiteral("%1,%2").arg(status).arg(fromServer);
            });
        };
        port = std::make_unique<ChatWindowPort>(n);
    }
    // The window made from now on asks f for e-mail and tickets.
    void SetFollowUp(ChatFollowUp *f)
    {
        followUp = f;
        SetTranslator(m_translator);
    }
    void Stop()
    {
        if (WindowChats *w = WindowChats::Instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g().ChatWindowActive = false;
        port.reset();
    }
    // Opened as the operator opens it: in front, with the keyboard.
    WindowChats &Open()
    {
        WindowChats &w = port->OpenWindow();
        w.Show(ChatOpening::Asked);
        return w;
    }
    // The window open on chat, its requests answered already; nothing recorded yet.
    WindowChats &OpenOn(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        chat->ChatSession.PreviousChatsReceived = true;
        chat->VisitDetail->Received = true;
        WindowChats &w = Open();
        w.SetCurrentChat(chat, ChatOpening::Asked);
        w.StartChat();
        sent.clear();
        mainWindow.calls.clear();
        return w;
    }

private:
    Translator *m_translator = nullptr;
};

} // namespace chatwindowfixtures
