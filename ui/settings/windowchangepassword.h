#pragma once
// The sheet in which the operator chooses a new password when the server demands it. It checks
// the entries and sends one command; the session stores the new password once the server confirms.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class WindowChangePassword : public QDialog
{
    Q_OBJECT
public:
    // send is the session's send routine.
    explicit WindowChangePassword(std::function<void(const QString &command)> send,
                                  QWidget *parent = nullptr);

    // Replaces how a refusal is shown (by default a message box over the sheet that does not
    // block); tests record them.
    void SetShowMessage(std::function<void(const QString &message)> show);

    void btnOK_Action();

private:
    void ShowMessage(const QString &message);

    QLabel *m_label1;
    QLabel *m_label2;
    QLabel *m_label3;
    QLabel *m_label4;
    QLineEdit *m_txtCurrent;
    QLineEdit *m_txtNew;
    QLineEdit *m_txtNewRepeat;
    QPushButton *m_btnOK;
    QPushButton *m_btnCancel;

    std::function<void(const QString &)> m_showMessage;
    std::function<void(const QString &)> m_send;
};
