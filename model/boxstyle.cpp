/*
 * Builds the CSS text of three rules for one class name, taking the font from clsGlobals and the
 * line separator from modGlobals; nothing is kept between calls.
 */
#include "model/boxstyle.h"

#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

#include <QStringList>

// The class name comes without its dot and goes into the selectors unchanged, so it must be a
// valid CSS class name: "chat" gives ".chat", ".chat:hover" and ".chat:active".
QString BoxStyleRules(const QString &boxClass)
{
    // The value brings its own semicolon: the four transition declarations below are joined to
    // what follows with no separator of their own.
    const QString transition = QStringLiteral("all 200ms cubic-bezier(0.42, 0, 0.58, 1) 10ms;");
    const QString selector = QLatin1Char('.') + boxClass;
    // Order matters: a pressed box is normally hovered too and both selectors weigh the same, so
    // the later :active rule wins for cursor and color, while the hover shadow stays.
    const QStringList lines = {
        selector + QStringLiteral(" {"),
        QStringLiteral("display: inline-block;-webkit-box-sizing: content-box;-moz-box-sizing: content-box;"
                       "box-sizing: content-box;width: 230px;height: 120px;margin: 0.5em;padding: 5px 10px 0;"
                       "overflow: hidden;border: 1px solid rgba(211,211,211,1);-webkit-border-radius: 5px;"
                       "border-radius: 5px;font: normal normal bold 1em/normal ") +
            clsGlobals::WebFont() +
            QStringLiteral(", Helvetica, sans-serif;color: rgba(89,89,89,1);-o-text-overflow: ellipsis;"
                           "text-overflow: ellipsis;white-space: nowrap;background: rgba(234,234,234,1);"
                           "text-shadow: 0 1px 0 rgba(255,255,255,0.8) ;-webkit-transition: ") +
            transition + QStringLiteral("-moz-transition: ") + transition +
            QStringLiteral("-o-transition: ") + transition + QStringLiteral("transition: ") + transition +
            QStringLiteral("}"),
        selector + QStringLiteral(":hover {"),
        QStringLiteral(
            "cursor: pointer;color: rgba(76,76,76,1);-webkit-box-shadow: 0 0 2px 1px rgba(0,0,0,0.5) ;"
            "box-shadow: 0 0 2px 1px rgba(0,0,0,0.5) ;}"),
        selector + QStringLiteral(":active {"),
        QStringLiteral("position: relative;cursor: default;top: 1px;color: rgba(89,89,89,1);"
                       "background: rgba(247,247,247,1);-webkit-transition: none;-moz-transition: none;"
                       "-o-transition: none;transition: none;}"),
    };
    return lines.join(modGlobals::EOL);
}
