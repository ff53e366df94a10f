/*
 * Shows the login settings for editing and writes them back: server, port and SSL, the
 * credentials, and the operator's name, department and language. Load fills the fields from the
 * settings and then keeps a copy of what they show; Save compares the fields with that copy and
 * writes only the parts that were edited. Load must therefore run before Save, and only Load
 * renews the copy. The port has no field of its own: it travels as ":port" at the end of the
 * server name. Save returns whether the login details changed, which leaves the language out.
 */
#include "ui/settings/preferencesconnectionpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "ui/settings/settingsfields.h"

using namespace SettingsFields;

namespace {

// A port equal to its default is left out of the server field by Load, and a server typed without
// a port gets the default back in Save. Both directions must use the same numbers.
constexpr int kDefaultPort = 8011;
constexpr int kDefaultPortSSL = 9011;

// Load and Save read the language code from the second and third characters, so each entry has to
// start with "(" and the code. The first entry is the one chosen when no code matches.
const char *const kLanguages[] = {
    "(en) English",
    "(de) German",
    "(es) Spanish",
    "(fr) French",
    "(it) Italian",
    "(pt) Portuguese",
    "(ru) Russian",
    "(ca) Catalan",
    "(el) Greek",
    "(nl) Dutch",
    "(bg) Bulgarian",
    "(cs) Czech",
    "(et) Estonian",
    "(hu) Hungarian",
    "(lt) Lithuanian",
    "(lv) Latvian",
    "(pl) Polish",
    "(ro) Romanian",
    "(sl) Slovenian",
    "(sk) Slovak",
    "(uk) Ukrainian",
    "(da) Danish",
    "(fi) Finnish",
    "(sv) Swedish",
    "(no) Norwegian",
    "(he) Hebrew",
    "(ar) Arabic",
    "(fa) Farsi",
    "(tr) Turkish",
    "(hi) Hindi",
    "(ur) Urdu",
    "(id) Indonesian",
    "(ja) Japanese",
    "(ko) Korean",
    "(ms) Malay",
    "(th) Thai",
    "(vi) Vietnamese",
    "(zh-CHS) Chinese (Simplified)",
    "(zh-CHT) Chinese (Traditional)",
};

// Decides only whether the login counts as changed: "Chat.Example.com" against "chat.example.com"
// is no new server, though Save still stores the new spelling.
bool differs(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

} // namespace

PreferencesConnectionPage::PreferencesConnectionPage(QWidget *parent)
    : QWidget(parent)
{
    m_lblServerName = Caption(this, QStringLiteral("Brelvo Server:"), Qt::AlignRight | Qt::AlignVCenter);
    m_lblServerName->setObjectName(QStringLiteral("lblServerName"));
    m_txtServerName = LineEdit(this, "txtServerName", 255);
    m_txtUserName = LineEdit(this, "txtUserName", 100);
    m_txtPassword = LineEdit(this, "txtPassword", 100, true);
    m_txtAuthString = LineEdit(this, "txtAuthString", -1, true);
    m_chkSSL = CheckBox(this, "chkSSL", "Use SSL Connection");
    m_txtName = LineEdit(this, "txtName");
    m_txtDepartment = LineEdit(this, "txtDepartment");
    m_cmboLang = new QComboBox(this);
    m_cmboLang->setObjectName(QStringLiteral("cmboLang"));
    for (const char *language : kLanguages)
        m_cmboLang->addItem(QString::fromLatin1(language));

    auto *form = new QGridLayout(this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    form->addWidget(m_lblServerName, 0, 0);
    form->addWidget(m_txtServerName, 0, 1);
    form->addWidget(Caption(this, QStringLiteral("User Name:"), right), 1, 0);
    form->addWidget(m_txtUserName, 1, 1);
    form->addWidget(Caption(this, QStringLiteral("Password:"), right), 2, 0);
    form->addWidget(m_txtPassword, 2, 1);
    form->addWidget(Caption(this, QStringLiteral("Authentication String:"), right), 3, 0);
    form->addWidget(m_txtAuthString, 3, 1);
    form->addWidget(m_chkSSL, 4, 1);
    form->addWidget(Caption(this, QStringLiteral("Your Name:"), right), 5, 0);
    form->addWidget(m_txtName, 5, 1);
    form->addWidget(Caption(this, QStringLiteral("Your Department:"), right), 6, 0);
    form->addWidget(m_txtDepartment, 6, 1);
    form->addWidget(Caption(this, QStringLiteral("Your Language:"), right), 7, 0);
    form->addWidget(m_cmboLang, 7, 1);
    // The empty row below the last field takes all spare height, which keeps the fields together
    // at the top.
    form->setRowStretch(8, 1);

    // The authentication string comes after the department although it stands above the name.
    setTabOrder(m_txtServerName, m_txtUserName);
    // Each call places its second widget right after its first, so the pairs form one chain and
    // have to stay in this order.
    setTabOrder(m_txtUserName, m_txtPassword);
    setTabOrder(m_txtPassword, m_txtName);
    setTabOrder(m_txtName, m_txtDepartment);
    setTabOrder(m_txtDepartment, m_txtAuthString);
    setTabOrder(m_txtAuthString, m_chkSSL);
    setTabOrder(m_chkSSL, m_cmboLang);
}

void PreferencesConnectionPage::Load(const clsGlobals &g)
{
    // Only the port of the mode in use is shown, and only when it is not the default: with SSL on,
    // port 9443 gives "host:9443" and port 9011 just "host".
    QString server = g.ServerName;
    if (g.ServerUseSSL && g.ServerPortSSL != kDefaultPortSSL)
        server += QLatin1Char(':') + ExtensionMethods::ToString(g.ServerPortSSL);
    else if (!g.ServerUseSSL && g.ServerPort != kDefaultPort)
        server += QLatin1Char(':') + ExtensionMethods::ToString(g.ServerPort);
    m_txtServerName->setText(server);
    m_txtUserName->setText(g.ServerUserName);
    m_txtPassword->setText(g.ServerPassword);
    m_txtName->setText(g.MyName);
    m_txtDepartment->setText(g.MyDepartment);
    m_txtAuthString->setText(g.ServerAuthString);
    m_chkSSL->setChecked(g.ServerUseSSL);
    m_lblServerName->setText(g.AppName + QStringLiteral(" Server:"));

    // The first row stands in for a language that is not in the list. The code is cut from the
    // row's text: "(de) German" gives "de".
    m_cmboLang->setCurrentIndex(0);
    for (int row = 0; row < m_cmboLang->count(); ++row) {
        if (m_cmboLang->itemText(row).mid(1, 2).compare(g.MyLanguage, Qt::CaseInsensitive) == 0) {
            m_cmboLang->setCurrentIndex(row);
            break;
        }
    }

    // The copy is read back from the widgets, not from the settings, so that whatever a field does
    // to a text it is given is not later taken for an edit.
    m_server = m_txtServerName->text();
    m_ssl = m_chkSSL->isChecked();
    m_user = m_txtUserName->text();
    m_password = m_txtPassword->text();
    m_auth = m_txtAuthString->text();
    m_name = m_txtName->text();
    m_department = m_txtDepartment->text();
    m_language = m_cmboLang->currentIndex();
}

bool PreferencesConnectionPage::Save(clsGlobals &g)
{
    bool loginChanged = false;
    // Server text and SSL box are handled together, because the box decides which of the two ports
    // the text stands for.
    if (m_txtServerName->text() != m_server || m_chkSSL->isChecked() != m_ssl) {
        QString name = m_txtServerName->text();
        const bool ssl = m_chkSSL->isChecked();
        // Both ports start from the stored values, since only the one for the chosen mode is
        // replaced below; the other mode keeps its port.
        int port = g.ServerPort;
        int portSSL = g.ServerPortSSL;
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // "chat.example.com:9100" with SSL off sets the plain port to 9100 and leaves
            // "chat.example.com" as the name.
            const int typed = ToInt(leadingInt(QStringView(name).mid(colon + 1)));
            (ssl ? portSSL : port) = typed;
            name = name.left(colon);
        } else {
            (ssl ? portSSL : port) = ssl ? kDefaultPortSSL : kDefaultPort;
        }
        // Has to come before the assignments below, which overwrite the old values it compares
        // with.
        loginChanged = loginChanged || ssl != g.ServerUseSSL || differs(name, g.ServerName) ||
                       portSSL != g.ServerPortSSL || port != g.ServerPort;
        g.ServerName = name;
        g.ServerPort = port;
        g.ServerPortSSL = portSSL;
        g.ServerUseSSL = ssl;
    }
    // A field left as Load filled it does not touch its setting. For an edited one, the comparison
    // must come before the setting is overwritten, and a change found earlier is kept.
    auto loginText = [&](const QLineEdit *edit, const QString &old, QString &setting) {
        if (edit->text() == old)
            return;
        loginChanged = loginChanged || differs(edit->text(), setting);
        setting = edit->text();
    };
    loginText(m_txtUserName, m_user, g.ServerUserName);
    loginText(m_txtPassword, m_password, g.ServerPassword);
    loginText(m_txtAuthString, m_auth, g.ServerAuthString);
    loginText(m_txtName, m_name, g.MyName);
    loginText(m_txtDepartment, m_department, g.MyDepartment);
    // Stored as the two-letter code that Load looks for; a new language does not count as a login
    // change.
    if (m_cmboLang->currentIndex() != m_language)
        g.MyLanguage = m_cmboLang->currentText().mid(1, 2);
    return loginChanged;
}
