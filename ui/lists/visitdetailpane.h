#pragma once
// The visit-detail pane right of the visitor grid, with the splitter line between them. The visitor records
// that stream in do not carry a visit's pages and form fields: the pane asks the server for them
// ("@GETVISIT:") when the operator looks at a visitor, the answer is kept with the visitor and shown from
// memory the next time, and form events keep a received detail current. The same answers update the chat of
// that visitor, whose detail the chat window shows.
//
// There is no pending flag: every selection of a visitor without a received detail asks again, so an
// answer that never came costs one more request, never a pane stuck on "waiting".
#include <QEvent>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "session/dispatchports.h"

class LazyHtmlView;
class QPoint;
class QWidget;
class clsChattingVisitor;
class clsVisitor;

class VisitDetailPane : public VisitDetailView
{
public:
    struct Hooks
    {
        // The tag of the grid's selected row; nothing while no row is selected.
        std::function<std::optional<QString>()> selectedRowTag;
        // Loads a whole page into the pane; without it, the pane's own view takes the page.
        std::function<void(const QString &html)> loadPage;
        // The window's send routine.
        std::function<void(const QString &command)> send;
        // Tells the open chat window that a chat's visit detail arrived or grew.
        std::function<void(const std::shared_ptr<clsChattingVisitor> &chat)> chatDetailReceived;
        // Presses, drags and releases on the splitter line, in the content's coordinates: the
        // window's layout moves the line.
        std::function<void(QEvent::Type, const QPoint &)> splitterMouse;
    };

    // With content, the pane makes its view ("HTMLVisitDetail") and the splitter line
    // ("RectVisitDetail") there; without, it has no widgets and shows pages only through the hook.
    explicit VisitDetailPane(Hooks hooks, QWidget *content = nullptr);
    ~VisitDetailPane() override;
    VisitDetailPane(const VisitDetailPane &) = delete;
    VisitDetailPane &operator=(const VisitDetailPane &) = delete;

    LazyHtmlView &Page() { return *m_page; }
    QWidget *Splitter() const { return m_splitter; }

    // Shows the selected visitor's detail, or asks the server for it; only while the pane is shown.
    void ShowVisitDetail();
    // Loads the visitor's detail page when that visitor's row is the selected one.
    void FillVisitDetail(const std::shared_ptr<clsVisitor> &visitor);
    // "@VISITDETAIL" and "@VISITDETAILCHAT": header = site key ":" IP address ":" user name.
    void UpdateVisitDetail(const QString &header, const QString &data) override;
    // "@FV": visit key TAB form TAB field TAB value.
    void UpdateFormEvent(const QString &data) override;
    void ChatVisitDetailGrew(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // True when the pane must not load the link itself.
    bool HTMLVisitDetail_CancelLoad(const QString &url);

private:
    void tellChatWindow(const std::shared_ptr<clsChattingVisitor> &chat);

    Hooks m_hooks;
    std::unique_ptr<LazyHtmlView> m_page;
    QWidget *m_splitter = nullptr;
};
