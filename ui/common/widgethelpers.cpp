#include "ui/common/widgethelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include "core/htmlescape.h"

namespace {

modGlobals::FrameReader &Reader()
{
    static modGlobals::FrameReader reader;
    return reader;
}

QMargins MarginsOf(const QWidget *window)
{
    if (Reader())
        return Reader()(window);
    // The platform's window has the frame as the window manager last reported it; the widget's
    // own frame geometry learns of it only when the window moves.
    if (const QWindow *handle = window->windowHandle())
        return handle->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The window manager's frame is known only once a window is on the screen. Until then the frame of
// another window on the screen stands in for it (they wear the same), or at least a title bar.
QMargins FrameMargins(const QWidget *window)
{
    const QMargins own = MarginsOf(window);
    if (!own.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return own;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *other : windows) {
        const Qt::WindowType type = other->windowType();
        if (other == window || !other->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        const QMargins seen = MarginsOf(other);
        if (!seen.isNull())
            return seen;
    }
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0};
}

QScreen *ScreenOf(const QWidget *window, const QRect &frame)
{
    if (QScreen *under = QGuiApplication::screenAt(frame.center()))
        return under;
    // A window stored on a screen that is gone comes back on the one it would open on.
    if (QScreen *own = window->screen())
        return own;
    return QGuiApplication::primaryScreen();
}

// A window's frame, and that frame made wider by wider pixels and fitted inside the available area
// of the window's screen.
struct FrameFitting
{
    QMargins margins;
    QRect frame;
    QRect fitted;
};

// Nothing for a window that is maximised or full screen, or on no screen. A minimised one is
// fitted as it will stand when it comes up again (the program opens some windows minimised).
std::optional<FrameFitting> FitFrame(const QWidget *window, int wider = 0)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return std::nullopt;
    // The frame is worked out from the client area and the margins, known or assumed: before the
    // window manager framed the window, the platform's own frame is the client area, and a window
    // placed by it at the top of the screen had its title bar above the screen.
    const QMargins margins = FrameMargins(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    const QScreen *screen = ScreenOf(window, frame);
    if (!screen)
        return std::nullopt;
    return FrameFitting{margins, frame,
                        modGlobals::FitInside(frame.adjusted(0, 0, wider, 0), screen->availableGeometry())};
}

// Sizes the window down to the available area; moves it inside unless move is false.
void Fit(QWidget *window, bool move)
{
    const std::optional<FrameFitting> fitting = FitFrame(window);
    if (!fitting)
        return;
    const auto &[margins, frame, fitted] = *fitting;
    const QSize inner = fitted.size().shrunkBy(margins);
    if (inner != window->size())
        // A layout's minimum bigger than the screen would keep the far buttons out of reach.
        window->setMinimumSize(window->minimumSize().boundedTo(inner));
    if (move && fitted.topLeft() != frame.topLeft())
        // The client area is placed, which every platform takes as it stands, with the frame
        // around it.
        window->setGeometry(QRect(fitted.topLeft() + QPoint(margins.left(), margins.top()), inner));
    else if (inner != window->size())
        window->resize(inner);
}

// The client area that fits a shown window by its frame where the platform reports both; null
// when the window is not to be fitted or fits as it stands.
QRect RefitTarget(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return {};
    const QMargins margins = MarginsOf(window);
    const QRect frame = handle->geometry().marginsAdded(margins);
    const QScreen *screen = ScreenOf(window, frame);
    if (!screen)
        return {};
    const QRect fitted = modGlobals::FitInside(frame, screen->availableGeometry());
    if (fitted == frame)
        return {};
    return {fitted.topLeft() + QPoint(margins.left(), margins.top()), fitted.size().shrunkBy(margins)};
}

// Puts a shown window at the client area RefitTarget gave. A request that the window manager did
// not carry out leaves the widget's own geometry at what was asked, and asking for the same again
// through the widget changes nothing: then the platform's window is asked once more.
void Refit(QWidget *window, const QRect &client)
{
    window->setMinimumSize(window->minimumSize().boundedTo(client.size()));
    if (window->geometry() == client)
        window->windowHandle()->setGeometry(client);
    else
        window->setGeometry(client);
}

// Margins a window manager's frame can have: none of them negative (a frame still being built is
// smaller than the window it holds) and not all of them none.
bool IsFrame(const QMargins &margins)
{
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
}

class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("KeepOnScreen"));
        m_watch.setInterval(kWatchEveryMs);
        connect(&m_watch, &QTimer::timeout, this, [this] { Settle(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            // A dialog that was not placed is centred by its own show handling, which runs after
            // this and stays inside the screen; moving it here would stop that.
            const auto *dialog = qobject_cast<QDialog *>(window);
            Fit(window, !dialog || window->testAttribute(Qt::WA_Moved));
        } else if (event->type() == QEvent::ShowToParent) {
            // Now on the screen, with its real frame where the platform reports one.
            Fit(window, true);
            m_shown.start();
            m_framed.invalidate();
            m_watch.start();
            Settle();
        } else if (event->type() == QEvent::Hide) {
            m_watch.stop();
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            Settle();
        }
        return false;
    }

private:
    // A window manager frames the window after it was shown, with a frame the window could only
    // guess, and may carry out a request to move it late or not at all. Until a while after its
    // frame is first reported, the window is fitted again by that frame whenever it is found past
    // the screen's edges. Once it has stood whole on the screen for a moment, a move anywhere but
    // where the frame found it or the fit put it is the operator's (he dragged it): it stays where
    // it is put, as it does once that while is over. The manager need not move the window to frame
    // it, and then no event tells of the frame: the window is watched for it meanwhile.
    void Settle()
    {
        if (!m_window->isVisible() || !m_shown.isValid())
            return;
        if (!IsFrame(MarginsOf(m_window))) {
            // A platform without frames leaves it as it was fitted.
            if (m_shown.hasExpired(kFrameWaitMs))
                m_watch.stop();
            return;
        }
        const QPoint at = m_window->windowHandle() ? m_window->windowHandle()->position() : m_window->pos();
        if (!m_framed.isValid()) {
            m_framed.start();
            m_placed = {at};
            m_fitted.invalidate();
        } else if (m_fitted.isValid() && m_fitted.hasExpired(kOperatorMs) && !m_placed.contains(at)) {
            // Moved after it stood whole on the screen for a moment: the operator's move, which
            // stays. The manager's own steps while it places the window are not his.
            m_framed.invalidate();
        }
        if (!m_framed.isValid() || m_framed.hasExpired(kSettleMs)) {
            m_watch.stop();
            m_shown.invalidate();
            return;
        }
        const QRect client = RefitTarget(m_window);
        if (client.isNull()) {
            if (!m_fitted.isValid())
                m_fitted.start();
            return;
        }
        m_fitted.invalidate();
        if (!m_placed.contains(client.topLeft()))
            m_placed << client.topLeft();
        Refit(m_window, client);
    }

    static constexpr int kWatchEveryMs = 50;
    // How long a window is watched for its first frame, and how long after it the manager may
    // still place it.
    static constexpr qint64 kFrameWaitMs = 10000;
    static constexpr qint64 kSettleMs = 1000;
    static constexpr qint64 kOperatorMs = 250;
    QWidget *m_window;
    QTimer m_watch;
    QElapsedTimer m_shown;
    QElapsedTimer m_framed;
    // Where the window stood when its frame was first seen, and where fitting it asked it to go.
    QList<QPoint> m_placed;
    // Since when it has stood whole on the screen with its frame; a move in the first moment of
    // that is still the manager's placing it.
    QElapsedTimer m_fitted;
};

QHeaderView *ColumnsOf(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    return nullptr;
}

// The room a list's columns keep for their texts and headings. It measures them again whenever the
// list's or its header's font changes: a desktop may set its font after the lists were made (a
// platform theme applies it once the event loop runs) or while they are shown.
class ColumnRoom : public QObject
{
public:
    // The list's own, made on first use; nullptr for a list without columns.
    static ColumnRoom *Of(QAbstractItemView *view)
    {
        QHeaderView *header = ColumnsOf(view);
        if (!header)
            return nullptr;
        auto *room = view->findChild<ColumnRoom *>(QStringLiteral("ColumnRoom"), Qt::FindDirectChildrenOnly);
        return room ? room : new ColumnRoom(view, header);
    }

    void Text(int column, const QString &widest, bool bold, bool icon)
    {
        m_texts.insert(column, {widest, bold, icon});
        Widen(column);
    }

    void Headings()
    {
        m_headings = true;
        for (int column = 0; column < m_header->count(); ++column)
            Widen(column);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            for (int column = 0; column < m_header->count(); ++column)
                Widen(column);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Widest
    {
        QString Text;
        bool Bold = false;
        bool Icon = false;
    };

    ColumnRoom(QAbstractItemView *view, QHeaderView *header)
        : QObject(view)
        , m_view(view)
        , m_header(header)
    {
        setObjectName(QStringLiteral("ColumnRoom"));
        view->installEventFilter(this);
        header->installEventFilter(this);
    }

    void Widen(int column)
    {
        if (column < 0 || column >= m_header->count())
            return;
        int needed = 0;
        const auto text = m_texts.constFind(column);
        if (text != m_texts.cend()) {
            QFont font = m_view->font();
            font.setBold(text->Bold);
            needed = modGlobals::ColumnWidthFor(m_view, font, text->Text) + (text->Icon ? IconRoom() : 0);
        }
        if (m_headings && m_header->model() && !m_header->isHidden()) {
            needed = std::max(needed, modGlobals::HeadingWidth(m_header, column));
        }
        if (m_header->sectionSize(column) < needed)
            m_header->resizeSection(column, needed);
    }

    // The room a picture of the list's icon size takes before a cell's text, as the style lays
    // the cell out.
    int IconRoom() const
    {
        const QStyle *style = m_view->style();
        QStyleOptionViewItem cell;
        cell.initFrom(m_view);
        cell.features = QStyleOptionViewItem::HasDisplay;
        cell.text = QStringLiteral("x");
        cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const int text = style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), m_view).width();
        const int side = m_view->iconSize().isValid()
                             ? m_view->iconSize().width()
                             : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_view);
        cell.features |= QStyleOptionViewItem::HasDecoration;
        cell.decorationSize = QSize(side, side);
        cell.decorationPosition = QStyleOptionViewItem::Left;
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), m_view).width() - text;
    }

    QAbstractItemView *m_view;
    QHeaderView *m_header;
    QHash<int, Widest> m_texts;
    bool m_headings = false;
};

// A caption on one line, and broken onto two at the space nearest its middle (one word stays one
// line).
QString OneLine(QString caption)
{
    return caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString TwoLines(const QString &caption)
{
    QString lines = OneLine(caption);
    qsizetype best = -1;
    for (qsizetype at = lines.indexOf(QLatin1Char(' ')); at >= 0;
         at = lines.indexOf(QLatin1Char(' '), at + 1)) {
        if (best < 0 || std::abs(lines.size() - 2 * at) < std::abs(lines.size() - 2 * best))
            best = at;
    }
    if (best > 0)
        lines[best] = QLatin1Char('\n');
    return lines;
}

// The width a caption takes under a button's icon, measured as the button measures it: a space's
// width more on either side.
int CaptionWidth(const QFontMetrics &metrics, const QString &caption)
{
    return metrics.size(Qt::TextShowMnemonic, caption).width() +
           2 * metrics.horizontalAdvance(QLatin1Char(' '));
}

// A widget's helper that acts again on some of its events; the widget has one of each name.
class WidgetWatcher : public QObject
{
public:
    template<class Watcher> static Watcher *Of(const QWidget *widget, const char *name)
    {
        return widget->findChild<Watcher *>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
    }

protected:
    WidgetWatcher(QWidget *widget, const char *name, std::initializer_list<QEvent::Type> events)
        : QObject(widget)
        , m_events(events)
    {
        setObjectName(QLatin1StringView(name));
        widget->installEventFilter(this);
    }

    virtual void Act() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_events.contains(event->type()))
            Act();
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QEvent::Type> m_events;
};

// The captions of a toolbar's buttons, on one line or on two as the toolbar's width allows. A
// new width, a button added or changed, or a new font asks for the toolbar's layout again once the
// buttons have taken it.
class ToolbarCaptions : public WidgetWatcher
{
public:
    static constexpr const char *kName = "ToolbarCaptions";

    explicit ToolbarCaptions(QToolBar *toolbar)
        : WidgetWatcher(toolbar, kName, {QEvent::Resize, QEvent::LayoutRequest})
        , m_toolbar(toolbar)
    {}

protected:
    void Act() override { Fit(); }

private:
    QList<std::pair<QAction *, QToolButton *>> Buttons() const
    {
        QList<std::pair<QAction *, QToolButton *>> buttons;
        const QList<QAction *> items = m_toolbar->actions();
        for (QAction *item : items) {
            auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(item));
            if (button && item->isVisible() && !item->iconText().isEmpty() &&
                button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                buttons.append({item, button});
        }
        return buttons;
    }

    void Fit()
    {
        if (!m_toolbar->isVisible() || m_toolbar->orientation() != Qt::Horizontal)
            return;
        const auto buttons = Buttons();
        // How much wider the toolbar needs to be with every caption on one line than as it stands:
        // a caption under an icon widens its button where it is wider than the icon.
        int oneLineMore = 0;
        for (const auto &[item, button] : buttons) {
            const QFontMetrics metrics = button->fontMetrics();
            const int icon = button->iconSize().width();
            oneLineMore += std::max(icon, CaptionWidth(metrics, OneLine(item->iconText()))) -
                           std::max(icon, CaptionWidth(metrics, item->iconText()));
        }
        const bool twoLines = m_toolbar->sizeHint().width() + oneLineMore > m_toolbar->width();
        int tallest = 0;
        for (const auto &[item, button] : buttons) {
            const QString caption = twoLines ? TwoLines(item->iconText()) : OneLine(item->iconText());
            if (caption != item->iconText())
                item->setIconText(caption);
            // Read out as one line: the break is only where the caption is drawn.
            const QString name = caption.contains(QLatin1Char('\n')) ? OneLine(caption) : QString();
            if (button->accessibleName() != name)
                button->setAccessibleName(name);
            tallest = std::max(tallest, button->sizeHint().height());
        }
        // The toolbar centres a button lower than the row where its caption has fewer lines than
        // another's; as tall as the tallest, every button has its icon at the same height.
        for (const auto &[item, button] : buttons)
            button->setMinimumHeight(tallest);
    }

    QToolBar *m_toolbar;
};

// The whole text of a label that shows it shortened where the label is too narrow for it. It shortens
// it again as the label's width or font changes.
class ElidedText : public WidgetWatcher
{
public:
    static constexpr const char *kName = "ElidedText";

    // The label's own; made on first use when make is set, else nullptr where it has none.
    static ElidedText *Of(const QLabel *label, bool make)
    {
        auto *own = WidgetWatcher::Of<ElidedText>(label, kName);
        return own || !make ? own : new ElidedText(const_cast<QLabel *>(label));
    }

    void Set(const QString &text)
    {
        m_text = text;
        Show();
    }

    const QString &Text() const { return m_text; }

protected:
    void Act() override { Show(); }

private:
    explicit ElidedText(QLabel *label)
        : WidgetWatcher(label, kName, {QEvent::Resize, QEvent::FontChange})
        , m_label(label)
    {
        label->setTextFormat(Qt::PlainText);
    }

    void Show()
    {
        const int room = m_label->contentsRect().width() - 2 * m_label->margin();
        const QString shown = m_label->fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(0, room));
        if (m_label->text() != shown)
            m_label->setText(shown);
        // Rich text that shows the text as written, whatever marks it holds.
        const QString tip = shown == m_text ? QString() : QStringLiteral("<qt>") + HtmlEscape::Text(m_text);
        if (m_label->toolTip() != tip)
            m_label->setToolTip(tip);
    }

    QLabel *m_label;
    QString m_text;
};

// Widens a window by more pixels when it is next exposed; then goes.
class WidenWhenExposed : public QObject
{
public:
    WidenWhenExposed(QWidget *window, int more)
        : QObject(window)
        , m_window(window)
        , m_more(more)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            // Once: the filter goes before the window is widened.
            watched->removeEventFilter(this);
            deleteLater();
            modGlobals::WidenOnScreen(m_window, m_more);
        }
        return false;
    }

private:
    QWidget *m_window;
    int m_more;
};

// A text reads on its background from this contrast on.
constexpr double kReadable = 4.5;

// How bright a colour looks, 0 (black) to 1 (white), as the accessibility guidelines weigh it.
double Luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

namespace modGlobals {

QAction *ButtonName(const QToolBar *toolbar, const QString &name)
{
    if (!toolbar)
        return nullptr;
    const QList<QAction *> buttons = toolbar->actions();
    for (QAction *button : buttons) {
        if (button->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return button;
    }
    return nullptr;
}

void KeepOnScreen(QWidget *window)
{
    if (!window || window->findChild<QObject *>(QStringLiteral("KeepOnScreen"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new ScreenKeeper(window));
    if (window->isVisible())
        Fit(window, true);
}

void WidenOnScreen(QWidget *window, int more)
{
    // A window shown a moment ago is framed and sized by the window manager as it appears, which
    // can undo a size asked for before: it is widened once it is on the screen.
    QWindow *handle = window->windowHandle();
    if (more > 0 && window->isVisible() && handle && !handle->isExposed()) {
        new WidenWhenExposed(window, more);
        return;
    }
    // Sized down to the area and moved inside it as a window is kept on its screen.
    const std::optional<FrameFitting> fitting = more > 0 ? FitFrame(window, more) : std::nullopt;
    // A frame already wider than the area (across two screens) is the operator's: fitting it would
    // narrow it.
    if (!fitting || fitting->fitted.width() <= fitting->frame.width())
        return;
    const auto &[margins, frame, widened] = *fitting;
    window->setGeometry(
        QRect(widened.topLeft() + QPoint(margins.left(), margins.top()), widened.size().shrunkBy(margins)));
}

int ColumnsLacking(const QAbstractItemView *list)
{
    const QHeaderView *header = ColumnsOf(list);
    return header ? std::max(0, header->length() - list->viewport()->width()) : 0;
}

void SetFrameReader(FrameReader reader)
{
    Reader() = std::move(reader);
}

QRect FitInside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(available.size());
    const int left = std::clamp(frame.left(), available.left(), available.right() + 1 - size.width());
    const int top = std::clamp(frame.top(), available.top(), available.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

void LightColours(QWidget *widget, const QColor &background)
{
    // Built from the background like a light desktop palette: black texts, white fields.
    QPalette light(background);
    light.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6E, 0x6E, 0x6E));
    light.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6E, 0x6E, 0x6E));
    light.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6E, 0x6E, 0x6E));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        light.setColor(group, QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
        light.setColor(group, QPalette::HighlightedText, Qt::white);
        light.setColor(group, QPalette::PlaceholderText, QColor(0x76, 0x76, 0x76));
        light.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xEE));
        light.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
        light.setColor(group, QPalette::ToolTipText, Qt::black);
    }
    widget->setPalette(light);
}

QColor ReadableOn(const QColor &colour, const QColor &background, const QColor &fallback)
{
    return Contrast(colour, background) >= kReadable ? colour : fallback;
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor &colour, const QColor &background)
{
    const QColor painted =
        Mix(background, QColor(colour.red(), colour.green(), colour.blue()), colour.alphaF());
    if (Contrast(painted, background) >= kReadable)
        return painted;
    // Black or white reads on any background (a contrast of at least 4.58 with one of them): the
    // first step toward it that reads is the colour nearest the one asked for.
    const QColor end = Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black)
                                                                                          : QColor(Qt::white);
    constexpr int kSteps = 64;
    for (int step = 1; step < kSteps; ++step) {
        const QColor nearer = Mix(painted, end, double(step) / kSteps);
        if (Contrast(nearer, background) >= kReadable)
            return nearer;
    }
    return end;
}

QColor Mix(const QColor &from, const QColor &to, double share)
{
    const double keep = 1.0 - share;
    return QColor::fromRgbF(float(from.redF() * keep + to.redF() * share),
                            float(from.greenF() * keep + to.greenF() * share),
                            float(from.blueF() * keep + to.blueF() * share));
}

bool IsDark(const QPalette &palette)
{
    return Luminance(palette.color(QPalette::WindowText)) > Luminance(palette.color(QPalette::Window));
}

int ColumnWidthFor(const QWidget *view, const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QChar widestDigit = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(digit);
    }
    QString widest = text;
    widest.replace(QLatin1Char('0'), widestDigit);
    // The item delegate keeps the focus frame's margin and one pixel more on either side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return metrics.horizontalAdvance(widest) + 2 * margin + 2;
}

int HeadingWidth(const QHeaderView *header, int column)
{
    // The style draws a heading inside the section less its margins, and cuts what is wider.
    if (!header->model())
        return 0;
    const QString heading = header->model()->headerData(column, header->orientation()).toString();
    if (heading.isEmpty())
        return 0;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return QFontMetrics(header->font()).horizontalAdvance(heading) + 2 * margin;
}

void RoomForText(QAbstractItemView *view, int column, const QString &widest, bool bold)
{
    if (ColumnRoom *room = ColumnRoom::Of(view))
        room->Text(column, widest, bold, false);
}

void RoomForIconAndText(QAbstractItemView *view, int column, const QString &widest)
{
    if (ColumnRoom *room = ColumnRoom::Of(view))
        room->Text(column, widest, false, true);
}

void RoomForHeadings(QAbstractItemView *view)
{
    if (ColumnRoom *room = ColumnRoom::Of(view))
        room->Headings();
}

void FitToolbarCaptions(QToolBar *toolbar)
{
    if (!WidgetWatcher::Of<ToolbarCaptions>(toolbar, ToolbarCaptions::kName))
        new ToolbarCaptions(toolbar);
}

void SetElidedText(QLabel *label, const QString &text)
{
    ElidedText::Of(label, true)->Set(text);
}

QString WholeText(const QLabel *label)
{
    const ElidedText *elided = ElidedText::Of(label, false);
    return elided ? elided->Text() : label->text();
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text, bool bold, const QColor &colour,
                Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace modGlobals
