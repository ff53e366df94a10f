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
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::ZOrderChange:
        case QEvent::Hide:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        QWidget *w = TopLevel(watched);
        if (!w || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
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
    // The top-level widget watched is, found by its address: every object of the program passes
    // here, some of them half made (the web engine's), and none is looked into before it is known.
    static QWidget *TopLevel(const QObject *watched)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == watched)
                return w;
        }
        return nullptr;
    }

    QList<QPointer<QWidget>> m_order;
    QList<QPointer<QWidget>> m_activated;
};
