// The chat window's menu bar and commands: the menus as built, the enabling by the kind of the
// current chat, each command name reaching its action, and blocking a visitor.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QWidgetAction>

#include "core/debugnotes.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/testmain.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatcommands.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatmenus.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/windowchats.h"
#include "ui/dialogs/windowpushpage.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/dialogs/windowsendfile.h"
#include "ui/tickets/chatfollowup.h"

using namespace chatfixtures;
using namespace chatwindowfixtures;

namespace {

// E-mail and tickets as the chat window asks for them, one text per call.
class RecordingFollowUp : public ChatFollowUp
{
public:
    // The fake opens nothing and only logs here, in call order, so a test can compare the whole
    // list, for example "email Ann" followed by "ticket Ann".
    QStringList calls;
    void emailTranscript(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *) override
    {
        // The + binds tighter than <<, so prefix and name go in as one entry. A null chat is
        // logged as "none" instead of being dereferenced.
        calls << QStringLiteral("email ") + (chat ? chat->Name : QStringLiteral("none"));
    }
    // The widget passed with the latest ticket request; null until raiseTicket() has run once.
    QWidget *ticketOver = nullptr;
    void raiseTicket(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *from) override
    {
        calls << QStringLiteral("ticket ") + (chat ? chat->Name : QStringLiteral("none"));
        ticketOver = from;
    }
};

// "name|text|shortcut" for every entry of a menu; "-" for a separator.
QStringList Entries(QMenu *menu)
{
    QStringList entries;
    for (QAction *item : menu->actions()) {
        // The conditional needs its parentheses because << binds tighter than ?:. An action
        // without a shortcut gives an empty last field, so its entry ends in a bar, as in
        // "miCloseChat|Close Chat|".
        entries << (item->isSeparator() ? QStringLiteral("-")
                                        : item->objectName() + QLatin1Char('|') + item->text() +
                                              QLatin1Char('|') + item->shortcut().toString());
    }
    return entries;
}

// "name|caption|kind" for every toolbar item, kinds as the window shows them.
QStringList ToolbarItems(toolChat *bar)
{
    QStringList items;
    for (QAction *item : bar->actions()) {
        // "push" is what remains when no test below matches. The order of the tests decides: a
        // checkable button that also had a menu would be listed as "toggle", because the menu is
        // looked at last.
        QString kind = QStringLiteral("push");
        if (item->isSeparator())
            kind = QStringLiteral("separator");
        else if (auto *space = qobject_cast<QWidgetAction *>(item))
            kind = bar->widgetForAction(space)->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding
                       ? QStringLiteral("flexible space")
                       : QStringLiteral("space");
        else if (item->isCheckable())
            kind = QStringLiteral("toggle");
        else if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item));
                 button && button->menu())
            kind = QStringLiteral("drop-down");
        items << item->objectName() + QLatin1Char('|') + item->text() + QLatin1Char('|') + kind;
    }
    return items;
}

// A click on a toolbar button as the operator makes it.
void Click(toolChat *bar, QAction *item)
{
    QWidget *button = bar->widgetForAction(item);
    // In a helper a failing QVERIFY returns from the helper only. The failure is recorded, but the
    // calling test goes on with its next line. The null check comes first, so an action without a
    // widget is reported instead of crashing.
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
}

const QStringList kGoverned{"miReassign", "miRequestMonitoring", "miBlock", "miRequestFile", "miTranslate"};

} // namespace

// Each test gets a freshly started bench, adds the chats it needs, opens the window, then acts
// through a menu item, a toolbar click or Commands(). Results are read from bench.sent (the frames
// that went out), the sheets over the window and the chat objects themselves. The numbers and
// texts given to addChat come back in the expectations: 17 is the number in "@LEAVE:17", "U1" the
// key under which the chat is looked up.
class TestChatActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { bench.Start(); }
    void cleanup()
    {
        // Windows of these two classes may still be open when a test stops at a failed check, and
        // would then be found by the next test through Existing(). topLevelWidgets() returns its
        // list by value, so closing a window does not change the list being walked.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<WindowPushPage *>(top) || qobject_cast<WindowSelectSkill *>(top))
                top->close();
        }
        bench.Stop();
    }

    void menuBarAsBuilt()
    {
        WindowChats &w = bench.Open();
        QStringList menus;
        for (QAction *menu : w.MenuBarChat()->actions())
            menus << menu->menu()->objectName() + QLatin1Char('|') + menu->text();
        // The fixed three, then the menus built as the window opens (no canned responses here).
        QCOMPARE(menus, (QStringList{"FileMenu|&File", "EditMenu|&Edit", "ChatSessionMenu|Chat Session",
                                     "miTransfer|Transfer Chat"}));
        // Menus are fetched by position. The comparison above has already fixed the order, so 0, 1
        // and 2 are File, Edit and Chat Session.
        const auto menu = [&w](int i) { return w.MenuBarChat()->actions().at(i)->menu(); };
        QCOMPARE(Entries(menu(0)), (QStringList{"miLeaveChat|Leave Chat|Ctrl+L", "miCloseChat|Close Chat|",
                                                "-", "miPrint|Print|Ctrl+P", "miEmail|Send Via Email|Ctrl+E",
                                                "-", "miQuit|&Quit|Ctrl+Q"}));
        QCOMPARE(Entries(menu(1)),
                 (QStringList{"EditUndo|&Undo|Ctrl+Z", "-", "EditCut|Cu&t|Ctrl+X", "EditCopy|&Copy|Ctrl+C",
                              "EditPaste|&Paste|Ctrl+V", "EditClear|&Delete|", "-",
                              "EditSelectAll|Select &All|Ctrl+A"}));
        QCOMPARE(Entries(menu(2)),
                 (QStringList{"miRequestMonitoring|Request Monitoring|", "miRequestFile|Request File|",
                              "miReassign|Reassign Skills|", "miTicket|Raise Ticket|", "-",
                              "miSendFile|Send File|", "-", "miTranslate|Enable Translation|", "-",
                              "miBlock|Block Visitor|"}));
        // Entries() does not record whether an item is checkable, so the one toggle of this menu
        // is checked separately.
        QVERIFY(w.MenuItem(QStringLiteral("miTranslate"))->isCheckable());
    }

    void toolbarAsBuilt()
    {
        WindowChats &w = bench.Open();
        QCOMPARE(
            ToolbarItems(w.ToolbarChat()),
            (QStringList{"miExit|Leave Chat|push", "miClose|Close Chat|push", "miTransfer|Transfer|drop-down",
                         "miCanned|Responses|push", "miPushPage|Push Page|push", "miUpload|Send File|push",
                         "miRequestFile|Request File|push", "miCoBrowse|Co Browse|toggle", "ToolItem2||space",
                         "ToolItem3||separator", "miTicket|Raise Ticket|push", "ToolItem4||separator",
                         "ToolItem1||flexible space", "miEmail|Email|push", "miPrint|Print|push"}));
        QCOMPARE(w.ToolbarChat()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        for (QAction *item : w.ToolbarChat()->actions()) {
            // Separators and spaces have an empty caption and are passed over; every captioned
            // item must have an icon.
            if (!item->text().isEmpty())
                QVERIFY2(!item->icon().isNull(), qPrintable(item->objectName()));
        }
        // Email and Print stand at the right end.
        w.resize(1200, 700);
        // The layout follows the resize only when events are processed, hence the retrying check.
        // Print passes when its right edge lies within about 80 pixels of the bar's: on a bar 1200
        // wide it must be beyond 1120.
        QTRY_VERIFY(w.ToolbarChat()
                        ->widgetForAction(w.ToolbarChat()->Item(QStringLiteral("miPrint")))
                        ->geometry()
                        .right() > w.ToolbarChat()->width() - 80);
        // The transfer menu opened with the window hangs on the button and on the menu bar.
        QToolButton *transfer = w.ToolbarChat()->TransferButton();
        // The very same QMenu object is expected, not one with equal entries.
        QCOMPARE(transfer->menu(), w.Menus().TransferDropDown());
        // InstantPopup makes a press on any part of the button open the menu, which
        // toolbarClicks() relies on when it clicks the body.
        QCOMPARE(transfer->popupMode(), QToolButton::InstantPopup);
        QVERIFY(w.TopMenu(QStringLiteral("miTransfer")));
    }

    void toolbarClicks()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        toolChat *bar = w.ToolbarChat();
        // A click on the body of "Transfer" opens its menu and does nothing else: no frame, the chat
        // stays.
        const qsizetype before = bench.sent.size();
        const auto shown = ClickOpeningMenu(bar->widgetForAction(bar->Item(QStringLiteral("miTransfer"))));
        // The menu is recorded only once it has popped up, so it is waited for before its pointer
        // is compared.
        QTRY_VERIFY(shown->menu);
        QCOMPARE(shown->menu.data(), w.Menus().TransferDropDown());
        // The count is compared rather than the list tested for emptiness, so only frames caused
        // by the click matter.
        QCOMPARE(bench.sent.size(), before);
        QCOMPARE(w.GetCurrentChat(), chat);
        // "Co Browse" twice: pushed, then released.
        Click(bar, bar->Item(QStringLiteral("miCoBrowse")));
        // Both the window's mode and the button's checked state are tested after each click, since
        // one could flip without the other.
        QVERIFY(w.CobrowseActive());
        QVERIFY(bar->Item(QStringLiteral("miCoBrowse"))->isChecked());
        Click(bar, bar->Item(QStringLiteral("miCoBrowse")));
        QVERIFY(!w.CobrowseActive());
        QVERIFY(!bar->Item(QStringLiteral("miCoBrowse"))->isChecked());
        // "Request File" reaches the server.
        Click(bar, bar->Item(QStringLiteral("miRequestFile")));
        QCOMPARE(bench.sent.last(), QStringLiteral("@FILEREQUEST:17"));
        // "Responses" opens the suggestions beside the window; again closes them.
        Click(bar, bar->Item(QStringLiteral("miCanned")));
        QVERIFY(WindowSuggestedCanned::Existing() && WindowSuggestedCanned::Existing()->isVisible());
        Click(bar, bar->Item(QStringLiteral("miCanned")));
        // The sheet may be destroyed or merely hidden after closing; either counts as closed.
        QTRY_VERIFY(!WindowSuggestedCanned::Existing() || !WindowSuggestedCanned::Existing()->isVisible());
        // "Send File" opens its sheet.
        Click(bar, bar->Item(QStringLiteral("miUpload")));
        QTRY_VERIFY(WindowSendFile::Existing() && WindowSendFile::Existing()->isVisible());
        WindowSendFile::Existing()->close();
        // "Close Chat" asks first; "Leave Chat" leaves at once.
        Click(bar, bar->Item(QStringLiteral("miClose")));
        QTRY_COMPARE(Sheets(&w).size(), 1);
        // Rejecting the question keeps the chat open, so "Leave Chat" below still has chat 17 to
        // leave.
        Sheets(&w).first()->reject();
        Click(bar, bar->Item(QStringLiteral("miExit")));
        // Only the newest frame is compared, because the file request sent earlier in this test is
        // still in the list.
        QCOMPARE(bench.sent.last(), QStringLiteral("@LEAVE:17"));
    }

    void enablingByKind_data()
    {
        // The kind travels as an int because "no chat" has no Kind value. "ok" is the expected
        // state of the items that need a chat of the operator's own, finished or not.
        QTest::addColumn<int>("kind"); // -1: no current chat
        QTest::addColumn<bool>("ok");
        QTest::newRow("none") << -1 << false;
        QTest::newRow("own") << int(Kind::Own) << true;
        QTest::newRow("own, finished") << int(Kind::OwnFinished) << true;
        QTest::newRow("monitored") << int(Kind::Monitored) << false;
        QTest::newRow("operator") << int(Kind::O2O) << false;
    }
    void enablingByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        WindowChats &w =
            kind < 0 ? bench.Open()
                     : bench.OpenOn(addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        w.EnableMenus();
        // The item's name is the failure message, so a failing row tells which item in the loop
        // was wrong.
        for (const char *name : {"miReassign", "miRequestMonitoring", "miBlock", "miRequestFile"})
            QVERIFY2(w.MenuItem(QLatin1String(name))->isEnabled() == ok, name);
        // No language: translation is not possible.
        QVERIFY(!w.MenuItem(QStringLiteral("miTranslate"))->isEnabled());
        for (const char *name :
             {"miLeaveChat", "miCloseChat", "miPrint", "miEmail", "miQuit", "miTicket", "miSendFile"})
            QVERIFY2(w.MenuItem(QLatin1String(name))->isEnabled(), name);
        // The toolbar: the own chat's buttons; co-browsing also for a monitored chat; the rest always.
        const bool coBrowse = kind >= 0 && Kind(kind) != Kind::O2O;
        for (const char *name : {"miClose", "miTransfer", "miUpload", "miRequestFile", "miPushPage"})
            QVERIFY2(w.ToolButton(QLatin1String(name))->isEnabled() == ok, name);
        // A monitored chat gives true here while "ok" is false, so this button cannot be checked
        // in the loop above. The test for kind >= 0 comes first so that -1 is never converted to a
        // Kind.
        QCOMPARE(w.ToolButton(QStringLiteral("miCoBrowse"))->isEnabled(), coBrowse);
        for (const char *name : {"miExit", "miCanned", "miTicket", "miEmail", "miPrint"})
            QVERIFY2(w.ToolButton(QLatin1String(name))->isEnabled(), name);
    }

    // Every item row of the command table stands in its bar with the row's caption, shortcut and
    // kind, and is enabled as the row says for each kind of current chat.
    void commandTableRows_data() { enablingByKind_data(); }
    void commandTableRows()
    {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        // With a translation host and the visitor's "de" differing from the operator's "en",
        // translation is possible for an own chat. The translation row can then be held to the
        // same "ok" as the other rows; in enablingByKind(), without a language, it stays disabled.
        g().MyLanguage = QStringLiteral("en");
        g().TranslationHost = QStringLiteral("translate.example");
        std::shared_ptr<clsChattingVisitor> chat;
        if (kind >= 0) {
            chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
            chat->Language = QStringLiteral("de");
        }
        WindowChats &w = chat ? bench.OpenOn(chat) : bench.Open();
        using C = ChatCommands;
        for (const C::Command &row : C::Table()) {
            // Only items and toggles are compared here; rows of other kinds are skipped.
            if (row.kind != C::Kind::Item && row.kind != C::Kind::Toggle)
                continue;
            const QString name = QString::fromUtf8(row.name);
            // A name such as miRequestFile exists in both bars, so the row's place decides which
            // of the two actions is examined.
            QAction *item = row.place == C::Place::Toolbar ? w.ToolButton(name) : w.MenuItem(name);
            QVERIFY2(item, row.name);
            QCOMPARE(item->text(), QString::fromUtf8(row.caption));
            QCOMPARE(item->shortcut(), row.shortcut);
            QCOMPARE(item->isCheckable(), row.kind == C::Kind::Toggle);
            // The three cases in turn: Always is true even without a chat; VisitorChat needs a
            // chat that is not with another operator, so a monitored one passes; anything else
            // follows "ok". For a monitored chat this gives true, true and false.
            const bool expected = row.when == C::When::Always        ? true
                                  : row.when == C::When::VisitorChat ? chat && Kind(kind) != Kind::O2O
                                                                     : ok;
            QVERIFY2(item->isEnabled() == expected, row.name);
        }
    }

    void translationItem_data()
    {
        QTest::addColumn<bool>("siteOn");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("possible");
        QTest::newRow("possible") << true << "de" << true;
        QTest::newRow("site off") << false << "de" << false;
        QTest::newRow("no language") << true << "" << false;
        // "EN" against the operator's "en" must count as the same language, so the comparison has
        // to ignore letter case.
        QTest::newRow("own language, other case") << true << "EN" << false;
    }
    void translationItem()
    {
        QFETCH(bool, siteOn);
        QFETCH(QString, language);
        QFETCH(bool, possible);
        g().MyLanguage = QStringLiteral("en");
        g().TranslationHost = QStringLiteral("translate.example");
        // The site is switched off before the window opens, because the item's state is checked
        // right after OpenOn() with no further refresh.
        if (!siteOn)
            modGlobals::Sites->SiteFromKey(QStringLiteral("1"))->TranslationActive = false;
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        chat->Language = language;
        WindowChats &w = bench.OpenOn(chat);
        QAction *item = w.MenuItem(QStringLiteral("miTranslate"));
        QCOMPARE(item->isEnabled(), possible);
        // The rest switches translation on, which makes sense only in the row where the item is
        // enabled.
        if (!possible)
            return;
        QVERIFY(!item->isChecked());
        // Triggering a checkable action flips its check mark, and the chat's IsTranslating flag
        // has to follow. It is a local switch: the check two lines on expects no frame.
        item->trigger();
        QVERIFY(chat->ChatSession.IsTranslating);
        QVERIFY(item->isChecked());
        QVERIFY(bench.sent.isEmpty());
        // A chat that cannot be translated disables the item and leaves its mark.
        auto other = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        // Switching chats takes both calls: SetCurrentChat() names the chat and FillCurrentChat()
        // brings the window in line with it. "Bo" was given no language, so he cannot be
        // translated.
        w.SetCurrentChat(other);
        w.FillCurrentChat();
        QVERIFY(!item->isEnabled());
        QVERIFY(item->isChecked());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("frames");
        // An empty text means that the transcript is not looked at, not that it must be unchanged.
        QTest::addColumn<QString>("line"); // the newest transcript line after
        QTest::newRow("miRequestMonitoring")
            << "miRequestMonitoring" << QStringList{"@REQUESTMONITOR:17"} << "";
        QTest::newRow("miRequestFile")
            << "miRequestFile" << QStringList{"@FILEREQUEST:17"} << "Requested Upload Of File ";
        QTest::newRow("miTransfer does nothing") << "miTransfer" << QStringList{} << "";
        QTest::newRow("unknown does nothing") << "miNothing" << QStringList{} << "";
        QTest::newRow("miExit leaves") << "miExit" << QStringList{"@LEAVE:17"} << "";
        QTest::newRow("letter case ignored") << "MIEXIT" << QStringList{"@LEAVE:17"} << "";
    }
    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, frames);
        QFETCH(QString, line);
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        // A second chat keeps the leaving rows from being about the operator's last chat, where
        // the window closes as well.
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(chat);
        w.Commands().RunCommand(name);
        // The whole list is compared, so a frame too many fails as well. For the rows that do
        // nothing the list must be empty, which also means that opening the window leaves nothing
        // in it.
        QCOMPARE(bench.sent, frames);
        if (!line.isEmpty()) {
            QCOMPARE(chat->ChatSession.List.last().ChatText, line);
            // The note must be marked as the operator's line, not the visitor's.
            QVERIFY(chat->ChatSession.List.last().Operator);
        }
    }

    void requestMonitoringTwiceAsksTwice()
    {
        WindowChats &w = bench.OpenOn(addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        w.MenuItem(QStringLiteral("miRequestMonitoring"))->trigger();
        w.MenuItem(QStringLiteral("miRequestMonitoring"))->trigger();
        // Nothing holds back a repeated request: two triggers give two equal frames.
        QCOMPARE(bench.sent, (QStringList{"@REQUESTMONITOR:17", "@REQUESTMONITOR:17"}));
    }

    void requestFileNotWrittenNotesNothing()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        WindowChats &w = bench.OpenOn(chat);
        // The connection is dropped only after the window has opened, so that the command alone
        // meets the failure.
        bench.connected = false;
        w.Commands().RunCommand(QStringLiteral("miRequestFile"));
        // The transcript note depends on the frame having been written: no "Requested Upload Of
        // File" line may appear, only the one "Not Connected" sheet.
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Not Connected"));
    }

    void followUpsAndDialogs()
    {
        RecordingFollowUp followUp;
        bench.SetFollowUp(&followUp);
        WindowChats &w = bench.Open();
        // Without a chat: no e-mail, no push page; a ticket without chat details.
        w.Commands().RunCommand(QStringLiteral("miEmail"));
        w.Commands().RunCommand(QStringLiteral("miPushPage"));
        w.Commands().RunCommand(QStringLiteral("miTicket"));
        // One entry out of three commands shows that the e-mail request was dropped before it
        // reached the follow-up, while the ticket request went through with a null chat.
        QCOMPARE(followUp.calls, QStringList{"ticket none"});
        QVERIFY(!WindowPushPage::Existing() || !WindowPushPage::Existing()->isVisible());

        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        // The returned reference is ignored and w is used further on, so the test relies on this
        // call acting on the window already open.
        bench.OpenOn(chat);
        followUp.calls.clear();
        w.MenuItem(QStringLiteral("miEmail"))->trigger();
        w.Commands().RunCommand(QStringLiteral("miTicket"));
        // The menu item and the command by name are used in turn; both must hand over the current
        // chat, Ann, and not the other open one.
        QCOMPARE(followUp.calls, (QStringList{"email Ann", "ticket Ann"}));
        QCOMPARE(followUp.ticketOver, &w); // the form stands over the chat window
        w.Commands().RunCommand(QStringLiteral("miPushPage"));
        QTRY_VERIFY(WindowPushPage::Existing() && WindowPushPage::Existing()->isVisible());
        QCOMPARE(WindowPushPage::Existing()->ThisChat(), chat);
        WindowPushPage::Existing()->close();
        w.MenuItem(QStringLiteral("miReassign"))->trigger();
        QTRY_VERIFY(WindowSelectSkill::Existing() && WindowSelectSkill::Existing()->isVisible());
        WindowSelectSkill::Existing()->close();
        // The menu's "Send File" and the toolbar's command open one sheet, on the current chat.
        w.MenuItem(QStringLiteral("miSendFile"))->trigger();
        QTRY_VERIFY(WindowSendFile::Existing() && WindowSendFile::Existing()->isVisible());
        WindowSendFile::Existing()->close();
        // The first sheet must be gone before the second way is tried; otherwise the visibility
        // check after miUpload could be met by the old sheet.
        QTRY_VERIFY(!WindowSendFile::Existing() || !WindowSendFile::Existing()->isVisible());
        w.Commands().RunCommand(QStringLiteral("miUpload"));
        QTRY_VERIFY(WindowSendFile::Existing() && WindowSendFile::Existing()->isVisible());
        WindowSendFile::Existing()->close();
    }

    void sendFileOnlyIntoOwnChats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("own") << int(Kind::Own) << true;
        QTest::newRow("monitored") << int(Kind::Monitored) << false;
        QTest::newRow("operator") << int(Kind::O2O) << false;
    }
    void sendFileOnlyIntoOwnChats()
    {
        QFETCH(int, kind);
        QFETCH(bool, opens);
        WindowChats &w = bench.OpenOn(addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        // The item is enabled for every kind of chat, as enablingByKind() checks, so for a
        // monitored or operator chat the refusal has to come from the command itself.
        w.MenuItem(QStringLiteral("miSendFile"))->trigger();
        // This is checked at once, without retrying, so the sheet must be visible by the time
        // trigger() returns. The && yields a bool, the type QCOMPARE needs to match "opens".
        QCOMPARE(WindowSendFile::Existing() && WindowSendFile::Existing()->isVisible(), opens);
        if (WindowSendFile::Existing())
            WindowSendFile::Existing()->close();
    }

    void coBrowseAndResponsesFlip()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        // The second chat is there to be switched to while co-browsing is on.
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(a);
        w.Commands().RunCommand(QStringLiteral("miCoBrowse"));
        QVERIFY(w.CobrowseActive());
        // The mode is the window's, not the chat's.
        w.SetCurrentChat(b);
        w.FillCurrentChat();
        QVERIFY(w.CobrowseActive());
        w.Commands().RunCommand(QStringLiteral("miCoBrowse"));
        QVERIFY(!w.CobrowseActive());
        w.Commands().RunCommand(QStringLiteral("miCanned"));
        QVERIFY(w.GetCannedResponsesActive());
        QVERIFY(WindowSuggestedCanned::Existing() && WindowSuggestedCanned::Existing()->isVisible());
        // The suggestions belong to the chat that is current when they are opened, here the second
        // one.
        QCOMPARE(WindowSuggestedCanned::Existing()->ThisChat(), b);
        w.Commands().RunCommand(QStringLiteral("miCanned"));
        QVERIFY(!w.GetCannedResponsesActive());
        QTRY_VERIFY(!WindowSuggestedCanned::Existing() || !WindowSuggestedCanned::Existing()->isVisible());
    }

    void quitClosesOnlyTheChatWindow()
    {
        WindowChats &w = bench.Open();
        w.MenuItem(QStringLiteral("miQuit"))->trigger();
        // The window is gone by now, so w must not be used after the trigger; only the static
        // Instance() and the globals are read.
        QVERIFY(!WindowChats::Instance());
        QVERIFY(!g().ChatWindowActive);
    }

    void block_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("wrapUpDone");
        QTest::addColumn<QStringList>("frames"); // empty: no sheet
        // The frames are listed in the order they must go out: the block, then a wrap-up already
        // chosen, then the close. A finished chat sends the block alone, and the monitored and
        // operator rows expect neither a frame nor a sheet.
        const QString block = QStringLiteral("@BLOCK:10.0.0.17");
        QTest::newRow("own, wrap-up undone")
            << int(Kind::Own) << false << QStringList{block, "@CLOSECHAT:17"};
        QTest::newRow("own, wrap-up done")
            << int(Kind::Own) << true
            << QStringList{block, "@CHATWRAPUPCOMPLETE:1:U1:Sale Done", "@CLOSECHAT:17"};
        QTest::newRow("finished") << int(Kind::OwnFinished) << false << QStringList{block};
        QTest::newRow("monitored") << int(Kind::Monitored) << false << QStringList{};
        QTest::newRow("operator") << int(Kind::O2O) << false << QStringList{};
    }
    void block()
    {
        QFETCH(int, kind);
        QFETCH(bool, wrapUpDone);
        QFETCH(QStringList, frames);
        auto chat = addChat(Kind(kind), 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        // With this second chat left, the window stays open after the block, which the last check
        // of the test needs.
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        clsChat &session = chat->ChatSession;
        // A wrap-up is required in every row, so the row with it undone shows that blocking closes
        // the chat without asking for one.
        session.WrapUpEnabled = true;
        session.WrapUpRequired = true;
        session.WrapUpOptions = QStringLiteral("Sale Done|No Sale");
        session.WrapUpDone = wrapUpDone;
        session.WrapUpValue = wrapUpDone ? QStringLiteral("Sale Done") : QString();
        WindowChats &w = bench.OpenOn(chat);
        // The command is called directly because miBlock is disabled for monitored and operator
        // chats, and triggering a disabled action does nothing. This way the command's own refusal
        // is tested.
        w.Commands().BlockVisitor();
        if (frames.isEmpty()) {
            QVERIFY(Sheets(&w).isEmpty());
            QVERIFY(bench.sent.isEmpty());
            return;
        }
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Block This Visitor?"));
        QVERIFY(Answer(&w, QStringLiteral("Block Visitor")));
        QCOMPARE(bench.sent, frames);
        // The local shared pointer keeps the chat object alive after it has left the collection,
        // so its transcript can still be read through "session".
        QCOMPARE(session.List.last().ChatText, QStringLiteral("Visitor Blocked"));
        QVERIFY(!modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1")));
        // No other sheet: neither the wrap-up demand nor the close confirmation.
        QVERIFY(Sheets(&w).isEmpty());
        QVERIFY(WindowChats::Instance());
    }

    void blockCancelledOrNotWritten()
    {
        auto chat = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        WindowChats &w = bench.OpenOn(chat);
        w.MenuItem(QStringLiteral("miBlock"))->trigger();
        QVERIFY(Answer(&w, QStringLiteral("Cancel")));
        QVERIFY(bench.sent.isEmpty());
        // Cancelling must leave the chat registered, since the second half of the test blocks the
        // same chat.
        QVERIFY(modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1")));

        bench.connected = false;
        w.Commands().BlockVisitor();
        QVERIFY(Answer(&w, QStringLiteral("Block Visitor")));
        // "Visitor Blocked" is noted only when the block was written, so the transcript stays
        // empty.
        QCOMPARE(chat->ChatSession.ListCount(), 0);
        // An own chat would send both a block and a close, yet the lost connection is reported in
        // a single sheet.
        QCOMPARE(Sheets(&w).size(), 1);
        QCOMPARE(Sheets(&w).first()->text(), QStringLiteral("Not Connected"));
        // Closed here all the same.
        QVERIFY(!modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("U1")));
    }

    void blockOfTheLastChatClosesTheWindow()
    {
        WindowChats &w = bench.OpenOn(addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1")));
        w.Commands().BlockVisitor();
        QVERIFY(Answer(&w, QStringLiteral("Block Visitor")));
        // Unlike in block(), no other chat was added, so closing this one takes the window with
        // it.
        QVERIFY(!WindowChats::Instance());
    }

    void blockActsOnTheChatItNamed()
    {
        auto a = addChat(Kind::Own, 17, QStringLiteral("Ann"), QStringLiteral("U1"));
        auto b = addChat(Kind::Own, 18, QStringLiteral("Bo"), QStringLiteral("U2"));
        // A third chat remains once the first is closed and the second removed, so the window is
        // not left without chats.
        addChat(Kind::Own, 19, QStringLiteral("Cy"), QStringLiteral("U3"));
        WindowChats &w = bench.OpenOn(a);
        w.Commands().BlockVisitor();
        // The main window opens another chat while the sheet is open.
        w.SetCurrentChat(b);
        w.StartChat();
        // Frames caused by switching chats are dropped, so the comparison below sees only what the
        // answer sends.
        bench.sent.clear();
        QVERIFY(Answer(&w, QStringLiteral("Block Visitor")));
        // Address and number are those of the first chat although the second is current: the sheet
        // keeps the chat it was opened for.
        QCOMPARE(bench.sent, (QStringList{"@BLOCK:10.0.0.17", "@CLOSECHAT:17"}));
        QCOMPARE(w.GetCurrentChat(), b);
        // A chat gone meanwhile is not blocked.
        w.Commands().BlockVisitor();
        // The chat leaves the collection while its sheet is open, but "b" still holds the object.
        // The command therefore has to look the chat up again, because a check that the object
        // still exists would pass.
        modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("U2"));
        bench.sent.clear();
        QVERIFY(Answer(&w, QStringLiteral("Block Visitor")));
        QVERIFY(bench.sent.isEmpty());
    }

private:
    // One bench serves all the tests; init() starts it and cleanup() stops it around each one, so
    // frames, chats and connection state do not carry over.
    ChatWindowBench bench;
};

// The moc file is included below because a class with Q_OBJECT is declared in this .cpp and not in
// a header; without it the test slots would have no meta-object code.
BRELVO_WIDGET_TEST_MAIN(TestChatActions)
#include "test_chatactions.moc"
