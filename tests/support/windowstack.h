#pragma once
// The order in which the client's windows stand on a desktop whose window manager does only what
// the client asks (the offscreen platform keeps no order of its own): a window shown goes on top,
// a raised one goes on top, a hidden one leaves. Also which window the client activated last.
// Made before the windows it follows; it watches the whole application while it lives.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class WindowStack : public QObject
{
public:
    WindowStack() { qApp->installEventFilter(this); }
    ~WindowStack() override { qApp->removeEventFilter(this); }
    WindowStack(const WindowStack &) = delete;
    WindowStack &operator=(const WindowStack &) = delete;

    // The windows standing, bottom first.
    QList<QWidget *> Order() const
    {
        QList<QWidget *> windows;
        for (const QPointer<QWidget> &w : m_order)
            if (w)
                windows << w;
        return windows;
    }
    // True when both stand and upper stands above lower.
    bool Above(const QWidget *upper, const QWidget *lower) const
    {
        const QList<QWidget *> order = Order();
        const qsizetype u = order.indexOf(upper);
        const qsizetype l = order.indexOf(lower);
        return u >= 0 && l >= 0 && u > l;
    }
    QWidget *Top() const
    {
        const QList<QWidget *> order = Order();
        return order.isEmpty() ? nullptr : order.last();
    }
    // The order by class and title, bottom first, for failure messages.
    QString Names() const
    {
        QStringList names;
        for (const QWidget *w : Order())
            names << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('"') + w->windowTitle() +
                         QLatin1Char('"');
        return names.join(QStringLiteral(" < "));
    }
    // Every window activated since Clear, in order.
    QList<QPointer<QWidget>> Activated() const { return m_activated; }
    void ClearActivated() { m_activated.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::ZOrderChange:
            if (w->isVisible()) {
                m_order.removeAll(w);
                m_order << w;
            }
            break;
        case QEvent::Hide:
            m_order.removeAll(w);
            break;
        case QEvent::WindowActivate:
            m_activated << w;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_order;
    QList<QPointer<QWidget>> m_activated;
};
