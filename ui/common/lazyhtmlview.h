#pragma once
// One of the main window's HTML views, made only when it is first needed. WebEngine's own start-up
// takes a second or more on the GUI thread, and the window must be laid out, shown and logged in
// without waiting for it. Until the view is made, what the window sets on it (place, visibility,
// link hook, page scripts, the page with the scripts meant for it, focus) is kept here and handed
// to the view when it is made; from then on every call goes straight to the view.
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ui/common/htmlview.h"

class LazyHtmlView
{
public:
    // The view will be a child of parent named name, stacked just under stackUnder (nullptr:
    // under all its siblings), where the window's layout expects it.
    LazyHtmlView(QWidget *parent, const QString &name, QWidget *stackUnder = nullptr);
    LazyHtmlView(const LazyHtmlView &) = delete;
    LazyHtmlView &operator=(const LazyHtmlView &) = delete;

    // The view itself, made now if it is not made yet.
    HtmlView *View();
    bool Made() const { return !m_view.isNull(); }
    // Called with the view as it is made, before it is given the page kept for it; at once when
    // it is made already.
    void WhenMade(std::function<void(HtmlView &)> made);

    void SetGeometry(const QRect &rect);
    QRect Geometry() const;
    void SetVisible(bool visible);
    void Hide() { SetVisible(false); }
    bool IsHidden() const;
    void SetFocus();

    void SetCancelLoad(HtmlView::CancelLoadHook hook);
    void SetPageScripts(bool on);
    void LoadPage(const QString &html);
    void ExecuteJavaScript(const QString &script);

private:
    QPointer<QWidget> m_parent;
    QString m_name;
    QPointer<QWidget> m_stackUnder;
    QPointer<HtmlView> m_view;

    // Kept until the view is made.
    QRect m_geometry;
    bool m_hidden = false;
    bool m_focus = false;
    HtmlView::CancelLoadHook m_hook;
    std::vector<std::function<void(HtmlView &)>> m_whenMade;
    std::optional<bool> m_pageScripts;
    std::optional<QString> m_page;
    QStringList m_scripts;
};
