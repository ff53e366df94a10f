#include "ui/common/lazyhtmlview.h"

LazyHtmlView::LazyHtmlView(QWidget *parent, const QString &name, QWidget *stackUnder)
    : m_parent(parent)
    , m_name(name)
    , m_stackUnder(stackUnder)
{}

HtmlView *LazyHtmlView::View()
{
    if (m_view)
        return m_view;
    auto *view = new HtmlView(m_parent);
    m_view = view;
    view->setObjectName(m_name);
    // Settings and the hook first: the page handed over below must load with them.
    if (m_pageScripts)
        view->SetPageScripts(*m_pageScripts);
    if (m_hook)
        view->SetCancelLoad(std::move(m_hook));
    view->setGeometry(m_geometry);
    if (m_stackUnder)
        view->stackUnder(m_stackUnder);
    else
        view->lower();
    // A child made after its window is shown stays hidden until told otherwise.
    view->setVisible(!m_hidden);
    // Before the page: whoever watches the view hears of its first load too.
    for (const auto &made : std::exchange(m_whenMade, {}))
        made(*view);
    if (m_page)
        view->LoadPage(*m_page);
    // Given after the page, they wait for it as they would have in a view made from the start.
    for (const QString &script : std::as_const(m_scripts))
        view->ExecuteJavaScript(script);
    if (m_focus)
        view->setFocus();
    m_hook = nullptr;
    m_page.reset();
    m_scripts.clear();
    m_focus = false;
    return view;
}

void LazyHtmlView::WhenMade(std::function<void(HtmlView &)> made)
{
    if (m_view)
        made(*m_view);
    else
        m_whenMade.push_back(std::move(made));
}

void LazyHtmlView::SetGeometry(const QRect &rect)
{
    if (m_view)
        m_view->setGeometry(rect);
    else
        m_geometry = rect;
}

QRect LazyHtmlView::Geometry() const
{
    return m_view ? m_view->geometry() : m_geometry;
}

void LazyHtmlView::SetVisible(bool visible)
{
    if (m_view)
        m_view->setVisible(visible);
    else
        m_hidden = !visible;
}

bool LazyHtmlView::IsHidden() const
{
    return m_view ? m_view->isHidden() : m_hidden;
}

void LazyHtmlView::SetFocus()
{
    if (m_view)
        m_view->setFocus();
    else
        m_focus = true;
}

void LazyHtmlView::SetCancelLoad(HtmlView::CancelLoadHook hook)
{
    if (m_view)
        m_view->SetCancelLoad(std::move(hook));
    else
        m_hook = std::move(hook);
}

void LazyHtmlView::SetPageScripts(bool on)
{
    if (m_view)
        m_view->SetPageScripts(on);
    else
        m_pageScripts = on;
}

void LazyHtmlView::LoadPage(const QString &html)
{
    if (m_view) {
        m_view->LoadPage(html);
        return;
    }
    // A view drops the scripts meant for the page a new one replaces.
    m_page = html;
    m_scripts.clear();
}

void LazyHtmlView::ExecuteJavaScript(const QString &script)
{
    if (m_view)
        m_view->ExecuteJavaScript(script);
    else
        m_scripts.append(script);
}
