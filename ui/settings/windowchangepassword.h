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

    // Shows a refusal; by default a message box over the sheet that does not block.
    std::function<void(const QString &message)> ShowMessage;

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *txtCurrent;
    QLineEdit *txtNew;
    QLineEdit *txtNewRepeat;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOK_Action();

private:
    std::function<void(const QString &)> send;
};
