#pragma once
// The day summary window: one site's summary page of one day, shown as a sheet of the main window
// (window-modal, never blocking), with buttons to the day before and after, Print and Close. It
// never reads a reply itself: its requests are answered by "@DS", which the main window hands to
// ShowSummary like its own request's answer. One window for the program, reached through the class.
#include <QDialog>
#include <functional>
#include <memory>

#include "session/dispatchports.h"

class HtmlView;
class QFrame;
class QPushButton;
class clsSite;

class WindowTodaySummary : public QDialog, public DaySummaryWindow
{
    Q_OBJECT
public:
    using Send = std::function<void(const QString &command)>;

    // The open window, or nullptr; never creates one.
    static WindowTodaySummary *Existing();

    // The open window; a new one on parent when none is open.
    static WindowTodaySummary *Instance(QWidget *parent, const Send &send);

    // Makes site the one shown, shows the window when it is not shown yet, and renders the page.
    void ShowDaySummary(const std::shared_ptr<clsSite> &site) override;

    // Renders ThisSite into the view.
    void ShowHTML();

    void btnClose_Action();
    void btnPrint_Action();
    void btnPrev_Action();
    void btnNext_Action();

    const std::shared_ptr<clsSite> &ThisSite() const { return m_thisSite; }

    QFrame *RoundRectangle1() const { return m_roundRectangle1; }
    HtmlView *DaySummary() const { return m_daySummary; }
    QPushButton *btnClose() const { return m_btnClose; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnPrev() const { return m_btnPrev; }
    QPushButton *btnNext() const { return m_btnNext; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    WindowTodaySummary(QWidget *parent, Send send);
    void AskFor(const QDateTime &day, bool dated);

    Send m_send;
    std::shared_ptr<clsSite> m_thisSite;
    QFrame *m_roundRectangle1;
    HtmlView *m_daySummary;
    QPushButton *m_btnClose;
    QPushButton *m_btnPrint;
    QPushButton *m_btnPrev;
    QPushButton *m_btnNext;
};
