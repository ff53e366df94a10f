// The chat window's menu bar and the commands of its menus and toolbar: one table from a command's
// name to its action on the current chat, and the enabling of the commands by the kind of that chat.
// Blocking, monitoring requests, pushing a page and printing live here too.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWebEnginePage>

#include "core/debugnotes.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "session/translationservice.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatsheets.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"
#include "ui/common/namedmenu.h"
#include "ui/dialogs/windowpushpage.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/tickets/chatfollowup.h"

namespace {

// Follows the Globals pointer without a test, so the program must have set it before any command
// here reads the operator's name or language.
clsGlobals &G()
{
    return *modGlobals::Globals;
}

constexpr auto Ctrl = Qt::CTRL;

// The HTML view a focused widget belongs to (its page draws in a child widget); nullptr when none.
HtmlView *ViewOf(QWidget *widget)
{
    // The walk starts at the widget itself and goes up through its parents, so the view is found
    // both when it has the focus and when a widget inside it has.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<HtmlView *>(w))
            return view;
    }
    return nullptr;
}

} // namespace

// Builds the menus first and then wires their items by object name. A new item therefore needs an
// entry in one of the menu lists and, unless its name starts with Edit, one in the handlers table
// as well. Without a handler it shows in the menu but does nothing when chosen.
void WindowChats::CreateMenuBar()
{
    MenuBarChat = new QMenuBar(this);
    MenuBarChat->setObjectName(QStringLiteral("MenuBarChat"));
    // An entry with neither name nor caption stands for a dividing line.
    const NamedMenuItem separator{nullptr, nullptr};
    // "Close Chat" has no shortcut: Ctrl+X is Cut, and one key on two items fires neither.
    AddNamedMenu(MenuBarChat, "FileMenu", "&File",
                 {{"miLeaveChat", "Leave Chat", QKeySequence(Ctrl | Qt::Key_L)},
                  {"miCloseChat", "Close Chat", {}},
                  separator,
                  {"miPrint", "Print", QKeySequence(Ctrl | Qt::Key_P)},
                  {"miEmail", "Send Via Email", QKeySequence(Ctrl | Qt::Key_E)},
                  separator,
                  {"miQuit", "&Quit", QKeySequence(Ctrl | Qt::Key_Q)}});
    AddNamedMenu(MenuBarChat, "EditMenu", "&Edit",
                 {{"EditUndo", "&Undo", QKeySequence(Ctrl | Qt::Key_Z)},
                  separator,
                  {"EditCut", "Cu&t", QKeySequence(Ctrl | Qt::Key_X)},
                  {"EditCopy", "&Copy", QKeySequence(Ctrl | Qt::Key_C)},
                  {"EditPaste", "&Paste", QKeySequence(Ctrl | Qt::Key_V)},
                  {"EditClear", "&Delete", {}},
                  separator,
                  {"EditSelectAll", "Select &All", QKeySequence(Ctrl | Qt::Key_A)}});
    AddNamedMenu(MenuBarChat, "ChatSessionMenu", "Chat Session",
                 {{"miRequestMonitoring", "Request Monitoring", {}},
                  {"miRequestFile", "Request File", {}},
                  {"miReassign", "Reassign Skills", {}},
                  {"miTicket", "Raise Ticket", {}},
                  separator,
                  {"miSendFile", "Send File", {}},
                  separator,
                  {"miTranslate", "Enable Translation", {}},
                  separator,
                  {"miBlock", "Block Visitor", {}}});
    // Qt ignores setChecked on an action that isn't checkable, so this has to come before the mark
    // is ever set. MenuItem searches MenuBarChat, which means the member must be assigned and the
    // menu filled by now.
    MenuItem(QStringLiteral("miTranslate"))->setCheckable(true);
    setMenuBar(MenuBarChat);

    // Each item's handler, by the item's name; the Edit items act on the focused control.
    const QHash<QString, std::function<void()>> handlers{
        {QStringLiteral("miLeaveChat"), [this] { LeaveChat(false); }},
        {QStringLiteral("miCloseChat"), [this] { LeaveChat(true); }},
        {QStringLiteral("miPrint"), [this] { PrintChat(); }},
        {QStringLiteral("miEmail"), [this] { ProcessMenuAction(QStringLiteral("miEmail")); }},
        {QStringLiteral("miQuit"), [this] { close(); }},
        {QStringLiteral("miRequestMonitoring"),
         [this] { ProcessMenuAction(QStringLiteral("miRequestMonitoring")); }},
        {QStringLiteral("miRequestFile"), [this] { ProcessMenuAction(QStringLiteral("miRequestFile")); }},
        {QStringLiteral("miReassign"), [this] { ProcessMenuAction(QStringLiteral("miReassign")); }},
        {QStringLiteral("miTicket"), [this] { ProcessMenuAction(QStringLiteral("miTicket")); }},
        {QStringLiteral("miSendFile"), [this] { ProcessMenuAction(QStringLiteral("miUpload")); }},
        {QStringLiteral("miTranslate"), [this] { ProcessMenuAction(QStringLiteral("miTranslate")); }},
        {QStringLiteral("miBlock"), [this] { BlockVisitor(); }},
    };
    // The search stops at the bar's own children, so the items of a menu nested deeper would have
    // to be wired separately.
    for (QMenu *menu : MenuBarChat->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The enabled states match the current chat whenever a menu opens.
        connect(menu, &QMenu::aboutToShow, this, &WindowChats::EnableMenus);
        for (QAction *item : menu->actions()) {
            const QString name = item->objectName();
            if (item->isSeparator())
                continue;
            // The prefix is tested first, so a name starting with Edit goes to EditAction and the
            // handlers table isn't asked. For other names value() gives an empty function when
            // there is no entry; that tests false and the item stays unconnected.
            if (name.startsWith(QLatin1String("Edit")))
                connect(item, &QAction::triggered, this, [this, name] { EditAction(name); });
            else if (const auto handler = handlers.value(name))
                connect(item, &QAction::triggered, this, handler);
        }
    }
}

// Gives null before the menu bar exists and when no item has the name, so a caller that can't be
// sure of the item must test the result.
QAction *WindowChats::MenuItem(const QString &name) const
{
    return MenuBarChat ? MenuBarChat->findChild<QAction *>(name) : nullptr;
}

void WindowChats::ToolbarChat_Open()
{
    // The only build of these menus: operators and responses as they are when the window opens.
    CreateTransferMenu();
    CreateCannedResponseMenu();
}

// The name passes through unchanged, so a button works when its name is one that ProcessMenuAction
// tests for. That list has miExit and miClose where the File menu has miLeaveChat and miCloseChat.
void WindowChats::ToolbarChat_Action(const QString &name)
{
    ProcessMenuAction(name);
}

QAction *WindowChats::ToolButton(const QString &name) const
{
    // Looked up in the toolbar only: its buttons share names with menu items.
    return ToolbarChat ? ToolbarChat->findChild<QAction *>(name) : nullptr;
}

// The kind of the focused widget decides how the command is carried out: plain text edit, line
// edit or HTML view, tried in that order. With another kind of widget nothing happens.
void WindowChats::EditAction(const QString &name)
{
    QWidget *focus = QApplication::focusWidget();
    // focusWidget() is null when no widget of the application has the focus. It may also lie in
    // another window, whose text this menu must leave alone.
    if (!focus || focus->window() != this)
        return;
    // textCursor() returns a copy, yet removing its selection changes the text, because the copy
    // works on the same document. With nothing selected, EditClear has no effect here.
    if (auto *edit = qobject_cast<QPlainTextEdit *>(focus)) {
        if (name == QLatin1String("EditUndo"))
            edit->undo();
        else if (name == QLatin1String("EditCut"))
            edit->cut();
        else if (name == QLatin1String("EditCopy"))
            edit->copy();
        else if (name == QLatin1String("EditPaste"))
            edit->paste();
        else if (name == QLatin1String("EditClear"))
            edit->textCursor().removeSelectedText();
        else if (name == QLatin1String("EditSelectAll"))
            edit->selectAll();
        return;
    }
    // EditClear acts differently here: del() removes the selection or, when there is none, the
    // character to the right of the cursor. With "abc" and the cursor after the a, "ac" is left.
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (name == QLatin1String("EditUndo"))
            line->undo();
        else if (name == QLatin1String("EditCut"))
            line->cut();
        else if (name == QLatin1String("EditCopy"))
            line->copy();
        else if (name == QLatin1String("EditPaste"))
            line->paste();
        else if (name == QLatin1String("EditClear"))
            line->del();
        else if (name == QLatin1String("EditSelectAll"))
            line->selectAll();
        return;
    }
    if (HtmlView *view = ViewOf(focus)) {
        // EditClear has no entry, so Delete leaves an HTML view as it is.
        static const QHash<QString, QWebEnginePage::WebAction> actions{
            {QStringLiteral("EditUndo"), QWebEnginePage::Undo},
            {QStringLiteral("EditCut"), QWebEnginePage::Cut},
            {QStringLiteral("EditCopy"), QWebEnginePage::Copy},
            {QStringLiteral("EditPaste"), QWebEnginePage::Paste},
            {QStringLiteral("EditSelectAll"), QWebEnginePage::SelectAll},
        };
        // The test matters because value() gives a zero WebAction for a missing key, and zero is
        // Back. Without it, Delete would move the page back in its history.
        if (actions.contains(name))
            view->triggerPageAction(actions.value(name));
    }
}

// Menu items and toolbar buttons both end up here. Case is ignored in the names, and an unknown
// name fails every test and does nothing. Whether the item is enabled isn't asked, so a branch
// that depends on the kind of chat has to test it itself, as miUpload does.
void WindowChats::ProcessMenuAction(const QString &name)
{
    const auto is = [&name](const char *command) {
        return name.compare(QLatin1String(command), Qt::CaseInsensitive) == 0;
    };
    // This copy of the shared pointer keeps the whole command on one chat and keeps that chat
    // alive, even if CurrentChat changes while a branch runs.
    const auto chat = CurrentChat;
    if (is("miExit")) {
        LeaveChat(false);
    } else if (is("miClose")) {
        LeaveChat(true);
    } else if (is("miPrint")) {
        PrintChat();
    } else if (is("miEmail")) {
        if (chat)
            ChatFollowUps::Get().emailTranscript(chat, this);
    } else if (is("miRequestMonitoring")) {
        RequestMonitoring();
    } else if (is("miPushPage")) {
        PushPage();
    } else if (is("miRequestFile")) {
        if (!chat)
            return;
        // The line says the visitor was asked: only when the command went out.
        if (Send(QStringLiteral("@FILEREQUEST:") + QString::number(chat->Connection))) {
            // The line is stored with the chat that was asked. AddNewLine is given no chat, so it
            // is called only while that chat is still the current one.
            chat->ChatSession.AddLineFromOperator(QStringLiteral("Requested Upload Of File "), G().MyName);
            if (chat == CurrentChat)
                AddNewLine();
        } else {
            NotConnected();
        }
    } else if (is("miUpload")) {
        // Files go only into the operator's own chats, whichever item asked.
        if (chat && !chat->ChatSession.IsMonitoredByMe && !chat->ChatSession.IsOtherOperator)
            ShowSendFile();
    } else if (is("miTranslate")) {
        if (!chat)
            return;
        clsChat &session = chat->ChatSession;
        // A click has already flipped the item's mark when triggered fires, but the session's flag
        // is what counts. It goes from false to true, say, and the mark is then set from it.
        // setChecked doesn't emit triggered, so the command doesn't run a second time.
        session.IsTranslating = !session.IsTranslating;
        if (QAction *item = MenuItem(QStringLiteral("miTranslate")))
            item->setChecked(session.IsTranslating);
    } else if (is("miReassign")) {
        WindowSelectSkill::ShowWithin(this);
    } else if (is("miTicket")) {
        // There is no test for a chat here: without a current one, null is handed on.
        ChatFollowUps::Get().raiseTicket(chat);
    } else if (is("miCoBrowse")) {
        // The flag belongs to the window, not to a chat, so it flips even when none is chosen. It
        // has to change before VisitDetailReceived is called, so that the call runs under the new
        // setting.
        CobrowseActive = !CobrowseActive;
        if (QAction *button = ToolButton(QStringLiteral("miCoBrowse")))
            button->setChecked(CobrowseActive);
        if (chat)
            VisitDetailReceived(chat);
    } else if (is("miCanned")) {
        WindowSuggestedCanned::Toggle(*this);
    }
}

// Connected to the opening of each menu, but it sets the toolbar buttons and the Transfer menu in
// the same pass.
void WindowChats::EnableMenus()
{
    const auto chat = CurrentChat;
    const bool ok = chat && !chat->ChatSession.IsMonitoredByMe && !chat->ChatSession.IsOtherOperator;
    // Looser than ok, because a monitored chat still allows co-browsing. With IsMonitoredByMe true
    // and IsOtherOperator false, ok is false and coBrowse true, so miClose is greyed while
    // miCoBrowse can be used.
    const bool coBrowse = chat && !chat->ChatSession.IsOtherOperator;
    // The last argument picks where the name is looked up. It is needed because miRequestFile
    // exists in both places, and each has to be set. An item that isn't found is skipped.
    const auto enable = [this](const char *name, bool on, bool toolbar) {
        QAction *item = toolbar ? ToolButton(QLatin1String(name)) : MenuItem(QLatin1String(name));
        if (item)
            item->setEnabled(on);
    };
    for (const char *name : {"miClose", "miTransfer", "miUpload", "miRequestFile", "miPushPage"})
        enable(name, ok, true);
    if (QAction *button = ToolButton(QStringLiteral("miCoBrowse")))
        button->setChecked(CobrowseActive);
    enable("miCoBrowse", coBrowse, true);
    for (const char *name : {"miReassign", "miRequestMonitoring", "miBlock", "miRequestFile"})
        enable(name, ok, false);
    // Switched off first, so that only the block below can turn it on. When it stays off, its
    // check mark is left as it was.
    enable("miTranslate", false, false);
    if (TransferTopMenu)
        TransferTopMenu->setEnabled(ok);

    const auto site = chat ? chat->Site() : nullptr;
    // Without a translation service set up, a chat switched to translating could send nothing.
    const bool translationPossible = ok && TranslationService::Available() && site &&
                                     site->TranslationActive && !chat->Language.isEmpty() &&
                                     chat->Language.compare(G().MyLanguage, Qt::CaseInsensitive) != 0;
    // The condition can't hold without a chat, so the block uses chat untested. Case is ignored in
    // the languages: "EN" for the visitor and "en" for the operator count as the same, and the
    // item stays off.
    if (translationPossible) {
        if (QAction *item = MenuItem(QStringLiteral("miTranslate"))) {
            item->setEnabled(true);
            item->setChecked(chat->ChatSession.IsTranslating);
        }
    }
}

// ---- Blocking, monitoring requests, pushing a page, printing

void WindowChats::BlockVisitor()
{
    // Makes the same test as EnableMenus, so a monitored chat or another operator's chat is
    // refused even if the item's state is out of date.
    const auto chat = CurrentChat;
    if (!chat || chat->ChatSession.IsOtherOperator || chat->ChatSession.IsMonitoredByMe)
        return;
    // The answer arrives in a callback, and the window may be gone by then; the QPointer is null
    // in that case and nothing is done. The captured shared pointer keeps the chat alive and keeps
    // the answer tied to it, even if the operator has moved to another chat.
    QPointer<WindowChats> self(this);
    ChatSheets::Ask(this, ChatSheets::Icon::Question, QStringLiteral("Block This Visitor?"),
                    QStringLiteral("This will terminate the chat session and block the visitor's IP address "
                                   "from connecting for the rest of today.."),
                    QStringLiteral("Block Visitor"), true, [self, chat](bool confirmed) {
                        if (confirmed && self)
                            self->FinishBlocking(chat);
                    });
}

void WindowChats::FinishBlocking(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // The block acts on the chat the sheet named, and only while it is still listed.
    if (!WindowChats::StillListed(chat)) {
        DebugNotes::Record(QStringLiteral("Chat window: block of a chat no longer listed: ") + chat->Name);
        return;
    }
    clsChat &session = chat->ChatSession;
    if (Send(QStringLiteral("@BLOCK:") + chat->IPAddress)) {
        session.AddLineFromOperator(QStringLiteral("Visitor Blocked"), G().MyName);
        if (chat == CurrentChat)
            AddNewLine();
    } else {
        // After either outcome of the send, control goes on to close the chat.
        NotConnected();
    }
    // Closed at once, without the wrap-up demand and the confirmation.
    session.CloseOnUnload = true;
    // Both flags are set before FinishLeaving is called, so that they hold while it runs.
    session.IsClosing = true;
    FinishLeaving(chat, true);
}

// A chat whose Connection is 12 gives "@REQUESTMONITOR:12". Without a current chat nothing is
// sent, and no line is added to the conversation.
void WindowChats::RequestMonitoring()
{
    if (CurrentChat)
        Send(QStringLiteral("@REQUESTMONITOR:") + QString::number(CurrentChat->Connection));
}

void WindowChats::PushPage()
{
    if (!CurrentChat)
        return;
    WindowPushPage::Neighbours pushing;
    pushing.send = Wiring().send;
    // showNewLine is called from the push dialog at a later time, so it holds the window through a
    // QPointer and does nothing once the window is destroyed.
    QPointer<WindowChats> self(this);
    pushing.showNewLine = [self] {
        if (self)
            self->AddNewLine();
    };
    WindowPushPage::ShowWithin(this, CurrentChat, std::move(pushing));
}

void WindowChats::PrintChat()
{
    // Whatever the conversation shows is printed, with or without a current chat.
    HTMLChat->Print(true);
}
