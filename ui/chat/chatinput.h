#pragma once
// The chat window's input box: plain text, at most 2000 characters typed or pasted (text set by
// code may be longer, as a canned response can be). Return and keypad Enter, with any modifier,
// ask for the text to be sent and insert nothing; every other key but a modifier pressed alone, and
// input-method text, count as typing.
#include <QPlainTextEdit>

class ChatInput : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 2000;

    explicit ChatInput(QWidget *parent = nullptr);

    // The box's background, its text and the placeholder that says why a closed box takes nothing.
    void SetColours(const QColor &base, const QColor &text, const QColor &placeholder);

signals:
    void SendRequested();
    // A key other than Return, or input-method text, reached the box.
    void Typed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // How many characters may still be added in place of the selection.
    int Room() const;
};
