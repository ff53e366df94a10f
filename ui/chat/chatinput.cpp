/*
 * Keeps typed, composed and pasted text within the length limit and turns Return into a send
 * request. Keys, input-method commits and pasted data arrive through three separate overrides, and
 * each asks Room before the base class changes the text. A key that does not fit is dropped whole,
 * while a commit or a paste is cut to what fits. Typed is emitted after the base class has handled
 * the input, so a listener sees the new text.
 */
#include "ui/chat/chatinput.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "ui/common/spellcheck.h"
#include "ui/common/widgethelpers.h"

ChatInput::ChatInput(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
    SpellCheck::Attach(this);
    setBackgroundVisible(false);
}

void ChatInput::SetColours(const QColor &base, const QColor &text, const QColor &placeholder)
{
    // One look in every state: a closed box, disabled or read-only, shows its reason (the
    // placeholder) on the same background as an open one, in a colour that reads there.
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, modGlobals::Readable(placeholder, base));
    }
    setPalette(p);
}

int ChatInput::Room() const
{
    const QTextCursor cursor = textCursor();
    // Selected text will be replaced, so it counts as free: 1990 characters with 30 selected use
    // 1960 and leave room for 40.
    const int used = int(toPlainText().size()) - (cursor.selectionEnd() - cursor.selectionStart());
    // Text set by code can exceed the limit; the clamp makes that no room rather than a negative
    // number.
    return std::max(0, kMaxLength - used);
}

namespace {

// A key that only changes what the next key means.
bool ModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

void ChatInput::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit SendRequested();
        return;
    }
    // The operator reaching for a shortcut is not typing.
    if (ModifierOnly(event->key())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // Backspace, arrows and control characters carry no printable text, so they still work in a
    // full box.
    const bool inserts = !text.isEmpty() && text.at(0).isPrint();
    if (inserts && int(text.size()) > Room()) {
        // Swallowed without Typed, as the text did not change.
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    emit Typed();
}

void ChatInput::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty() && int(commit.size()) > Room()) {
        // The event's commit text is replaced by a shortened copy, with composition and
        // replacement range kept: with room for 3, a commit of 5 characters inserts the first 3.
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(commit.left(Room()), event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
    // Composition that has not committed anything yet does not count as typing.
    if (!commit.isEmpty())
        emit Typed();
}

void ChatInput::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    const int room = Room();
    if (room <= 0)
        return;
    // Replaces the selection, as Room assumes; 2500 characters pasted into an empty box keep the
    // first 2000.
    insertPlainText(source->text().left(room));
}
