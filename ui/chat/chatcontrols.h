#pragma once
// The chat window's plain controls, made and placed the same way by the window and its parts.
#include <QColor>
#include <QPalette>

class QFrame;
class QLabel;
class QString;
class QWidget;

namespace ChatControls {

// An area painted in one colour (the window's ApplyColours gives it).
QFrame *Fill(QWidget *parent, const char *name);
// Gives the widget colour for role, and leaves its other colours to the window's.
void Paint(QWidget *widget, QPalette::ColorRole role, const QColor &colour);
// A one-line label in the window's 11-point font; outside names in it show as they stand.
QLabel *Caption(QWidget *parent, const char *name, const QString &text, bool bold);
// Every control is placed through here: a narrow window gives widths of zero or less, drawn as
// nothing.
void Place(QWidget *widget, int left, int top, int width, int height);

} // namespace ChatControls
