#pragma once
// A one-line text prompt as a sheet on its parent: a label, a field, OK and Cancel. It never waits:
// the answer goes to a callback once the sheet has closed, the text as typed after OK, nothing
// after Cancel. An empty field keeps OK from closing it.
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class WindowEnterText : public QDialog
{
    Q_OBJECT
public:
    using Answer = std::function<void(const std::optional<QString> &text)>;

    // Opens the one prompt window-modally on parent with the label and the field's initial text. A
    // prompt still open is closed first, unanswered.
    static WindowEnterText *Ask(QWidget *parent, const QString &label, const QString &initialText,
                                Answer answer);
    // The open prompt, or nullptr.
    static WindowEnterText *Existing();

    void btnOK_Action();
    void btnCancel_Action();

    QLabel *lblDescription() const { return m_lblDescription; }
    QLineEdit *txtText() const { return m_txtText; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnOK() const { return m_btnOK; }

    // Every way of closing ends here (Escape and the close button as Cancel).
    void done(int result) override;

private:
    WindowEnterText(QWidget *parent, Answer answer);

    Answer m_answer;
    QString m_confirmed;
    QLabel *m_lblDescription;
    QLineEdit *m_txtText;
    QPushButton *m_btnCancel;
    QPushButton *m_btnOK;
};
