/*
 * Builds the sheet and, on OK, puts the entries through a fixed series of checks that stops at the
 * first refusal and leaves the sheet open for another try. When all of them pass, a single command
 * goes to the send callback and the dialog is accepted. The shared settings are only read here.
 * Refusals go through a callback that can be replaced after construction.
 */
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
#include "ui/settings/settingsfields.h"

namespace {
QLineEdit *passwordField(QWidget *parent, const char *name)
{
    // The three fields share one cap of 200 characters, so the repeat can hold whatever the new
    // password field can.
    return SettingsFields::LineEdit(parent, name, 200, true);
}
} // namespace

WindowChangePassword::WindowChangePassword(std::function<void(const QString &)> send, QWidget *parent)
    : QDialog(parent)
    , m_send(std::move(send))
{
    using SettingsFields::Named;
    setWindowTitle(QStringLiteral("Change Password"));
    modGlobals::KeepOnScreen(this);
    resize(302, 246);

    m_label1 = Named<QLabel>("Label1", QStringLiteral("Please change your password."), this);
    m_label2 = Named<QLabel>("Label2", QStringLiteral("Current password:"), this);
    m_txtCurrent = passwordField(this, "txtCurrent");
    m_label3 = Named<QLabel>("Label3", QStringLiteral("New password:"), this);
    m_txtNew = passwordField(this, "txtNew");
    m_label4 = Named<QLabel>("Label4", QStringLiteral("Repeat new password:"), this);
    m_txtNewRepeat = passwordField(this, "txtNewRepeat");
    m_btnOK = Named<QPushButton>("btnOK", QStringLiteral("OK"), this);
    m_btnCancel = Named<QPushButton>("btnCancel", QStringLiteral("Cancel"), this);
    m_btnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);

    auto *top = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_label1, m_label2, m_txtCurrent, m_label3, m_txtNew,
                                                       m_label4, m_txtNewRepeat})
        top->addWidget(w);
    top->addStretch(1);
    top->addLayout(buttons);

    // open() returns at once, so btnOK_Action finishes while the box is still showing. The box
    // therefore lives on the heap and deletes itself when closed.
    m_showMessage = [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), message, QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(m_btnOK, &QPushButton::clicked, this, &WindowChangePassword::btnOK_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WindowChangePassword::SetShowMessage(std::function<void(const QString &)> show)
{
    m_showMessage = std::move(show);
}

void WindowChangePassword::ShowMessage(const QString &message)
{
    // With an empty function installed the message is dropped, but the refusal still stands,
    // because btnOK_Action returns either way.
    if (m_showMessage)
        m_showMessage(message);
}

void WindowChangePassword::btnOK_Action()
{
    const clsGlobals &g = *modGlobals::Globals;
    // Passwords are compared exactly: letter case is part of a password.
    if (m_txtCurrent->text() != g.ServerPassword) {
        ShowMessage(QStringLiteral("Invalid current password"));
        return;
    }
    // Spaces at both ends go before the checks: " abc " is sent as "abc", and an entry of spaces
    // alone counts as blank. The current password above is compared untrimmed.
    const QString newPassword = m_txtNew->text().trimmed();
    if (newPassword.isEmpty()) {
        ShowMessage(QStringLiteral("New password cannot be blank"));
        return;
    }
    // The repeat is trimmed like the new password, so a stray space at the end of one entry is no
    // mismatch.
    if (m_txtNewRepeat->text().trimmed() != newPassword) {
        ShowMessage(QStringLiteral("New passwords do not match"));
        return;
    }
    // The command below separates its parts with colons, so one inside the new password would add
    // a separator.
    if (newPassword.contains(QLatin1Char(':')) || newPassword.contains(QLatin1Char('\t'))) {
        ShowMessage(QStringLiteral("New password contains invalid characters"));
        return;
    }
    // For user1 with the old password x1 and the new one y2 this sends
    // "@CHANGEPASSWORD:user1:x1:y2".
    if (m_send)
        m_send(QStringLiteral("@CHANGEPASSWORD:") + g.ServerUserName + QLatin1Char(':') + g.ServerPassword +
               QLatin1Char(':') + newPassword);
    accept();
}
