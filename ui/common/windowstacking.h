#pragma once
// Which window a box opens over, and bringing a window to the front without burying the dialogs
// over it. A box the operator does not see is a box nobody answers: every notice and question
// opens over the window the operator is using, and raising the main window leaves what stands over
// it (an open dialog, the box it has just shown) above it. A box or window the program opens by
// itself, not in answer to an act of the operator's, never takes the keyboard from the window he
// types in: his next keys go on where he was typing.
#include <functional>

class QMessageBox;
class QWidget;

namespace modGlobals {

// The window the operator is using: the active window of the client, else the modal dialog or box
// in front (the client is not the active application), else fallback. Menus and tool tips are
// never it; a window of them stands for the window they belong to.
QWidget *WindowInUse(QWidget *fallback);

// Opens a box over the window in use without blocking: make builds it on the parent it is given,
// answered runs once, when the operator has answered it. The box is window-modal and takes the
// keyboard: for a box that answers an act of the operator's (a confirmation he asked for, the
// result of a command). Should the program close that window under the unanswered box (a chat
// window the session ends, a dialog that goes with its chat), the box moves over fallback; should
// it delete the window outright, a new box is made and opened over the window in use then. Once
// fallback is closed nothing is moved or opened again. The box is deleted when it closes.
void OpenBoxInFront(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
                    std::function<void(QMessageBox *box)> answered = {});

// Opens a box the program raises by itself (a message from the server, a notice, a question the
// session asks on its own) over the window in use as OpenBoxInFront does, moved or made again the
// same way, but modal over no window and shown with ShowWithoutTakingKeyboard: what the operator
// types goes on where he types it. It stays until he answers it, with a click or, once he has put
// the keyboard there himself, a key; answered runs once then.
void OpenBoxByItself(QWidget *fallback, std::function<QMessageBox *(QWidget *parent)> make,
                     std::function<void(QMessageBox *box)> answered = {});

// How long after a window the program opened by itself appears its keys are not its own.
inline constexpr int kKeyboardKeptMs = 1000;

// Shows window, a top-level window the program opens by itself (a box, a notice, the chat window
// on a chat accepted while the operator types elsewhere), without taking the keyboard from the
// window in use. It is shown modal over no window and without being activated; where the platform
// activates it anyway in its first second (the offscreen platform activates every window shown),
// the keyboard goes back at once to the window and the widget that had it, and keys that reach the
// window in that second go there too, so that none presses one of its buttons. A click on it ends
// that second early: the operator has put the keyboard there himself.
// Where it stands: a dialog (a box, a question) stays on top until it is answered, over every
// window of the program whichever of them opens or is raised later. Any other window never covers
// where he types: it opens behind the window in use (which is raised again over it, with its own
// windows, a window of its own that has just opened among them), or minimised when no window of
// the program is in use, and asks for his attention (the urgency hint) until he turns to it.
// A window already shown is raised with what stands over it, but the window in use, when it is not
// one of those, is raised again over them: it stays in front, with the keyboard.
void ShowWithoutTakingKeyboard(QWidget *window);

// Makes box a notice: a box that tells the operator something the program found on its own (a
// settings file it could not read, read marks it cannot keep). Windows the program opens with
// OpenAfterNotices wait for it.
void MarkNotice(QMessageBox *box);

// Runs open (which opens a window) now when no notice is open, else once every open notice has
// been answered: a window opened while a notice is up would stand over it, and a modal one would
// keep the operator from answering it. Nothing runs once context is deleted.
void OpenAfterNotices(QObject *context, std::function<void()> open);

// Shows window, raised, with the keyboard: the operator asked for it. A window shown without
// taking the keyboard a moment before (ShowWithoutTakingKeyboard) keeps it all the same: its first
// second ends now, and when it was opened minimised it comes up again.
void GiveKeyboard(QWidget *window);

// Shows window and raises it, then raises again what stands over it: the windows that belong to it
// and every open dialog and box, each after the window it belongs to. The window in use, when it is
// one of those, comes last and keeps the focus; otherwise the dialog or box that blocks window, or
// window itself, takes the focus.
void BringToFront(QWidget *window);

} // namespace modGlobals
