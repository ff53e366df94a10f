#pragma once
// What the window manager of the X display does with the client's windows, read over xcb as the
// manager publishes it: the order in which it stacks them, which of them ask for attention and
// which it shows minimised. For tests that run on a desktop (QT_QPA_PLATFORM=xcb, the desktop lane
// of tests/CMakeLists.txt); on any other platform there is no display to read and every answer is
// empty or false.
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace managedwindows {

// The application's own connection to the display, or nullptr off X.
inline xcb_connection_t *Connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t Root(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

inline xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

namespace detail {

// A property of window as 32-bit values, or nothing.
inline QList<uint32_t> Property(xcb_window_t window, const char *name, xcb_atom_t type)
{
    xcb_connection_t *c = Connection();
    if (!c)
        return {};
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, Atom(c, name), type, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    QList<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values << data[i];
    }
    std::free(reply);
    return values;
}

inline bool InState(const QWidget *window, const char *state)
{
    xcb_connection_t *c = Connection();
    return c && detail::Property(xcb_window_t(window->winId()), "_NET_WM_STATE", XCB_ATOM_ATOM)
                    .contains(Atom(c, state));
}

} // namespace detail

// The windows the manager manages as it stacks them, bottom first.
inline QList<WId> Stacking()
{
    xcb_connection_t *c = Connection();
    if (!c)
        return {};
    QList<WId> windows;
    for (uint32_t id : detail::Property(Root(c), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        windows << id;
    return windows;
}

// The client's shown windows all managed by now: each stands somewhere in the manager's stacking.
inline bool AllManaged()
{
    const QList<WId> stacking = Stacking();
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !stacking.contains(w->winId()))
            return false;
    }
    return true;
}

// True when the manager stacks upper above lower, both managed.
inline bool StandsAbove(const QWidget *upper, const QWidget *lower)
{
    const QList<WId> stacking = Stacking();
    const qsizetype u = stacking.indexOf(upper->winId());
    const qsizetype l = stacking.indexOf(lower->winId());
    return u >= 0 && l >= 0 && u > l;
}

// True when the manager stacks window above every other window it manages, and nothing of the
// client covers its middle.
inline bool OnTop(const QWidget *window)
{
    const QList<WId> stacking = Stacking();
    return !stacking.isEmpty() && stacking.last() == window->winId() &&
           QApplication::topLevelAt(window->geometry().center()) == window;
}

// The manager's stacking by class and title, bottom first, for failure messages.
inline QString StackingNames()
{
    QStringList names;
    for (WId id : Stacking()) {
        QString name = QString::number(id, 16);
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w->internalWinId() == id)
                name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('"') +
                       w->windowTitle() + QLatin1Char('"');
        }
        names << name;
    }
    return names.join(QStringLiteral(" < "));
}

// The window asks for attention: the urgency hint of its WM_HINTS, or the manager's state that
// says it demands attention.
inline bool AsksForAttention(const QWidget *window)
{
    // WM_HINTS: flags first; the urgency hint is bit 8 (ICCCM 4.1.2.4).
    constexpr uint32_t kUrgency = 1u << 8;
    const QList<uint32_t> hints =
        detail::Property(xcb_window_t(window->winId()), "WM_HINTS", XCB_ATOM_WM_HINTS);
    return (!hints.isEmpty() && (hints.first() & kUrgency)) ||
           detail::InState(window, "_NET_WM_STATE_DEMANDS_ATTENTION");
}

// The manager shows the window minimised (its state holds _NET_WM_STATE_HIDDEN).
inline bool Minimised(const QWidget *window)
{
    return detail::InState(window, "_NET_WM_STATE_HIDDEN");
}

} // namespace managedwindows
