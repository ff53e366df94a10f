/*
 * Builds a table of named openers that a test walks through, calling each with an anchor widget
 * and looking at the window it gets back. Openers that take a parent pass the anchor on; the
 * others ignore it, so their windows do not go when the anchor does. The deleting function is for
 * the end of such a walk: it removes the windows kept one of, then carries out the deletions still
 * waiting. All of it needs a running QApplication.
 */
#pragma once
// The client's secondary windows and dialogs, each opened the way the client opens it: what the
// window tests that look at every window (placement, colours) walk through.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include <QCoreApplication>

#include "model/site.h"
#include "model/visitors.h"
#include "ui/canned/windownewcanned.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/dialogs/windowinvite.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/history/windowtodaysummary.h"
#include "ui/main/windowabout.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"
#include "ui/tickets/windowaddticket.h"

// The caller only borrows the window that open returns. The login and change password dialogs
// delete themselves on close, so hold the result in a QPointer if it is looked at after closing.
struct WindowOpening
{
    const char *name;
    // Opens the window the way the client does, within the anchor where it takes a parent.
    std::function<QWidget *(QWidget *anchor)> open;
};

// Every window both kinds of test open alike; each test adds those it opens its own way.
inline std::vector<WindowOpening> CommonWindowOpenings()
{
    return {
        {"chat window",
         [](QWidget *) {
             // Static, so that the port is still there after the opener returns; later calls use
             // the same one.
             static ChatWindowPort chatWindows{ChatWindowNeighbours{}};
             return &chatWindows.OpenWindow();
         }},
        {"chats list",
         [](QWidget *) {
             WindowChatsList *list = WindowChatsList::Instance([](const QString &) {});
             list->show();
             return list;
         }},
        {"preferences", [](QWidget *anchor) { return WindowPreferences::ShowWithin(anchor, {}); }},
        {"new canned response",
         [](QWidget *anchor) {
             return WindowNewCanned::ShowWithin(anchor, QStringLiteral("Hello"), nullptr);
         }},
        {"debug messages", [](QWidget *) { return WindowDebug::Instance(); }},
        {"about", [](QWidget *anchor) { return WindowAbout::ShowWithin(anchor); }},
        {"day summary",
         [](QWidget *anchor) {
             WindowTodaySummary *summary = WindowTodaySummary::Instance(anchor, [](const QString &) {});
             summary->show();
             return summary;
         }},
        {"previous chat", [](QWidget *anchor) { return WindowPreviousChat::ShowWithin(anchor, nullptr); }},
        {"select skill", [](QWidget *anchor) { return WindowSelectSkill::ShowWithin(anchor); }},
        {"enter text",
         [](QWidget *anchor) {
             return WindowEnterText::Ask(anchor, QStringLiteral("Subject:"), QString(),
                                         [](const std::optional<QString> &) {});
         }},
        {"login",
         [](QWidget *anchor) {
             auto *login = new WindowConnect(anchor);
             // Without this a closed dialog would stay, hidden, until the anchor is deleted.
             login->setAttribute(Qt::WA_DeleteOnClose);
             // open() returns at once, whereas exec() would hold the walk here until somebody
             // closed the dialog.
             login->open();
             return login;
         }},
        {"change password",
         [](QWidget *anchor) {
             auto *change = new WindowChangePassword([](const QString &) {}, anchor);
             change->setAttribute(Qt::WA_DeleteOnClose);
             change->open();
             return change;
         }},
        {"send invite",
         [](QWidget *anchor) {
             // A visitor whose host name and page are longer than the dialog's fields.
             auto site = std::make_shared<clsSite>();
             site->SiteKey = QStringLiteral("1");
             // A label that took this name as rich text would swallow the part in angle brackets.
             site->SiteName = QStringLiteral("Shop <One> & Garden Supplies");
             site->Domain = QStringLiteral("shop.example");
             auto visitor = std::make_shared<clsVisitor>();
             visitor->Site = site;
             visitor->IPAddress = QStringLiteral("203.0.113.7");
             visitor->DNS =
                 QStringLiteral("cpc123456-brig22-2-0-cust789.residential.broadband.example-isp.example");
             visitor->SetFriendlyName(QStringLiteral("Guest7"));
             visitor->VisitNumber = 12;
             visitor->LastPage =
                 QStringLiteral("/garden/tools/pruning/secateurs-and-loppers?colour=green&size=large");
             visitor->CountryName = QStringLiteral("United Kingdom");
             return WindowInvite::ShowFor(anchor, visitor, [](const QString &) { return true; });
         }},
        {"new ticket",
         [](QWidget *anchor) {
             WindowAddTicket *ticket = WindowAddTicket::Get([](const QString &) { return true; }, anchor);
             ticket->show();
             return ticket;
         }},
    };
}

// Deletes the windows the openings keep one of (closed windows of the others go with their parent).
inline void DeleteSingleWindows()
{
    // Deleting null does nothing, so a window that is not there needs no check. The common
    // openings do not include this one; it is for tests that add it.
    delete WindowSuggestedCanned::Existing();
    delete WindowChats::Instance();
    delete WindowChatsList::Existing();
    delete WindowDebug::Existing();
    delete WindowTodaySummary::Existing();
    delete WindowAddTicket::Instance();
    delete WindowInvite::Existing();
    // Comes last, so that it also covers deletions the destructors above ask for. Dialogs that
    // delete themselves on close are only marked for it until the event loop turns; this deletes
    // them now, and the null receiver means for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
