/*
 * Carries the login settings from the shared globals into a form and back. The constructor builds
 * the controls and then fills them, so modGlobals::Globals must exist before the dialog is made.
 * OK splits the server text into name and port, stores all fields, saves and accepts, while the
 * other ways out pass through reject and leave the stored fields alone. The Escape flag in the
 * globals records which way it went: false from opening and after OK, true after a cancel.
 */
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
#include "ui/settings/settingsfields.h"

#include <algorithm>
#include <limits>

namespace {
// Used in both directions: ParseServerField supplies it when no colon was typed, and Event_Open
// leaves it out of the text. The two must agree, or a server shown without a port would be stored
// with a different one.
constexpr int kDefaultPortSSL = 9011;

// A maxLength of 0 sets no cap, because LineEdit applies only limits above 0.
QLineEdit *field(QWidget *parent, const char *name, int maxLength, bool masked = false)
{
    QLineEdit *edit = SettingsFields::LineEdit(parent, name, maxLength, masked);
    edit->setMinimumWidth(310);
    return edit;
}
} // namespace

WindowConnect::WindowConnect(QWidget *parent)
    : QDialog(parent)
{
    using SettingsFields::Named;
    // The title bar shows on every desktop here, so it carries the product's name.
    setWindowTitle(QStringLiteral("BrelvoClient"));
    modGlobals::KeepOnScreen(this);
    resize(515, 245);
    setMinimumSize(64, 64);

    m_lblServerName = Named<QLabel>("lblServerName", QStringLiteral("Brelvo Server:"), this);
    // Event_Open puts the application's name into this label; as plain text it is never read as
    // markup.
    m_lblServerName->setTextFormat(Qt::PlainText);
    m_txtServerName = field(this, "txtServerName", 255);
    m_lblUsername = Named<QLabel>("lblUsername", QStringLiteral("User Name:"), this);
    m_txtUserName = field(this, "txtUserName", 100);
    m_lblPassword = Named<QLabel>("lblPassword", QStringLiteral("Password:"), this);
    m_txtPassword = field(this, "txtPassword", 100, true);
    m_lblAuthString = Named<QLabel>("lblAuthString", QStringLiteral("Authentication String:"), this);
    m_txtAuthString = field(this, "txtAuthString", 0, true);
    m_lblName = Named<QLabel>("lblName", QStringLiteral("Your Name:"), this);
    m_txtName = field(this, "txtName", 0);
    m_lblDept = Named<QLabel>("lblDept", QStringLiteral("Your Department:"), this);
    m_txtDepartment = field(this, "txtDepartment", 0);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(m_lblServerName, m_txtServerName);
    form->addRow(m_lblUsername, m_txtUserName);
    form->addRow(m_lblPassword, m_txtPassword);
    form->addRow(m_lblAuthString, m_txtAuthString);
    form->addRow(m_lblName, m_txtName);
    form->addRow(m_lblDept, m_txtDepartment);

    m_lblLink = Named<QLabel>("lblLink", MakerSiteUrl, this);
    m_lblLink->setTextFormat(Qt::PlainText);
    QFont small = m_lblLink->font();
    small.setPointSize(11);
    m_lblLink->setFont(small);
    // Grey where it reads on the window; the desktop's text colour on a dark one.
    QPalette linkColours = m_lblLink->palette();
    // Each group is worked out from its own window and text colours, which may differ between an
    // active and an inactive window. The Disabled group keeps its colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        linkColours.setColor(group, QPalette::WindowText,
                             modGlobals::ReadableOn(QColor(76, 76, 76),
                                                    linkColours.color(group, QPalette::Window),
                                                    linkColours.color(group, QPalette::WindowText)));
    }
    m_lblLink->setPalette(linkColours);
    m_lblLink->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no clicked signal, so mouse presses on it are picked up in eventFilter.
    m_lblLink->installEventFilter(this);

    m_btnCancel = Named<QPushButton>("btnCancel", QStringLiteral("Cancel"), this);
    m_btnOK = Named<QPushButton>("btnOK", QStringLiteral("OK"), this);
    m_btnOK->setDefault(true);
    m_btnOK->setAutoDefault(true);
    // Without this, Cancel would become the default button on receiving the focus, and Enter would
    // no longer mean OK.
    m_btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblLink);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOK);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addStretch(1);
    top->addLayout(buttons);

    // The authentication string is filled last although it stands between password and name.
    setTabOrder(m_txtServerName, m_txtUserName);
    setTabOrder(m_txtUserName, m_txtPassword);
    setTabOrder(m_txtPassword, m_txtName);
    setTabOrder(m_txtName, m_txtDepartment);
    setTabOrder(m_txtDepartment, m_txtAuthString);
    setTabOrder(m_txtAuthString, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);

    connect(m_btnOK, &QPushButton::clicked, this, &WindowConnect::btnOK_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &WindowConnect::btnCancel_Action);

    // Runs last because it writes into the controls made above. It runs once per dialog, so
    // showing the same object again does not reload the settings.
    Event_Open();
}

WindowConnect::ServerField WindowConnect::ParseServerField(const QString &text)
{
    ServerField f;
    // In "alpha:9443" the colon is at 5: the five characters before it are the name, and the
    // number is read from position 6 on.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        f.name = text;
        f.port = kDefaultPortSSL;
        return f;
    }
    f.name = text.left(colon);
    // Held in 64 bits so that the clamp sees the size before narrowing: 5000000000 is cut to
    // 2147483647 rather than wrapping.
    const qint64 port = leadingInt(QStringView(text).mid(colon + 1));
    // A number outside the port range is kept as typed; the connect attempt reports it.
    f.port = int(std::clamp<qint64>(port, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return f;
}

void WindowConnect::Event_Open()
{
    const clsGlobals &g = *modGlobals::Globals;
    QString server = g.ServerName;
    // Port 9443 is shown as "alpha:9443" and port 9011 as plain "alpha"; ParseServerField turns
    // either text back into the same name and port.
    if (g.ServerPortSSL != kDefaultPortSSL)
        server += QLatin1Char(':') + QString::number(g.ServerPortSSL);
    m_txtServerName->setText(server);
    m_txtUserName->setText(g.ServerUserName);
    // With AlwaysAskForPassword set the stored password is not filled in, but OK still stores
    // whatever the field then holds.
    m_txtPassword->setText(g.AlwaysAskForPassword ? QString() : g.ServerPassword);
    m_txtName->setText(g.MyName);
    m_txtDepartment->setText(g.MyDepartment);
    m_txtAuthString->setText(g.ServerAuthString);
    m_lblServerName->setText(g.AppName + QStringLiteral(" Server:"));
    // With server and user known, the password is the likely next entry, so typing starts there.
    if (!g.ServerName.isEmpty() && !g.ServerUserName.isEmpty())
        m_txtPassword->setFocus();
    // Clears a cancel left by an earlier dialog. It goes through Globals because g is const here.
    modGlobals::Globals->Escape = false;
}

void WindowConnect::btnOK_Action()
{
    const ServerField server = ParseServerField(m_txtServerName->text());
    // From here on the field holds the name alone, so the port has to come from the parsed copy:
    // reading the field again would give 9011.
    m_txtServerName->setText(server.name);

    clsGlobals &g = *modGlobals::Globals;
    g.Escape = false;
    g.ServerName = server.name;
    g.ServerUserName = m_txtUserName->text();
    g.ServerPassword = m_txtPassword->text();
    g.ServerAuthString = m_txtAuthString->text();
    g.MyName = m_txtName->text();
    g.MyDepartment = m_txtDepartment->text();
    g.ServerPortSSL = server.port;
    // The dialog offers no choice here: each OK turns SSL on, to go with the SSL port stored
    // above.
    g.ServerUseSSL = true;
    // Saving follows the assignments so that it runs with the new values, and precedes accept() so
    // that whoever waits for the dialog finds it done.
    g.SaveSettings();
    accept();
}

bool WindowConnect::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button counts. Events other than a press on the link go on to QDialog.
    if (watched == m_lblLink && event->type() == QEvent::MouseButtonPress) {
        // A failure to open the site is only noted in the debug record; the dialog stays usable.
        if (UrlOpener::System().Open(MakerSiteUrl) != UrlOpener::Result::Opened)
            DebugNotes::Record(QStringLiteral("The login dialog could not open ") + MakerSiteUrl);
        // The click ends here: no release or drag follows for it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WindowConnect::btnCancel_Action()
{
    // Leaves the flag to reject(), so that the button and the Escape key take the same path.
    reject();
}

void WindowConnect::reject()
{
    // Set before the base call, which ends the dialog and emits its signals: code run by them must
    // already see the cancel.
    modGlobals::Globals->Escape = true;
    QDialog::reject();
}
