#pragma once
// Which window a box opens over, and bringing a window to the front without burying the dialogs
// over it. A box the operator does not see is a box nobody answers: every notice and question
// opens over the window the operator is using, and raising the main window leaves what stands over
// it (an open dialog, the box it has just shown) above it.
#include <functional>

class QMessageBox;
class QWidget;

namespace modGlobals {

// The window the operator is using: the active window of the client, else the modal dialog or box
// in front (the client is not the active application), else fallback. Menus and tool tips are
// never it; a window of them stands for the window they belong to.
QWidget *WindowInUse(QWidget *fallback);

// Opens a box over the window in use without blocking: make builds it on the parent it is given,
// answered runs once, when the operator has answered it. Should the program close that window
// under the unanswered box (a chat window the session ends, a dialog that goes with its chat), the
// box moves over fallback; should it delete the window outright, a new box is made and opened over
// the window in use then. Once fallback is closed nothing is moved or opened again. The box is
// deleted when it closes.
void OpenBoxInFront(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
                    std::function<void(QMessageBox *box)> answered = {});

// Makes box a notice: a box that tells the operator something the program found on its own (a
// settings file it could not read, read marks it cannot keep). Windows the program opens with
// OpenAfterNotices wait for it.
void MarkNotice(QMessageBox *box);

// Runs open (which opens a window) now when no notice is open, else once every open notice has
// been answered: a window opened while a notice is up would stand over it, and a modal one would
// keep the operator from answering it. Nothing runs once context is deleted.
void OpenAfterNotices(QObject *context, std::function<void()> open);

// Shows a window the program opens by itself without taking the keyboard from the window the
// operator works in.
void ShowWithoutTakingKeyboard(QWidget *window);
// Shows window, raised, with the keyboard: the operator asked for it. A window shown without the
// keyboard a moment before keeps it all the same.
void GiveKeyboard(QWidget *window);

// Shows window and raises it, then raises again what stands over it: the windows that belong to it
// and every open dialog and box, each after the window it belongs to. The window in use, when it is
// one of those, comes last and keeps the focus; otherwise the dialog or box that blocks window, or
// window itself, takes the focus.
void BringToFront(QWidget *window);

} // namespace modGlobals
