#pragma once
// Toolbar and list helpers that many windows share.
#include <QString>

class QAbstractItemView;
class QAction;
class QToolBar;

namespace modGlobals {

// The first button of the toolbar whose object name equals name (letter case ignored), or
// nullptr when no button bears that name or there is no toolbar. Windows enable, caption and
// picture their buttons through it.
QAction *ButtonName(const QToolBar *toolbar, const QString &name);

} // namespace modGlobals

namespace ExtensionMethods {

// Column headings keep the text they were given; window set-up still calls this after setting
// them, so it exists and changes nothing.
inline void UpperCaseHeadings(QAbstractItemView *) {}

} // namespace ExtensionMethods
