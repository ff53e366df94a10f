#pragma once
#include <QString>

// One line of a transcript. The line's text may carry link or translation mark-up, which is read
// when the line is shown, never here.
class clsChatLine
{
public:
    QString ChatText;
    // True for the operator side (this operator, another operator, a whisper); false for the
    // visitor, or the other operator of an operator-to-operator chat.
    bool Operator = false;
    QString OperatorName;
    // The time as display text in the user's format.
    QString Time;
    bool Whispered = false;
    QString VisitorName;
    // No operation sets it: a translation travels inside ChatText.
    bool Translated = false;
    bool IsLink = false;
    // The e-mail address that the visitor left with a message.
    bool IsEmail = false;
    // Further text of the line before it (a message of several lines).
    bool Continuation = false;

    // The line's block for a transcript page: speaker heading (none for a continuation) and text,
    // every outside text escaped. A line whose text carries link mark-up is marked IsLink here.
    QString LineAsHTML();
};
