/*
 * Builds the chat window's run-time menus and turns a click in them into a server command or a new
 * text in the input. The transfer menus are filled when made and then only marked stale, so their
 * refill waits until one of them is about to show. The canned and previous-chat menus are instead
 * taken out of the menu bar, found there by object name, and built anew. Actions hold copies of
 * what they need, but a transfer or a canned response applies to the chat or input that is current
 * at the click.
 */
#include "ui/chat/chatmenus.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "core/debugnotes.h"
#include "core/textchars.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/site.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"

namespace {

clsGlobals &G()
{
    // Dereferenced without a check, so modGlobals::Globals must be set before a menu is built or a
    // chat transferred.
    return *modGlobals::Globals;
}

// One row of a transfer menu. The tag tells TransferChat where the chat goes: a connection number,
// "D" for a department, or "All"; a number can never equal either word. A separator leaves it
// empty.
struct TransferEntry
{
    QString text;
    QString tag;
};

// Operators other than this one, the departments, then "All"; "-" is a separator.
std::vector<TransferEntry> TransferEntries()
{
    std::vector<TransferEntry> entries;
    // Without an operators list the departments stay empty as well, and the result is just a
    // separator and the "All" row.
    const auto operators = modGlobals::Operators;
    const QString departments = operators ? operators->Departments() : QString();
    if (operators) {
        for (const auto &op : operators->List()) {
            // He is recognised by connection, not by name, so another operator who shares his name
            // is still offered.
            if (op->Connection != G().MyConnection)
                entries.push_back({op->NameDeptStatus(), QString::number(op->Connection)});
        }
    }
    if (!departments.isEmpty()) {
        entries.push_back({QStringLiteral("-"), QString()});
        for (const QString &department : departments.split(modGlobals::vbTab)) {
            // Every department has the same tag "D", so only the text says which one is meant; it
            // must reach TransferChat unaltered.
            if (!department.isEmpty())
                entries.push_back({department, QStringLiteral("D")});
        }
    }
    entries.push_back({QStringLiteral("-"), QString()});
    entries.push_back({QStringLiteral("Send Transfer Request To All"), QStringLiteral("All")});
    return entries;
}

void RemoveTopMenu(QMenuBar *bar, QMenu *menu)
{
    if (!menu)
        return;
    // Taken off the bar at once, while the object itself lives until control returns to the event
    // loop, so a menu still handling a signal isn't destroyed under it.
    bar->removeAction(menu->menuAction());
    menu->deleteLater();
}

} // namespace

ChatMenus::ChatMenus(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_window(window)
    , m_neighbours(std::move(neighbours))
{}

bool ChatMenus::Send(const QString &command)
{
    // The send function may be empty, and calling an empty std::function throws; the test before
    // it turns that case into false.
    return m_neighbours->send && m_neighbours->send(command);
}

// ---- Transfer

void ChatMenus::CreateTransferMenu()
{
    // The drop-down belongs to the window, so without this delete each rebuild would leave the old
    // one behind until the window goes.
    delete m_transferDropDown;
    m_transferDropDown = new QMenu(&m_window);
    m_transferDropDown->setObjectName(QStringLiteral("TransferDropDown"));
    if (auto *button = m_window.findChild<QToolButton *>(QStringLiteral("miTransfer")))
        button->setMenu(m_transferDropDown);

    // However often the window builds its menus, the bar holds one transfer menu.
    QMenuBar *bar = m_window.menuBar();
    // Removed before the new menu takes the same object name, so that the lookup can only meet the
    // earlier one.
    RemoveTopMenu(bar, m_window.TopMenu(QStringLiteral("miTransfer")));
    m_transferTopMenu = bar->addMenu(QStringLiteral("Transfer Chat"));
    m_transferTopMenu->setObjectName(QStringLiteral("miTransfer"));

    // Both menus share one stale flag and are filled together, so whichever opens first brings the
    // other up to date too.
    for (QMenu *menu : {m_transferDropDown, m_transferTopMenu})
        QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this] { FillTransferMenusWhenStale(); });
    FillTransferMenus();
}

void ChatMenus::OperatorsChanged()
{
    // Only marked here: refilling would clear the entries of a menu the operator may have open.
    m_transferStale = true;
}

void ChatMenus::FillTransferMenusWhenStale()
{
    if (m_transferStale)
        FillTransferMenus();
}

void ChatMenus::FillTransferMenus()
{
    m_transferStale = false;
    const std::vector<TransferEntry> entries = TransferEntries();
    for (QMenu *menu : {m_transferDropDown, m_transferTopMenu}) {
        if (!menu)
            continue;
        // Clearing also deletes the actions the menu owns, and their connections go with them, so
        // refills don't pile up handlers.
        menu->clear();
        for (const TransferEntry &entry : entries) {
            // The text, not the tag, decides what becomes a separator.
            if (entry.text == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(ChatSheets::Caption(entry.text));
            // The raw text is kept beside the tag because the caption has its "&" doubled: "Parts
            // & Service" is shown from "Parts && Service", yet the command must name the
            // department as it is.
            action->setData(QStringList{entry.tag, entry.text});
            QObject::connect(action, &QAction::triggered, &m_window,
                             [this, tag = entry.tag, text = entry.text] { TransferChat(tag, text); });
        }
    }
}

void ChatMenus::TransferChat(const QString &target, const QString &caption)
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    // The replacement works in place, so it is done on a temporary; the stored TransferText keeps
    // its placeholder for the next chat.
    const QString message =
        QString(G().TransferText).replace(QStringLiteral("%VISITORNAME%"), chat->Name, Qt::CaseInsensitive);
    const QString conn = QString::number(chat->Connection);
    // For connection 12, the department Sales gives "@TRANSFERDEPT:12:Sales:" and the message,
    // while operator 7 gives "@TRANSFER:12:7:" and the message.
    if (target == QLatin1String("D")) {
        Send(QStringLiteral("@TRANSFERDEPT:") + conn + QLatin1Char(':') + caption + QLatin1Char(':') +
             message);
    } else if (target == QLatin1String("All")) {
        // Every listed operator, this one included: the server decides who may take it.
        if (modGlobals::Operators) {
            for (const auto &op : modGlobals::Operators->List())
                Send(QStringLiteral("@TRANSFER:") + conn + QLatin1Char(':') +
                     QString::number(op->Connection) + QLatin1Char(':') + message);
        }
    } else {
        Send(QStringLiteral("@TRANSFER:") + conn + QLatin1Char(':') + target + QLatin1Char(':') + message);
    }
    m_window.LeaveChat(false);
}

// ---- Canned responses

void ChatMenus::CreateCannedResponseMenu()
{
    struct Collection
    {
        std::shared_ptr<clsChatCannedResponses> responses;
        const char *text;
        const char *name;
    };
    // The order here is the order in the bar, since each menu is added at its end.
    const Collection collections[] = {
        {modGlobals::CannedResponses, "Canned Responses", "miCanned"},
        {G().MyCannedResponses, "My Canned Responses", "miMyCanned"},
    };
    for (const Collection &collection : collections) {
        // An empty collection leaves the menu of an earlier opening as it was.
        if (!collection.responses || collection.responses->SubjectsCount() <= 0)
            continue;
        const QString name = QString::fromLatin1(collection.name);
        RemoveTopMenu(m_window.menuBar(), m_window.TopMenu(name));
        AddCannedMenu(*collection.responses, QString::fromLatin1(collection.text), name, nullptr);
    }
}

void ChatMenus::UpdateMyCannedResponseMenu()
{
    const QString name = QStringLiteral("miMyCanned");
    QMenuBar *bar = m_window.menuBar();
    // Removed before the responses are looked at, which is how the menu disappears once no subject
    // is left.
    RemoveTopMenu(bar, m_window.TopMenu(name));
    // Where the window's opening put it: after the other run-time menus, before the previous chats
    // (which follow the chat shown and are built again at the end of the bar).
    const QMenu *previous = m_window.TopMenu(QStringLiteral("miPrevChats"));
    const auto mine = G().MyCannedResponses;
    if (mine && mine->SubjectsCount() > 0)
        AddCannedMenu(*mine, QStringLiteral("My Canned Responses"), name,
                      previous ? previous->menuAction() : nullptr);
}

void ChatMenus::AddCannedMenu(const clsChatCannedResponses &responses, const QString &title,
                              const QString &name, QAction *before)
{
    QMenuBar *bar = m_window.menuBar();
    auto *top = new QMenu(title, bar);
    top->setObjectName(name);
    // With nullptr as the place, insertMenu appends at the end of the bar.
    bar->insertMenu(before, top);
    for (const auto &subject : responses.Subjects) {
        if (!subject || subject->ResponsesCount() <= 0)
            continue;
        QMenu *sub = top->addMenu(ChatSheets::Caption(subject->Subject));
        for (const auto &response : subject->Responses) {
            if (!response)
                continue;
            QAction *action = sub->addAction(ChatSheets::Caption(response->ResponseForMenu()));
            // The action and its handler carry the full response, not the menu's wording, and as a
            // copy, so a click doesn't depend on the collection still being there.
            action->setData(response->Response);
            QObject::connect(action, &QAction::triggered, &m_window, [this, text = response->Response] {
                // The whole response replaces the input; the change handler keeps it as the draft.
                m_window.txtChat()->setPlainText(text);
            });
        }
    }
}

// ---- Previous chats

void ChatMenus::FillPreviousChatsMenu()
{
    // Done before any return below, so the list of the chat shown earlier never stays in the bar
    // for another chat.
    RemoveTopMenu(m_window.menuBar(), m_window.TopMenu(QStringLiteral("miPrevChats")));
    const auto chat = m_window.GetCurrentChat();
    // Until the server answered for this chat there is nothing to offer; operators have no past chats.
    if (!chat || chat->ChatSession.IsOtherOperator || !chat->ChatSession.PreviousChatsReceived)
        return;
    QMenu *menu = m_window.menuBar()->addMenu(QStringLiteral("Previous Chats"));
    menu->setObjectName(QStringLiteral("miPrevChats"));
    const auto site = chat->Site();
    if (!site) {
        DebugNotes::Record(QStringLiteral("Previous chats not listed: the chat's site is not known: ") +
                           chat->Domain);
        return;
    }
    const QLocale locale;
    // Character 27 parts the records and vbTab the fields within one.
    for (const QString &record : chat->ChatSession.PreviousChats.split(QChar(27))) {
        if (record.isEmpty())
            continue;
        const QStringList fields = record.split(modGlobals::vbTab);
        // Too few fields give an invalid date as well, so the one check below catches both faults
        // and keeps the reads of fields 1 to 3 in range.
        const QDateTime started =
            fields.size() >= 4 ? QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                               : QDateTime();
        if (!started.isValid()) {
            DebugNotes::Record(QStringLiteral("Previous chat skipped: not a date and three fields: ") +
                               record);
            continue;
        }
        const QString text = locale.toString(started.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             locale.toString(started.time(), QLocale::ShortFormat) + QLatin1Char(' ') +
                             fields[1] + QStringLiteral(" With ") + fields[3];
        // Fields "2024-05-01 09:30:00", "Ann", "42", "Bob" give a caption ending in "Ann With Bob"
        // and a key of the site's key, a colon and 42. The handler keeps that key, so the request
        // names the right chat whichever one is shown by then.
        const QString key = site->SiteKey + QLatin1Char(':') + fields[2];
        QAction *action = menu->addAction(ChatSheets::Caption(text));
        action->setData(key);
        QObject::connect(action, &QAction::triggered, &m_window,
                         [this, key] { Send(QStringLiteral("@GETPREVCHAT:") + key); });
    }
}
