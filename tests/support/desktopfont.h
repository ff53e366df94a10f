#pragma once
// The desktop's font as the layout tests set it: the usual one, or a larger one (a desktop set to 12
// points, as a platform theme sets it), before the windows are made or while they are open.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

// Sets the application's font to a size while it lives; the font before it comes back afterwards.
class DesktopFont
{
public:
    // 0 keeps the font as it is.
    explicit DesktopFont(int points = 0) { Set(points); }
    ~DesktopFont() { QApplication::setFont(m_before); }
    DesktopFont(const DesktopFont &) = delete;
    DesktopFont &operator=(const DesktopFont &) = delete;

    // The usual font at points (0: the usual font itself), from now on: every widget that takes
    // the application's font is told of the change before this returns.
    void Set(int points)
    {
        QFont font = m_before;
        if (points)
            font.setPointSize(points);
        QApplication::setFont(font);
        QApplication::processEvents();
    }

private:
    QFont m_before = QApplication::font();
};

// The fonts a layout test runs its rows with; name is what the row's name gets.
struct FontCase
{
    int points;     // 0: the desktop's usual font
    bool whileOpen; // set once the windows are made
    const char *name;
};
inline constexpr FontCase kFontCases[] = {
    {0, false, ""}, {12, false, ", 12 pt"}, {12, true, ", 12 pt set while open"}};

// The width a list's column needs to show a heading whole: its widest line in the header's font,
// inside the margins the style keeps on both sides of it.
inline int HeadingNeeds(const QHeaderView *header, const QString &heading)
{
    const QFontMetrics metrics(header->font());
    int widest = 0;
    for (const QString &line : heading.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}
