#pragma once
// The chat window's colours for the desktop's palette. Under a light palette they are the window's
// own light greys, as it was drawn; under a dark one they come from the palette, so that the window
// and its bars look like the rest of the desktop (its sheets, windows of their own, take the
// desktop's palette as it is). The colours that mean something (a chat waiting for the operator, one
// with another operator, one he monitors, the status line) keep their hue and are made to read where
// they are painted (modGlobals::Readable).
#include <QColor>

class QPalette;

struct ChatLook
{
    QColor background; // the window, its bars and the chats list
    QColor field;      // the status line's strip and the input
    QColor fieldText;  // the input's text, and its placeholder (the reason a closed input gives)
    QColor placeholder;
    QColor line;     // the separators, and the frame of the chats list's selected row
    QColor selected; // the chats list's selected row
    QColor waiting;  // the rows of the chats waiting for him and the line that names them
    QColor text;     // the chats list's rows
    QColor caption;  // "My Chats"
    QColor status;   // the status line and the line naming the chats waiting for him
    QColor otherOperator;
    QColor monitored;

    static ChatLook For(const QPalette &desktop);
};
