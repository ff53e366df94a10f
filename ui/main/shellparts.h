#pragma once
// The main window's panes and windows that the lists reach through ShellWindows: the visit-detail
// pane, and the day-summary window, which comes with the chat history windows (until then a day
// summary that arrives shows nothing).
#include <memory>

#include "ui/main/mainlists.h"
#include "ui/main/visitdetailpane.h"

class MainWindow;
class clsSite;

class TodaySummaryWindow
{
public:
    virtual ~TodaySummaryWindow() = default;
    // Makes site the one the window shows, shows the window within the main window and renders the
    // site's summary of the day. Every summary that arrives shows it again, also the answers to the
    // window's own requests for other days.
    virtual void ShowSummary(const std::shared_ptr<clsSite> &site) = 0;
};

class ShellParts : public ShellWindows
{
public:
    explicit ShellParts(MainWindow &window);

    VisitDetailPane &Pane() { return pane; }
    void SetTodaySummary(TodaySummaryWindow *window) { todaySummary = window; }

    void ShowVisitDetail() override { pane.ShowVisitDetail(); }
    void FillVisitDetail(const std::shared_ptr<clsVisitor> &visitor) override
    {
        pane.FillVisitDetail(visitor);
    }
    void UpdateVisitDetail(const QString &header, const QString &data) override
    {
        pane.UpdateVisitDetail(header, data);
    }
    void UpdateFormEvent(const QString &data) override { pane.UpdateFormEvent(data); }
    void ShowDaySummary(const std::shared_ptr<clsSite> &site) override;
    void ShowAbout() override;
    void ShowChatsList() override;
    void UpdateChatsList() override;
    void StartChat() override;
    void StartChatToOperator(qint64 connection) override;

private:
    MainWindow &window;
    VisitDetailPane pane;
    TodaySummaryWindow *todaySummary = nullptr;
};
