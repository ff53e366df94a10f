#pragma once
// The operator's keyboard: keys as a person types them, one at a time and a moment apart, each
// going where a real key goes when it is pressed: to the window that has the keyboard then, in
// through the platform, so that a window a modal one blocks takes none and a window's shortcuts
// see it first. And a window he types in.
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace operatorkeys {

// The pause before each key.
inline constexpr int kKeyPauseMs = 30;

// False when no window of the program has the keyboard.
[[nodiscard]] inline bool Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::qWait(kKeyPauseMs);
    QWindow *to = QGuiApplication::focusWindow();
    if (!to)
        return false;
    QTest::keyClick(to, key, modifiers);
    return true;
}

// text in printable ASCII.
[[nodiscard]] inline bool Type(const QString &text)
{
    for (const QChar c : text) {
        QTest::qWait(kKeyPauseMs);
        QWindow *to = QGuiApplication::focusWindow();
        if (!to)
            return false;
        QTest::keyClick(to, c.toLatin1());
    }
    return true;
}

// A window of the operator's with a line he types in, in front with the keyboard once InFront()
// returned true.
class TypingWindow : public QWidget
{
public:
    TypingWindow()
        : m_input(new QLineEdit(this))
    {
        setWindowTitle(QStringLiteral("Typing"));
        (new QVBoxLayout(this))->addWidget(m_input);
        resize(400, 150);
    }
    QLineEdit *Input() const { return m_input; }

    [[nodiscard]] bool InFront()
    {
        show();
        activateWindow();
        m_input->setFocus();
        // Its own activation, not that of a window it stands over (which a window of its own
        // counts as its own).
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == this && m_input->hasFocus(); },
                               5000);
    }

private:
    QLineEdit *m_input;
};

} // namespace operatorkeys
