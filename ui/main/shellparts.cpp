/*
 * Passes the lists' requests on to the main window, its Chats object or the day-summary window,
 * and reaches the window for the visit-detail pane through three callbacks.
 */
#include "ui/main/shellparts.h"

#include "ui/common/htmlview.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainlist.h"
#include "ui/main/mainwindow.h"

namespace {

// The hooks hold the window by reference and look up its widgets only when called, so it must
// outlive them.
VisitDetailPane::Hooks paneHooks(MainWindow &w)
{
    VisitDetailPane::Hooks hooks;
    hooks.selectedRowTag = [&w]() -> std::optional<QString> {
        const int row = w.ListVisitors->ListIndex();
        // No selection gives nullopt, distinct from a row whose tag is empty.
        if (row < 0)
            return std::nullopt;
        return w.ListVisitors->RowTag(row);
    };
    hooks.loadPage = [&w](const QString &html) { w.HTMLVisitDetail->LoadPage(html); };
    hooks.send = [&w](const QString &command) { w.TCPSend(command); };
    return hooks;
}

} // namespace

ShellParts::ShellParts(MainWindow &window)
    : window(window)
    , pane(paneHooks(window))
{}

void ShellParts::ShowAbout()
{
    window.ShowAbout();
}

void ShellParts::ShowChatsList()
{
    window.ShowChatsList();
}

void ShellParts::UpdateChatsList()
{
    window.Chats->UpdateChatsList();
}

void ShellParts::StartChat()
{
    window.Chats->StartChat();
}

void ShellParts::StartChatToOperator(qint64 connection)
{
    window.Chats->StartChatToOperator(connection);
}

void ShellParts::ShowDaySummary(const std::shared_ptr<clsSite> &site)
{
    // Does nothing until SetTodaySummary has supplied a window.
    if (site && todaySummary)
        todaySummary->ShowSummary(site);
}
