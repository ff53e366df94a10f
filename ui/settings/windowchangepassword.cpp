#include "ui/settings/windowchangepassword.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/widgethelpers.h"

namespace {
QLineEdit *passwordField(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(200);
    return edit;
}
} // namespace

WindowChangePassword::WindowChangePassword(std::function<void(const QString &)> send, QWidget *parent)
    : QDialog(parent)
    , send(std::move(send))
{
    setWindowTitle(QStringLiteral("Change Password"));
    modGlobals::KeepOnScreen(this);
    resize(302, 246);

    Label1 = new QLabel(QStringLiteral("Please change your password."), this);
    Label2 = new QLabel(QStringLiteral("Current password:"), this);
    txtCurrent = passwordField(this);
    Label3 = new QLabel(QStringLiteral("New password:"), this);
    txtNew = passwordField(this);
    Label4 = new QLabel(QStringLiteral("Repeat new password:"), this);
    txtNewRepeat = passwordField(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    auto *top = new QVBoxLayout(this);
    for (QWidget *w :
         {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2), static_cast<QWidget *>(txtCurrent),
          static_cast<QWidget *>(Label3), static_cast<QWidget *>(txtNew), static_cast<QWidget *>(Label4),
          static_cast<QWidget *>(txtNewRepeat)})
        top->addWidget(w);
    top->addStretch(1);
    top->addLayout(buttons);

    ShowMessage = [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), message, QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(btnOK, &QPushButton::clicked, this, &WindowChangePassword::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WindowChangePassword::btnOK_Action()
{
    const clsGlobals &g = *modGlobals::Globals;
    // Passwords are compared exactly: letter case is part of a password.
    if (txtCurrent->text() != g.ServerPassword) {
        ShowMessage(QStringLiteral("Invalid current password"));
        return;
    }
    const QString newPassword = txtNew->text().trimmed();
    if (newPassword.isEmpty()) {
        ShowMessage(QStringLiteral("New password cannot be blank"));
        return;
    }
    if (txtNewRepeat->text().trimmed() != newPassword) {
        ShowMessage(QStringLiteral("New passwords do not match"));
        return;
    }
    if (newPassword.contains(QLatin1Char(':')) || newPassword.contains(QLatin1Char('\t'))) {
        ShowMessage(QStringLiteral("New password contains invalid characters"));
        return;
    }
    if (send)
        send(QStringLiteral("@CHANGEPASSWORD:") + g.ServerUserName + QLatin1Char(':') + g.ServerPassword +
             QLatin1Char(':') + newPassword);
    accept();
}
