#pragma once
// The desktops the window tests lay windows out on: the offscreen platform is told of its screens
// before the application starts. The two an operator's desktop commonly has are a small 1024×600
// one and a 1400×900 one.
#include <QFile>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace brelvo_test {

inline constexpr QSize kSmallScreen(1024, 600);
inline constexpr QSize kLargeScreen(1400, 900);

// Writes the screens, named and placed, to a file in scratch and has the offscreen platform read
// it; the first screen is where windows without a parent open. Called before the application is
// made; false where the file could not be written.
inline bool UseScreens(const QTemporaryDir &scratch,
                       const std::initializer_list<std::pair<const char *, QRect>> &screens)
{
    QStringList entries;
    for (const auto &[name, at] : screens)
        entries << QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5})")
                       .arg(QLatin1String(name))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height());
    QFile config(scratch.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(
        (QStringLiteral(R"({"screens": [)") + entries.join(QLatin1String(", ")) + QStringLiteral("]}"))
            .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    return true;
}

} // namespace brelvo_test
