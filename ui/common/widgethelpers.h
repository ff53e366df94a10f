#pragma once
// Toolbar, list and window helpers that many windows share.
#include <functional>

#include <QMargins>
#include <QRect>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QAction;
class QColor;
class QFont;
class QHeaderView;
class QLabel;
class QPalette;
class QToolBar;
class QWidget;

namespace modGlobals {

// The first button of the toolbar whose object name equals name (letter case ignored), or
// nullptr when no button bears that name or there is no toolbar. Windows enable, caption and
// picture their buttons through it.
QAction *ButtonName(const QToolBar *toolbar, const QString &name);

// Keeps a top-level window on the screen by its frame, title bar included: every time it opens,
// after its own code placed it, it is sized down to the available area of the screen it is on (its
// minimum size too, when that is larger) and moved inside that area. Windows call it once, when
// they are made; a window that is already visible is fitted at once.
void KeepOnScreen(QWidget *window);

// The margins the window manager's frame adds around a window as the platform reports them: null
// while it reports none (before the window is framed, or on a platform without frames).
using FrameReader = std::function<QMargins(const QWidget *window)>;
// Replaces where KeepOnScreen reads frame margins; an empty reader goes back to the platform's.
// Tests stand in for a window manager with it.
void SetFrameReader(FrameReader reader);

// Widens a shown window by more pixels as far as the available area of its screen has room for its
// frame, moving it left where its right edge would pass the area's; never narrows it. A maximised
// or full-screen window stays as it is. A window shown but not yet on the screen is widened once it
// is: the window manager frames and fits it as it appears, which would undo a width asked before.
void WidenOnScreen(QWidget *window, int more);

// How many pixels a list lacks to show all its columns without scrolling sideways; 0 where it shows
// them all.
int ColumnsLacking(const QAbstractItemView *list);

// The rectangle of a window's frame moved inside the available area, and cut to its size where
// it is larger: the left and top edges stay reachable.
QRect FitInside(const QRect &frame, const QRect &available);

// Gives a window or an area whose background the client fixes the light colours that go with that
// background: dark texts, captions, menus and toolbar captions, white fields. A dark desktop palette
// would otherwise paint its light texts on it. Controls that set colours of their own keep them.
void LightColours(QWidget *widget, const QColor &background);

// colour where it reads on background, else fallback: a fixed text colour on a background that
// follows the desktop.
QColor ReadableOn(const QColor &colour, const QColor &background, const QColor &fallback);

// The contrast of two colours as the accessibility guidelines measure it: 1 (the same) to 21 (black
// on white). A text reads on a background from 4.5.
double Contrast(const QColor &a, const QColor &b);

// colour where it reads on background, else colour taken toward black or white (whichever stands out
// more from background) just as far as it then reads: a colour that means something keeps its hue
// on a background that follows the desktop. A translucent colour counts as painted over background.
QColor Readable(const QColor &colour, const QColor &background);

// from and to mixed: share 0 is from, 1 is to.
QColor Mix(const QColor &from, const QColor &to, double share);

// True for a dark desktop palette: its window texts are lighter than its windows.
bool IsDark(const QPalette &palette);

// The width a list column needs to show text whole in font, with the margins the view keeps on
// both sides of a cell's text. Each "0" of text stands for any digit: the font's widest one.
int ColumnWidthFor(const QWidget *view, const QFont &font, const QString &text);

// The width a list column needs to show its heading whole: the heading in the header's font and the
// margins the style keeps on both sides.
int HeadingWidth(const QHeaderView *header, int column);

// Widens column of a list's header to ColumnWidthFor(widest) where it is narrower; a wider column
// keeps its width. The room follows the list's font: when the desktop's font changes while the list
// is shown, the column is measured again.
void RoomForText(QAbstractItemView *view, int column, const QString &widest, bool bold = false);

// The same for a column whose cells show a picture of the list's icon size before their text.
void RoomForIconAndText(QAbstractItemView *view, int column, const QString &widest);

// Widens every column of a list whose heading is wider than the column, so that each heading shows
// whole, now and after every change of the list's font.
void RoomForHeadings(QAbstractItemView *view);

// Keeps every button of a toolbar whose captions stand under the icons within reach: where the
// toolbar is too narrow for all of them with their captions on one line, every caption of two words
// or more goes on two lines, and back on one where the toolbar has the room again. Only the
// buttons' shown captions change; the items keep their texts and their order.
void FitToolbarCaptions(QToolBar *toolbar);

// Shows text in label: whole where the label is wide enough, else its start and "…" with the whole
// text as the label's tooltip. Shortened again whenever the label's width or font changes. The label
// shows plain text; the tooltip shows the text as written too.
void SetElidedText(QLabel *label, const QString &text);

// The whole text SetElidedText was last given for label; the label's own text where it never was.
QString WholeText(const QLabel *label);

// A caption of the main window named name, in colour, vertically centred. Server and operator
// texts are shown as they stand, never as markup.
QLabel *Caption(QWidget *parent, const char *name, const QString &text, bool bold, const QColor &colour,
                Qt::Alignment alignment);

} // namespace modGlobals

namespace ExtensionMethods {

// Column headings keep the text they were given; window set-up still calls this after setting
// them, so it exists and changes nothing.
inline void UpperCaseHeadings(QAbstractItemView *) {}

} // namespace ExtensionMethods
