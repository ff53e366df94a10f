#pragma once
// The chat window's questions and refusals: a message box shown as a sheet of the window
// (window-modal, opened with open(), so the event loop goes on), with an icon, the message and its
// explanation as plain text, the action's own button and, where asked for, a Cancel button. The
// answer comes back in a callback; a sheet closed with its window answers nothing.
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace ChatSheets {

enum class Icon { Stop, Question };

// answered(true) for the action button, answered(false) for Cancel (or Escape).
QMessageBox *Ask(QWidget *window, Icon icon, const QString &message, const QString &explanation,
                 const QString &action, bool withCancel, std::function<void(bool accepted)> answered);

// A notice the window gives by itself (not in answer to an act of the operator's), with an OK
// button: it opens over the window in use without taking the keyboard from it
// (modGlobals::OpenBoxByItself) and waits for him.
void TellByItself(QWidget *window, Icon icon, const QString &message, const QString &explanation);

// A caption made from outside text: "&" would underline the next letter.
QString Caption(const QString &text);

} // namespace ChatSheets
