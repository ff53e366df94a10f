#include "ui/common/windowstacking.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A window the operator works in; menus, tool tips and the like only stand beside one.
bool Ordinary(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// The window a window belongs to (its parent's window), or nullptr for one of its own.
QWidget *Owner(const QWidget *window)
{
    const QWidget *parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

bool BelongsTo(const QWidget *window, const QWidget *to)
{
    for (const QWidget *owner = Owner(window); owner; owner = Owner(owner)) {
        if (owner == to)
            return true;
    }
    return false;
}

int Depth(const QWidget *window)
{
    int depth = 0;
    for (const QWidget *owner = Owner(window); owner; owner = Owner(owner))
        ++depth;
    return depth;
}

// Raises window, then what stands over it: its own windows, and every open dialog and box, each
// after the window it belongs to.
void RaiseWithWhatStandsOver(QWidget *window)
{
    window->raise();
    QList<QWidget *> over;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && Ordinary(other) &&
            (qobject_cast<QDialog *>(other) || BelongsTo(other, window)))
            over << other;
    }
    std::stable_sort(over.begin(), over.end(),
                     [](const QWidget *a, const QWidget *b) { return Depth(a) < Depth(b); });
    for (QWidget *other : over)
        other->raise();
}

// Raises inUse again over window, which has just come up: on the windows inUse belongs to (those
// up to window, when window is one of them), with its own windows over it.
void RaiseAgain(QWidget *inUse, QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = inUse; w && w != window; w = Owner(w))
        chain.prepend(w);
    QList<QWidget *> own;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other->isVisible() && Ordinary(other) && BelongsTo(other, inUse))
            own << other;
    }
    std::stable_sort(own.begin(), own.end(),
                     [](const QWidget *a, const QWidget *b) { return Depth(a) < Depth(b); });
    for (QWidget *w : chain + own)
        w->raise();
}

// The window that has the keyboard, when it is one the operator works in.
QWidget *KeyboardWindow()
{
    QWidget *active = QApplication::activeWindow();
    return active && Ordinary(active) && active->isVisible() ? active : nullptr;
}

// Keeps the keyboard where it was while a window the program opened by itself is new: in the
// window's first second its activation by the platform is handed back to the window and widget
// that had the keyboard, and keys that reach it go there instead (dropped when that widget is
// gone), so that none presses one of its buttons or answers it unread. A mouse press on it ends
// the second early: the operator has put the keyboard there himself.
class KeyboardKeeper : public QObject
{
public:
    static constexpr char kName[] = "brelvoKeyboardKeeper";

    KeyboardKeeper(QWidget *window, QWidget *inUse, QWidget *focus)
        : QObject(window)
        , m_window(window)
        , m_inUse(inUse)
        , m_focus(focus)
    {
        setObjectName(QLatin1String(kName));
        qApp->installEventFilter(this);
        QTimer::singleShot(modGlobals::kKeyboardKeptMs, this, [this] { End(); });
    }
    ~KeyboardKeeper() override { qApp->removeEventFilter(this); }

    // The keeper of window while its first second lasts, else nullptr.
    static KeyboardKeeper *Of(const QWidget *window)
    {
        return static_cast<KeyboardKeeper *>(
            window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    }

protected:
    // Every object of the program passes here, some of them half made (the web engine builds its
    // own while it runs): the keeper only compares watched with the window's own objects and never
    // looks into it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_window || !InWindow(watched))
            return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == m_window)
                HandBack();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            End();
            return false;
        case QEvent::ShortcutOverride:
            // Taken here, so that no shortcut of the window (a button's mnemonic) acts on it.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            Forward(static_cast<QKeyEvent *>(event));
            return true;
        default:
            return false;
        }
    }

private:
    // The window itself, or its platform window, through which every key, click and touch the
    // platform delivers comes in first (the question whether a key is a shortcut too).
    bool InWindow(const QObject *watched) const
    {
        return watched == m_window || watched == m_window->windowHandle();
    }

    void HandBack()
    {
        if (!m_inUse || !m_inUse->isVisible())
            return;
        if (m_focus && m_focus->window() == m_inUse)
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
        m_inUse->activateWindow();
    }

    void Forward(const QKeyEvent *key)
    {
        QWidget *to = m_focus && m_focus->isVisible() && m_focus->isEnabled() ? m_focus.data() : nullptr;
        if (!to && m_inUse && m_inUse->isVisible())
            to = m_inUse;
        if (!to)
            return;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                       key->count());
        QCoreApplication::sendEvent(to, &copy);
    }

    void End()
    {
        qApp->removeEventFilter(this);
        // Not found as the window's keeper any more.
        setObjectName(QString());
        deleteLater();
        m_window = nullptr;
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_inUse;
    QPointer<QWidget> m_focus;
};

// Keeps an unanswered box in front when the window it stands over (or one that window belongs to)
// is closed by the program: a chat window the session ends, a dialog that goes with its chat, or,
// under a box the program opened by itself, which blocks nothing, the operator. The box moves over
// the fallback first, as the window would otherwise take it along (or close it as one of its own
// sheets).
class BoxMover : public QObject
{
public:
    BoxMover(QMessageBox *box, QWidget *fallback, bool byItself)
        : QObject(box)
        , m_box(box)
        , m_fallback(fallback)
        , m_byItself(byItself)
    {
        Watch();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && m_watched.contains(watched) && m_box->isVisible() &&
            m_fallback && m_fallback->isVisible()) {
            m_box->setParent(m_fallback, m_box->windowFlags());
            if (m_byItself)
                modGlobals::ShowWithoutTakingKeyboard(m_box);
            else
                m_box->open();
            Watch();
        }
        return false;
    }

private:
    void Watch()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
            if (w)
                w->removeEventFilter(this);
        }
        m_watched.clear();
        for (QWidget *owner = Owner(m_box); owner && owner != m_fallback; owner = Owner(owner)) {
            owner->installEventFilter(this);
            m_watched << owner;
        }
    }

    QMessageBox *m_box;
    QPointer<QWidget> m_fallback;
    const bool m_byItself;
    QList<QPointer<QWidget>> m_watched;
};

constexpr char kNotice[] = "brelvoNotice";

QList<QMessageBox *> OpenNotices()
{
    QList<QMessageBox *> notices;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->isVisible() && box->property(kNotice).toBool())
            notices << box;
    }
    return notices;
}

// Waits for the open notices to be answered, then opens what waited for them; a notice opened in
// the meantime is waited for too.
class NoticeWaiter : public QObject
{
public:
    NoticeWaiter(QObject *context, std::function<void()> open)
        : QObject(context)
        , m_open(std::move(open))
    {
        Watch();
    }

private:
    void Watch()
    {
        const QList<QMessageBox *> notices = OpenNotices();
        if (notices.isEmpty()) {
            deleteLater();
            // Taken out first: the window it opens may wait for nothing more from this.
            std::exchange(m_open, {})();
            return;
        }
        for (QMessageBox *box : notices) {
            connect(box, &QDialog::finished, this, &NoticeWaiter::Later, Qt::UniqueConnection);
            connect(box, &QObject::destroyed, this, &NoticeWaiter::Later, Qt::UniqueConnection);
        }
    }

    // A box that has just been answered is still visible while it says so.
    void Later()
    {
        if (!m_open)
            return;
        QTimer::singleShot(0, this, [this] {
            if (m_open)
                Watch();
        });
    }

    std::function<void()> m_open;
};

} // namespace

namespace modGlobals {

void MarkNotice(QMessageBox *box)
{
    box->setProperty(kNotice, true);
}

void OpenAfterNotices(QObject *context, std::function<void()> open)
{
    if (!open)
        return;
    if (OpenNotices().isEmpty()) {
        open();
        return;
    }
    new NoticeWaiter(context ? context : qApp, std::move(open));
}

void GiveKeyboard(QWidget *window)
{
    delete KeyboardKeeper::Of(window);
    // Opened minimised by the program, it comes up as it was before.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget *WindowInUse(QWidget *fallback)
{
    QWidget *active = QApplication::activeWindow();
    // A box that has just closed may still count as active for a moment: the window it stood over
    // is the one in use.
    while (active && (!Ordinary(active) || !active->isVisible()))
        active = Owner(active);
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && !modal->isVisible())
        modal = nullptr;
    // A dialog or box open over the active window stands in front of it.
    if (active && modal && BelongsTo(modal, active))
        return modal;
    if (active)
        return active;
    return modal ? modal : fallback;
}

} // namespace modGlobals

namespace {

void OpenBox(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
             std::function<void(QMessageBox *box)> answered, bool byItself)
{
    QMessageBox *box = make(modGlobals::WindowInUse(fallback));
    box->setAttribute(Qt::WA_DeleteOnClose);
    new BoxMover(box, fallback, byItself);
    auto isAnswered = std::make_shared<bool>(false);
    QObject::connect(box, &QDialog::finished, box, [box, isAnswered, answered](int) {
        *isAnswered = true;
        if (answered)
            answered(box);
    });
    // A window deleted without being closed takes its boxes along. Unanswered, the box comes back
    // over the window in use, once the window that went has finished going.
    const QPointer<QWidget> keeper(fallback);
    const bool kept = fallback != nullptr;
    QObject::connect(box, &QObject::destroyed, qApp, [=] {
        if (*isAnswered || QCoreApplication::closingDown())
            return;
        QTimer::singleShot(0, qApp, [=] {
            if (kept && (!keeper || !keeper->isVisible()))
                return;
            OpenBox(keeper, make, answered, byItself);
        });
    });
    if (byItself)
        modGlobals::ShowWithoutTakingKeyboard(box);
    else
        box->open();
}

} // namespace

namespace modGlobals {

void OpenBoxInFront(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
                    std::function<void(QMessageBox *box)> answered)
{
    OpenBox(fallback, std::move(make), std::move(answered), false);
}

void OpenBoxByItself(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
                     std::function<void(QMessageBox *box)> answered)
{
    OpenBox(fallback, std::move(make), std::move(answered), true);
}

void ShowWithoutTakingKeyboard(QWidget *window)
{
    if (!window)
        return;
    QWidget *inUse = KeyboardWindow();
    if (window->isVisible()) {
        RaiseWithWhatStandsOver(window);
        if (inUse && inUse != window && !BelongsTo(inUse, window))
            RaiseAgain(inUse, window);
        return;
    }
    // Shown again in its first second (moved over another window), it keeps the keyboard from
    // where it is now. Should the platform just have given the keyboard to another new window, that
    // one's keeper hands it on when this one hands it to that window.
    delete KeyboardKeeper::Of(window);
    new KeyboardKeeper(window, inUse, QApplication::focusWidget());
    // Modal over no window: the window in use takes the operator's keys as before. (A message box
    // is modal over the whole program unless told otherwise.)
    window->setWindowModality(Qt::NonModal);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // A box or question stands over every window of the program until it is answered, whichever of
    // them the operator or the program raises or opens later: transient for the window it opened
    // over, it would stand over that one alone, and the window manager would stack another (the
    // chat window he clicks) over it. It takes no key all the same.
    if (qobject_cast<QDialog *>(window)) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
        window->show();
        return;
    }
    // Any other window never covers where he types: it opens behind the window in use, or
    // minimised when no window of the program is in use (he works in another program, whose
    // windows the program cannot go behind by name), and asks for his attention until he turns
    // to it. A window of the window in use stands over it again with that one's own windows, and
    // asks for nothing: it is part of what he looks at.
    if (inUse) {
        window->show();
        RaiseAgain(inUse, window);
    } else {
        window->showMinimized();
    }
    QApplication::alert(window);
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    QWidget *inUse = WindowInUse(nullptr);
    window->show();
    // What stands over the window stays over it.
    RaiseWithWhatStandsOver(window);

    // The dialog or window over it that is in use comes last, with those it stands on, and keeps the
    // focus; else a dialog or box that blocks the window takes it.
    const auto standsOver = [window](const QWidget *w) {
        return w != window && (qobject_cast<const QDialog *>(w) || BelongsTo(w, window));
    };
    if (inUse && standsOver(inUse)) {
        QList<QWidget *> chain;
        for (QWidget *w = inUse; w && standsOver(w); w = Owner(w))
            chain.prepend(w);
        for (QWidget *w : chain)
            w->raise();
        inUse->activateWindow();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && BelongsTo(modal, window)) {
        modal->activateWindow();
        return;
    }
    window->activateWindow();
}

} // namespace modGlobals
