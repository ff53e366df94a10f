#include "ui/settings/windowconnect.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/urlopener.h"
#include "ui/common/widgethelpers.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int kDefaultPortSSL = 9011;

QLineEdit *field(QWidget *parent, int maxLength, bool masked = false)
{
    auto *edit = new QLineEdit(parent);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(310);
    return edit;
}
} // namespace

WindowConnect::WindowConnect(QWidget *parent)
    : QDialog(parent)
{
    // The title bar shows on every desktop here, so it carries the product's name.
    setWindowTitle(QStringLiteral("BrelvoClient"));
    modGlobals::KeepOnScreen(this);
    resize(515, 245);
    setMinimumSize(64, 64);

    lblServerName = new QLabel(QStringLiteral("Brelvo Server:"), this);
    lblServerName->setTextFormat(Qt::PlainText);
    txtServerName = field(this, 255);
    lblUsername = new QLabel(QStringLiteral("User Name:"), this);
    txtUserName = field(this, 100);
    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    txtPassword = field(this, 100, true);
    lblAuthString = new QLabel(QStringLiteral("Authentication String:"), this);
    txtAuthString = field(this, 0, true);
    lblName = new QLabel(QStringLiteral("Your Name:"), this);
    txtName = field(this, 0);
    lblDept = new QLabel(QStringLiteral("Your Department:"), this);
    txtDepartment = field(this, 0);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(lblServerName, txtServerName);
    form->addRow(lblUsername, txtUserName);
    form->addRow(lblPassword, txtPassword);
    form->addRow(lblAuthString, txtAuthString);
    form->addRow(lblName, txtName);
    form->addRow(lblDept, txtDepartment);

    lblLink = new QLabel(MakerSiteUrl, this);
    lblLink->setTextFormat(Qt::PlainText);
    QFont small = lblLink->font();
    small.setPointSize(11);
    lblLink->setFont(small);
    lblLink->setStyleSheet(QStringLiteral("color: rgb(76, 76, 76);"));
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->installEventFilter(this);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblLink);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addStretch(1);
    top->addLayout(buttons);

    // The authentication string is filled last although it stands between password and name.
    setTabOrder(txtServerName, txtUserName);
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, txtName);
    setTabOrder(txtName, txtDepartment);
    setTabOrder(txtDepartment, txtAuthString);
    setTabOrder(txtAuthString, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, &WindowConnect::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &WindowConnect::btnCancel_Action);

    Event_Open();
}

WindowConnect::ServerField WindowConnect::ParseServerField(const QString &text)
{
    ServerField f;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        f.name = text;
        f.port = kDefaultPortSSL;
        return f;
    }
    f.name = text.left(colon);
    const qint64 port = leadingInt(QStringView(text).mid(colon + 1));
    // A number outside the port range is kept as typed; the connect attempt reports it.
    f.port = int(std::clamp<qint64>(port, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return f;
}

void WindowConnect::Event_Open()
{
    const clsGlobals &g = *modGlobals::Globals;
    QString server = g.ServerName;
    if (g.ServerPortSSL != kDefaultPortSSL)
        server += QLatin1Char(':') + QString::number(g.ServerPortSSL);
    txtServerName->setText(server);
    txtUserName->setText(g.ServerUserName);
    txtPassword->setText(g.AlwaysAskForPassword ? QString() : g.ServerPassword);
    txtName->setText(g.MyName);
    txtDepartment->setText(g.MyDepartment);
    txtAuthString->setText(g.ServerAuthString);
    lblServerName->setText(g.AppName + QStringLiteral(" Server:"));
    if (!g.ServerName.isEmpty() && !g.ServerUserName.isEmpty())
        txtPassword->setFocus();
    modGlobals::Globals->Escape = false;
}

void WindowConnect::btnOK_Action()
{
    const ServerField server = ParseServerField(txtServerName->text());
    txtServerName->setText(server.name);

    clsGlobals &g = *modGlobals::Globals;
    g.Escape = false;
    g.ServerName = server.name;
    g.ServerUserName = txtUserName->text();
    g.ServerPassword = txtPassword->text();
    g.ServerAuthString = txtAuthString->text();
    g.MyName = txtName->text();
    g.MyDepartment = txtDepartment->text();
    g.ServerPortSSL = server.port;
    g.ServerUseSSL = true;
    g.SaveSettings();
    accept();
}

bool WindowConnect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLink && event->type() == QEvent::MouseButtonPress) {
        if (UrlOpener::System().Open(MakerSiteUrl) != UrlOpener::Result::Opened)
            DebugNotes::Record(QStringLiteral("The login dialog could not open ") + MakerSiteUrl);
        // The click ends here: no release or drag follows for it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WindowConnect::btnCancel_Action()
{
    reject();
}

void WindowConnect::reject()
{
    modGlobals::Globals->Escape = true;
    QDialog::reject();
}
