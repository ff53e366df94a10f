#include "ui/common/windowstacking.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

// Keeps an unanswered box in front when the window it stands over (or one that window belongs to)
// is closed by the program: a chat window the session ends, a dialog that goes with its chat. The
// operator cannot close them while the box blocks them; the box moves over the fallback first, as
// the window would otherwise take it along (or close it as one of its own sheets).
class BoxMover : public QObject
{
public:
    BoxMover(QMessageBox *box, QWidget *fallback)
        : QObject(box)
        , m_box(box)
        , m_fallback(fallback)
    {
        Watch();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && m_watched.contains(watched) && m_box->isVisible() &&
            m_fallback && m_fallback->isVisible()) {
            m_box->setParent(m_fallback, m_box->windowFlags());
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

namespace {

constexpr char kKeyboardAsked[] = "brelvoKeyboardAsked";

// In the first moment after a window was shown without the keyboard, an activation that the
// platform gives it anyway (offscreen gives every new window one) goes back to the window the
// operator worked in, unless the program gave the window the keyboard since. Only the first: one
// after it is the operator's own (a click on the window).
class KeyboardGiver : public QObject
{
public:
    KeyboardGiver(QWidget *shown, QWidget *before)
        : QObject(shown)
        , m_shown(shown)
        , m_before(before)
    {
        setObjectName(QStringLiteral("KeyboardGiver"));
        shown->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_shown)
            return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            // Asked for at once, so that the window takes no key meanwhile.
            if (m_before && !m_shown->property(kKeyboardAsked).toBool())
                m_before->activateWindow();
            deleteLater();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_shown;
    QPointer<QWidget> m_before;
};

} // namespace

void ShowWithoutTakingKeyboard(QWidget *window)
{
    QWidget *before = QApplication::activeWindow();
    window->setProperty(kKeyboardAsked, false);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // A desktop's window manager leaves such a window without the keyboard; the offscreen platform
    // (the tests') makes every window it shows active.
    if (before && before != window && QGuiApplication::platformName() == QLatin1String("offscreen"))
        new KeyboardGiver(window, before);
    window->show();
}

void GiveKeyboard(QWidget *window)
{
    window->setProperty(kKeyboardAsked, true);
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

void OpenBoxInFront(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
                    std::function<void(QMessageBox *box)> answered)
{
    QMessageBox *box = make(WindowInUse(fallback));
    box->setAttribute(Qt::WA_DeleteOnClose);
    new BoxMover(box, fallback);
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
            OpenBoxInFront(keeper, make, answered);
        });
    });
    box->open();
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    QWidget *inUse = WindowInUse(nullptr);
    window->show();
    window->raise();

    // What stands over the window stays over it: its own windows, and every open dialog and box,
    // each after the window it belongs to.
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
