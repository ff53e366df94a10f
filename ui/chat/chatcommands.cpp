/*
 * Describes the chat window's commands as rows of one table and works the menu bar and toolbar
 * from it. BuildMenuBar creates the menu items from the rows and connects them, RunCommand finds a
 * row by its name, and EnableMenus walks the rows to set the items by the state of the current
 * chat. Handlers that need a chat ask the window for it when they run, and text commands go out
 * through the functions in m_neighbours. The object must stay alive as long as the window, because
 * the menu connections call back into it.
 */
#include "ui/chat/chatcommands.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWebEnginePage>

#include "core/debugnotes.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "session/translationservice.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatfiles.h"
#include "ui/chat/chatleaving.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"
#include "ui/common/htmlview.h"
#include "ui/common/namedmenu.h"
#include "ui/dialogs/windowpushpage.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/tickets/chatfollowup.h"

namespace {

// Globals is followed without a test, so it must be set before a handler writes an operator's line
// or Enabled compares languages.
clsGlobals &G()
{
    return *modGlobals::Globals;
}

// The HTML view a focused widget belongs to (its page draws in a child widget); nullptr when none.
HtmlView *ViewOf(QWidget *widget)
{
    // Going up from the widget itself covers a view that has the focus directly as well as one
    // whose inner widget has it. The loop ends with null at a window that has no view above the
    // widget.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<HtmlView *>(w))
            return view;
    }
    return nullptr;
}

using Command = ChatCommands::Command;
using Place = ChatCommands::Place;
using Kind = ChatCommands::Kind;
using When = ChatCommands::When;
constexpr auto Ctrl = Qt::CTRL;

// Fills a row that has no function to run, so the wiring and RunCommand pass it by. The menu
// separators leave the name null, while those of the toolbar are given one.
Command Separator(Place place, const char *name = nullptr)
{
    return {place, Kind::Separator, name, "", {}, nullptr, When::Always, nullptr};
}

} // namespace

// The table is built on the first call and shared from then on. Within a place, the order of the
// rows is the order of the menu items. A name is unique only within its place: miRequestFile,
// miTicket, miEmail and miPrint each have a menu row and a toolbar row. miTransfer has no
// function, so its row serves for showing and enabling it.
const std::vector<ChatCommands::Command> &ChatCommands::Table()
{
    using C = ChatCommands;
    // Handlers used by more than one row are named up here, so that a command does the same from
    // the menu and the toolbar. This one serves both miLeaveChat and miExit.
    const auto leave = [](C &c, const QString &) { c.m_window.LeaveChat(false); };
    const auto close = [](C &c, const QString &) { c.m_window.LeaveChat(true); };
    const auto print = [](C &c, const QString &) { c.PrintChat(); };
    const auto email = [](C &c, const QString &) { c.EmailTranscript(); };
    const auto requestFile = [](C &c, const QString &) { c.RequestFile(); };
    const auto ticket = [](C &c, const QString &) { c.RaiseTicket(); };
    // The menu row miSendFile is enabled at all times while the toolbar row miUpload needs an own
    // chat, so SendFile tests the chat itself.
    const auto sendFile = [](C &c, const QString &) { c.SendFile(); };
    // One function serves all the Edit rows, so it needs the row's name to tell them apart; the
    // other handlers ignore that argument.
    const auto edit = [](C &c, const QString &name) { c.Edit(name); };
    // "Close Chat" has no shortcut in the menu: Ctrl+X is Cut, and one key on two items fires
    // neither.
    static const std::vector<Command> table{
        {Place::FileMenu, Kind::Item, "miLeaveChat", "Leave Chat", Ctrl | Qt::Key_L, nullptr, When::Always,
         leave},
        {Place::FileMenu, Kind::Item, "miCloseChat", "Close Chat", {}, nullptr, When::Always, close},
        Separator(Place::FileMenu),
        {Place::FileMenu, Kind::Item, "miPrint", "Print", Ctrl | Qt::Key_P, nullptr, When::Always, print},
        {Place::FileMenu, Kind::Item, "miEmail", "Send Via Email", Ctrl | Qt::Key_E, nullptr, When::Always,
         email},
        Separator(Place::FileMenu),
        {Place::FileMenu, Kind::Item, "miQuit", "&Quit", Ctrl | Qt::Key_Q, nullptr, When::Always,
         [](C &c, const QString &) { c.m_window.close(); }},

        {Place::EditMenu, Kind::Item, "EditUndo", "&Undo", Ctrl | Qt::Key_Z, nullptr, When::Always, edit},
        Separator(Place::EditMenu),
        {Place::EditMenu, Kind::Item, "EditCut", "Cu&t", Ctrl | Qt::Key_X, nullptr, When::Always, edit},
        {Place::EditMenu, Kind::Item, "EditCopy", "&Copy", Ctrl | Qt::Key_C, nullptr, When::Always, edit},
        {Place::EditMenu, Kind::Item, "EditPaste", "&Paste", Ctrl | Qt::Key_V, nullptr, When::Always, edit},
        {Place::EditMenu, Kind::Item, "EditClear", "&Delete", {}, nullptr, When::Always, edit},
        Separator(Place::EditMenu),
        {Place::EditMenu, Kind::Item, "EditSelectAll", "Select &All", Ctrl | Qt::Key_A, nullptr, When::Always,
         edit},

        {Place::SessionMenu,
         Kind::Item,
         "miRequestMonitoring",
         "Request Monitoring",
         {},
         nullptr,
         When::OwnChat,
         [](C &c, const QString &) { c.RequestMonitoring(); }},
        {Place::SessionMenu,
         Kind::Item,
         "miRequestFile",
         "Request File",
         {},
         nullptr,
         When::OwnChat,
         requestFile},
        {Place::SessionMenu,
         Kind::Item,
         "miReassign",
         "Reassign Skills",
         {},
         nullptr,
         When::OwnChat,
         [](C &c, const QString &) { c.ReassignSkills(); }},
        {Place::SessionMenu, Kind::Item, "miTicket", "Raise Ticket", {}, nullptr, When::Always, ticket},
        Separator(Place::SessionMenu),
        {Place::SessionMenu, Kind::Item, "miSendFile", "Send File", {}, nullptr, When::Always, sendFile},
        Separator(Place::SessionMenu),
        {Place::SessionMenu,
         Kind::Toggle,
         "miTranslate",
         "Enable Translation",
         {},
         nullptr,
         When::Translatable,
         [](C &c, const QString &) { c.ToggleTranslation(); }},
        Separator(Place::SessionMenu),
        {Place::SessionMenu,
         Kind::Item,
         "miBlock",
         "Block Visitor",
         {},
         nullptr,
         When::OwnChat,
         [](C &c, const QString &) { c.BlockVisitor(); }},

        {Place::Toolbar,
         Kind::Item,
         "miExit",
         "Leave Chat",
         {},
         "button_rounded_red_delete.png",
         When::Always,
         leave},
        {Place::Toolbar, Kind::Item, "miClose", "Close Chat", {}, "close.png", When::OwnChat, close},
        {Place::Toolbar,
         Kind::Item,
         "miTransfer",
         "Transfer",
         {},
         "employee_man-arrow_right.png",
         When::OwnChat,
         nullptr},
        {Place::Toolbar,
         Kind::Item,
         "miCanned",
         "Responses",
         {},
         "note_text-edit.png",
         When::Always,
         [](C &c, const QString &) { c.ToggleSuggestions(); }},
        {Place::Toolbar,
         Kind::Item,
         "miPushPage",
         "Push Page",
         {},
         "hyperlink.png",
         When::OwnChat,
         [](C &c, const QString &) { c.PushPage(); }},
        {Place::Toolbar,
         Kind::Item,
         "miUpload",
         "Send File",
         {},
         "internet_upload.png",
         When::OwnChat,
         sendFile},
        {Place::Toolbar,
         Kind::Item,
         "miRequestFile",
         "Request File",
         {},
         "internet_download.png",
         When::OwnChat,
         requestFile},
        {Place::Toolbar,
         Kind::Toggle,
         "miCoBrowse",
         "Co Browse",
         {},
         "user_symbol_blue-internet.png",
         When::VisitorChat,
         [](C &c, const QString &) { c.ToggleCobrowse(); }},
        {Place::Toolbar, Kind::Space, "ToolItem2", "", {}, nullptr, When::Always, nullptr},
        Separator(Place::Toolbar, "ToolItem3"),
        {Place::Toolbar, Kind::Item, "miTicket", "Raise Ticket", {}, "mail-add.png", When::Always, ticket},
        Separator(Place::Toolbar, "ToolItem4"),
        {Place::Toolbar, Kind::FlexibleSpace, "ToolItem1", "", {}, nullptr, When::Always, nullptr},
        {Place::Toolbar, Kind::Item, "miEmail", "Email", {}, "mail-user.png", When::Always, email},
        {Place::Toolbar, Kind::Item, "miPrint", "Print", {}, "print.png", When::Always, print},
    };
    return table;
}

// Keeps a reference to the window, which must therefore outlive this object's use of it, and a
// share in the neighbours, which must not be null because Send and other methods follow the
// pointer untested.
ChatCommands::ChatCommands(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_window(window)
    , m_neighbours(std::move(neighbours))
{}

// A send function that isn't set gives the same false as one that fails, so RequestFile and
// FinishBlocking treat both as not connected.
bool ChatCommands::Send(const QString &command)
{
    return m_neighbours->send && m_neighbours->send(command);
}

// Goes through the table twice for each menu: once to collect the items, and again to connect them
// once AddNamedMenu has created the actions.
void ChatCommands::BuildMenuBar(QMenuBar *bar)
{
    struct Menu
    {
        Place place;
        const char *name;
        const char *title;
    };
    // The order here is the order of the menus in the bar. The toolbar isn't listed, so its rows
    // produce no menu items.
    static const Menu menus[] = {
        {Place::FileMenu, "FileMenu", "&File"},
        {Place::EditMenu, "EditMenu", "&Edit"},
        {Place::SessionMenu, "ChatSessionMenu", "Chat Session"},
    };
    for (const Menu &spec : menus) {
        std::vector<NamedMenuItem> items;
        // A separator is passed on with a null name whatever its row holds, and a Toggle row sets
        // the last field, which is true for miTranslate alone among the menu rows.
        for (const Command &row : Table()) {
            if (row.place == spec.place)
                items.push_back({row.kind == Kind::Separator ? nullptr : row.name, row.caption, row.shortcut,
                                 row.kind == Kind::Toggle});
        }
        QMenu *menu = AddNamedMenu(bar, spec.name, spec.title, items);
        // The enabled states match the current chat whenever a menu opens.
        QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this] { EnableMenus(); });
        // Rows without a function, the separators among them, are skipped before their name is
        // used.
        for (const Command &row : Table()) {
            if (row.place != spec.place || !row.run)
                continue;
            // The search is kept to this menu, so an item of the same name elsewhere can't be
            // connected by mistake.
            if (QAction *item = menu->findChild<QAction *>(QString::fromUtf8(row.name))) {
                const auto run = row.run;
                const QString name = QString::fromUtf8(row.name);
                // The window is the context object, so Qt drops the connection when the window is
                // destroyed. The function and name are captured by value because both are locals
                // of this loop pass.
                QObject::connect(item, &QAction::triggered, &m_window,
                                 [this, run, name] { run(*this, name); });
            }
        }
    }
}

// Takes the first row that has a function and a matching name. A name listed twice, such as
// miRequestFile, has the same handler in both rows, so it doesn't matter which is found. Enabled
// isn't asked here, which is why SendFile and BlockVisitor test the chat themselves.
void ChatCommands::RunCommand(const QString &name)
{
    for (const Command &row : Table()) {
        if (row.run && name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            // The table's spelling is passed on, not the caller's, because Edit compares names
            // exactly: "editcopy" finds the row here and reaches Edit as "EditCopy".
            row.run(*this, QString::fromUtf8(row.name));
            return;
        }
    }
}

// Works out the answer from the current chat on each call and stores nothing. Without a chat, only
// Always gives true.
bool ChatCommands::Enabled(When when) const
{
    const auto chat = m_window.GetCurrentChat();
    const bool own = chat && !chat->ChatSession.IsMonitoredByMe && !chat->ChatSession.IsOtherOperator;
    switch (when) {
    case When::Always:
        return true;
    case When::OwnChat:
        return own;
    case When::VisitorChat:
        // A monitored chat passes here though it fails OwnChat. With IsMonitoredByMe true and
        // IsOtherOperator false, miCoBrowse is enabled and miClose is not.
        return chat && !chat->ChatSession.IsOtherOperator;
    case When::Translatable: {
        // The order of the tests below matters: own is false without a chat, so the && stops
        // before chat is followed. Case is ignored in the languages, so "EN" and "en" count as the
        // same and there is nothing to translate.
        const auto site = chat ? chat->Site() : nullptr;
        // Without a translation service set up, a chat switched to translating could send nothing.
        return own && TranslationService::Available() && site && site->TranslationActive &&
               !chat->Language.isEmpty() && chat->Language.compare(G().MyLanguage, Qt::CaseInsensitive) != 0;
    }
    }
    // Every listed case returns by itself; this line gives a value outside them a plain no.
    return false;
}

// Sets the menu items and the toolbar buttons together, whichever menu was opened.
void ChatCommands::EnableMenus()
{
    if (QAction *button = m_window.ToolButton(QStringLiteral("miCoBrowse")))
        button->setChecked(m_window.CobrowseActive());
    for (const Command &row : Table()) {
        // Spacers and separators have nothing to enable, and some have no name to look up.
        if (!row.name || row.kind == Kind::Separator || row.kind == Kind::Space ||
            row.kind == Kind::FlexibleSpace)
            continue;
        const QString name = QString::fromUtf8(row.name);
        // The place decides which lookup is used. miRequestFile has a row for each, so both its
        // menu item and its button get set; searching in one place would miss the other.
        QAction *item = row.place == Place::Toolbar ? m_window.ToolButton(name) : m_window.MenuItem(name);
        if (!item)
            continue;
        // For a Translatable row, true here implies a current chat, which is why the chat can be
        // followed below without a test.
        const bool on = Enabled(row.when);
        item->setEnabled(on);
        // The translation item shows the chat's state only where it can be changed; elsewhere it
        // keeps the mark it had.
        if (row.when == When::Translatable && on)
            item->setChecked(m_window.GetCurrentChat()->ChatSession.IsTranslating);
    }
    // The Transfer menu is a separate object from the miTransfer button set in the loop, so it is
    // switched here by the same condition.
    if (QMenu *transfer = m_window.TopMenu(QStringLiteral("miTransfer")))
        transfer->setEnabled(Enabled(When::OwnChat));
}

// ---- The handlers

void ChatCommands::EmailTranscript()
{
    // Without a chat or a followUp nothing happens and the operator isn't told.
    const auto chat = m_window.GetCurrentChat();
    if (chat && m_neighbours->followUp)
        m_neighbours->followUp->emailTranscript(chat, &m_window);
}

void ChatCommands::RaiseTicket()
{
    // Unlike the e-mail command this one doesn't need a chat: the current one is handed on even
    // when it is null.
    if (m_neighbours->followUp)
        m_neighbours->followUp->raiseTicket(m_window.GetCurrentChat(), &m_window);
}

void ChatCommands::ReassignSkills()
{
    WindowSelectSkill::ShowWithin(&m_window);
}

void ChatCommands::RequestFile()
{
    // The local shared pointer holds on to the chat that is asked, whatever becomes current during
    // the send. A Connection of 12 gives "@FILEREQUEST:12".
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    // The line says the visitor was asked: only when the command went out.
    if (Send(QStringLiteral("@FILEREQUEST:") + QString::number(chat->Connection))) {
        // The line belongs to the chat that was asked, while AddNewLine is given no chat; hence
        // the comparison before the view is updated.
        chat->ChatSession.AddLineFromOperator(QStringLiteral("Requested Upload Of File "), G().MyName);
        if (chat == m_window.GetCurrentChat())
            m_window.AddNewLine();
    } else {
        m_window.TellNotConnected();
    }
}

void ChatCommands::SendFile()
{
    // Files go only into the operator's own chats, whichever item asked.
    const auto chat = m_window.GetCurrentChat();
    if (chat && !chat->ChatSession.IsMonitoredByMe && !chat->ChatSession.IsOtherOperator)
        m_window.Files().ShowSendFile();
}

void ChatCommands::ToggleTranslation()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    // The new state comes from the session, not from the item, whose mark a click has already
    // flipped. Setting the mark from the session makes both agree also when the command arrives
    // through RunCommand, and setChecked doesn't emit triggered, so there is no loop.
    session.IsTranslating = !session.IsTranslating;
    if (QAction *item = m_window.MenuItem(QStringLiteral("miTranslate")))
        item->setChecked(session.IsTranslating);
}

void ChatCommands::ToggleCobrowse()
{
    // The setting is the window's and changes even without a chat. It is switched first, so that
    // VisitDetailReceived below runs under the new value.
    m_window.SetCobrowseActive(!m_window.CobrowseActive());
    if (QAction *button = m_window.ToolButton(QStringLiteral("miCoBrowse")))
        button->setChecked(m_window.CobrowseActive());
    if (const auto chat = m_window.GetCurrentChat())
        m_window.VisitDetailReceived(chat);
}

void ChatCommands::ToggleSuggestions()
{
    WindowSuggestedCanned::Toggle(m_window);
}

// Carries out an Edit command on the widget that has the focus, and does nothing for a widget that
// is neither a text field nor part of an HTML view.
void ChatCommands::Edit(const QString &name)
{
    QWidget *focus = QApplication::focusWidget();
    // Also turns away a focused field in another window, such as a separate dialog, so this menu
    // can't change text there.
    if (!focus || focus->window() != &m_window)
        return;
    // For EditClear the cursor is a copy, but it works on the editor's own document, so the
    // selected text does go. Without a selection nothing is removed.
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
    // del() takes the character after the cursor when nothing is selected: "abc" with the cursor
    // after the b becomes "ab".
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
        static const QHash<QString, QWebEnginePage::WebAction> actions{
            {QStringLiteral("EditUndo"), QWebEnginePage::Undo},
            {QStringLiteral("EditCut"), QWebEnginePage::Cut},
            {QStringLiteral("EditCopy"), QWebEnginePage::Copy},
            {QStringLiteral("EditPaste"), QWebEnginePage::Paste},
            {QStringLiteral("EditSelectAll"), QWebEnginePage::SelectAll},
        };
        // EditClear isn't in the map, and value() would answer it with zero, which is
        // QWebEnginePage::Back. The test keeps Delete from leaving the page.
        if (actions.contains(name))
            view->triggerPageAction(actions.value(name));
    }
}

// Checks the chat and asks for confirmation; the block itself is done in FinishBlocking once the
// operator agrees.
void ChatCommands::BlockVisitor()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat || chat->ChatSession.IsOtherOperator || chat->ChatSession.IsMonitoredByMe)
        return;
    // The sheet may be answered after the window has gone, which the QPointer shows by turning
    // null. The chat is captured as a shared pointer, so a change of the current chat meanwhile
    // doesn't redirect the block.
    QPointer<WindowChats> window(&m_window);
    ChatSheets::Ask(&m_window, ChatSheets::Icon::Question, QStringLiteral("Block This Visitor?"),
                    QStringLiteral("This will terminate the chat session and block the visitor's IP address "
                                   "from connecting for the rest of today.."),
                    QStringLiteral("Block Visitor"), true, [window, chat](bool confirmed) {
                        // The callback captures nothing of this object and reaches the commands
                        // through the window, after testing that it still exists.
                        if (confirmed && window)
                            window->Commands().FinishBlocking(chat);
                    });
}

void ChatCommands::FinishBlocking(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // The block acts on the chat the sheet named, and only while it is still listed.
    if (!WindowChats::StillListed(chat)) {
        // The chat can leave the list while the question is open; then nothing is sent and only a
        // note is recorded.
        DebugNotes::Record(QStringLiteral("Chat window: block of a chat no longer listed: ") + chat->Name);
        return;
    }
    clsChat &session = chat->ChatSession;
    if (Send(QStringLiteral("@BLOCK:") + chat->IPAddress)) {
        session.AddLineFromOperator(QStringLiteral("Visitor Blocked"), G().MyName);
        if (chat == m_window.GetCurrentChat())
            m_window.AddNewLine();
    } else {
        // The closing below follows whether the command went out or not.
        m_window.TellNotConnected();
    }
    // Closed at once, without the wrap-up demand and the confirmation.
    session.CloseOnUnload = true;
    // Must be set, like the flag above it, before FinishLeaving is called, so that the closing
    // runs with both in force.
    session.IsClosing = true;
    m_window.Leaving().FinishLeaving(chat, true);
}

void ChatCommands::RequestMonitoring()
{
    // No line is written to the conversation for this command, and Send's result isn't used.
    if (const auto chat = m_window.GetCurrentChat())
        Send(QStringLiteral("@REQUESTMONITOR:") + QString::number(chat->Connection));
}

void ChatCommands::PushPage()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    WindowPushPage::Neighbours pushing;
    // The dialog gets the send function itself rather than a call to this object, so it doesn't
    // depend on this object for sending.
    pushing.send = m_neighbours->send;
    QPointer<WindowChats> window(&m_window);
    // The chat is captured along with the window, so the line is reported for the chat the dialog
    // was opened for, even if another is current by then.
    pushing.showNewLine = [window, chat] {
        if (window)
            window->LineWentOut(chat);
    };
    WindowPushPage::ShowWithin(&m_window, chat, std::move(pushing));
}

void ChatCommands::PrintChat()
{
    // Whatever the conversation shows is printed, with or without a current chat.
    m_window.HTMLChat()->Print(true);
}
