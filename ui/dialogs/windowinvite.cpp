/*
 * Turns a visitor and a chosen invitation into a text command for the session. ShowFor is the way
 * in: it builds the dialog or reuses the open one, hands it the visitor and has Fill load the
 * labels and the invitation list. The number Fill stores with a custom row is what btnSend_Action
 * reads back, so the two must agree on how the rows are laid out. The outcome goes out as a
 * message and the dialog closes.
 */
#include "ui/dialogs/windowinvite.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "core/extensionmethods.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "ui/common/widgethelpers.h"

namespace {

// Becomes null when the dialog is destroyed, which closing brings about through WA_DeleteOnClose;
// the next ShowFor then builds a fresh one.
QPointer<WindowInvite> theDialog;

QLabel *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Page addresses, host and site names come from outside: never markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

void setBold(QLabel *l, bool bold)
{
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}

} // namespace

// parent and send count only when a dialog is built: an open one keeps those it was created with
// and takes just the new visitor.
WindowInvite *WindowInvite::ShowFor(QWidget *parent, const std::shared_ptr<clsVisitor> &visitor, Send send)
{
    if (!visitor || !visitor->Site) {
        DebugNotes::Record(
            QStringLiteral("Send Invite: the visitor has no known site; no invitation offered"));
        return nullptr;
    }
    if (!theDialog)
        theDialog = new WindowInvite(parent, std::move(send));
    // Must come before Fill, which dereferences the visitor and its site without a check of its
    // own.
    theDialog->m_visitor = visitor;
    theDialog->Fill();
    theDialog->show();
    theDialog->raise();
    theDialog->activateWindow();
    return theDialog;
}

WindowInvite *WindowInvite::Existing()
{
    return theDialog;
}

WindowInvite::WindowInvite(QWidget *parent, Send send)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_send(std::move(send))
{
    setObjectName(QStringLiteral("WindowInvite"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Send Invite"));
    modGlobals::KeepOnScreen(this);
    setFixedSize(592, 184);
    modGlobals::LightColours(this, QColor(0xE6, 0xE6, 0xE6));
    setAutoFillBackground(true);

    m_lblSiteT = label(this, "lblSiteT", QStringLiteral("Send To Site:"));
    m_lblSite = label(this, "lblSite");
    setBold(m_lblSite, true);
    m_lblDNSt = label(this, "lblDNSt", QStringLiteral("Visitor:"));
    m_lblDNS = label(this, "lblDNS");
    m_lblPageT = label(this, "lblPageT", QStringLiteral("On Page:"));
    m_lblPage = label(this, "lblPage");
    m_lblGeoIPT = label(this, "lblGeoIPT", QStringLiteral("Location:"));
    m_lblGeoIP = label(this, "lblGeoIP");
    m_lblInvite = label(this, "lblInvite", QStringLiteral("Invite:"));
    // Not editable: a typed text would name no invitation.
    m_cmboInvite = new QComboBox(this);
    m_cmboInvite->setObjectName(QStringLiteral("cmboInvite"));
    m_cmboInvite->setEditable(false);
    m_btnSend = new QPushButton(QStringLiteral("Send"), this);
    m_btnSend->setObjectName(QStringLiteral("btnSend"));
    m_btnSend->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    for (QLabel *value : {m_lblSite, m_lblDNS, m_lblPage, m_lblGeoIP})
        value->setFixedWidth(415);

    auto *grid = new QGridLayout(this);
    int row = 0;
    // The first pair names its type so that labels and the combo box can share one list as plain
    // widgets. The five pairs take rows 0 to 4, which leaves row at 5 for the buttons.
    for (const auto &[caption, value] : {std::pair<QWidget *, QWidget *>{m_lblSiteT, m_lblSite},
                                         {m_lblDNSt, m_lblDNS},
                                         {m_lblPageT, m_lblPage},
                                         {m_lblGeoIPT, m_lblGeoIP},
                                         {m_lblInvite, m_cmboInvite}}) {
        grid->addWidget(caption, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1);
        ++row;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnSend);
    grid->addLayout(buttons, row, 0, 1, 2);

    m_showMessage = [this](const QString &message) {
        // The dialog closes behind the message, which therefore stands over the dialog's parent.
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, parentWidget());
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(m_btnSend, &QPushButton::clicked, this, &WindowInvite::btnSend_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WindowInvite::Fill()
{
    const clsVisitor &v = *m_visitor;
    const clsSite &site = *v.Site;
    // The fields keep their width: a longer text shows its start and "…", the whole in the tooltip.
    modGlobals::SetElidedText(m_lblSite, site.SiteName);
    // The page as the visitor grid shows it: the server's field carries the page's title after it.
    modGlobals::SetElidedText(m_lblPage, DisplayText::Cut(v.PageAddress(), DisplayText::kCellCharacters));
    modGlobals::SetElidedText(m_lblGeoIP, v.CountryName);
    // With the friendly name "Ann", the DNS "host.example" and visit 3 the field reads "(Ann)
    // host.example Visit 3" in bold; without a friendly name it reads "host.example Visit 3" in
    // normal weight.
    QString line = v.FriendlyName().isEmpty()
                       ? v.DNS
                       : QLatin1Char('(') + v.FriendlyName() + QStringLiteral(") ") + v.DNS;
    setBold(m_lblDNS, !v.FriendlyName().isEmpty());
    modGlobals::SetElidedText(m_lblDNS,
                              line + QStringLiteral(" Visit ") + ExtensionMethods::ToString(v.VisitNumber));

    // An open dialog is filled again for another visitor, so the old rows go first. "Default" must
    // stay at row 0, where btnSend_Action expects it; it carries no tag.
    m_cmboInvite->clear();
    m_cmboInvite->addItem(QStringLiteral("Default"));
    // The tag is the invitation's place in the site's whole list, disabled ones counted.
    for (qsizetype i = 0; i < qsizetype(site.Invites.size()); ++i) {
        // Of three invitations with the second disabled, the box shows "Default", the first with
        // tag 1 and the third with tag 3. Row 2 then carries 3, so the row number cannot replace
        // the tag. A null entry is left out but counted.
        const auto &invite = site.Invites[size_t(i)];
        if (invite && invite->Enabled)
            m_cmboInvite->addItem(invite->Name, ExtensionMethods::ToString(i + 1));
    }
    m_cmboInvite->setCurrentIndex(0);
}

void WindowInvite::btnSend_Action()
{
    // The visitor is shared, so its site is tested again at the click; without one nothing is sent
    // and the dialog stays open.
    if (!m_visitor || !m_visitor->Site)
        return;
    const clsVisitor &v = *m_visitor;
    const QString target =
        v.IPAddress + modGlobals::vbTab + v.UserName() + modGlobals::vbTab + v.Site->Domain;
    const int row = m_cmboInvite->currentIndex();
    // Row 0 is "Default", and -1, meaning no current row, is treated the same. A later row adds
    // its stored tag as the last field.
    const QString command = row <= 0 ? QStringLiteral("@INVITE:") + target
                                     : QStringLiteral("@DYNAMIC:") + target + modGlobals::vbTab +
                                           m_cmboInvite->itemData(row).toString();
    // Tested from left to right: the send routine is not called while the server is disconnected,
    // and a missing routine counts as not written.
    const bool written = modGlobals::Globals->ServerConnected && m_send && m_send(command);
    // The dialog closes whether or not the command was written, so another try starts from
    // ShowFor.
    m_showMessage(written ? QStringLiteral("Invite Sent") : kNotConnected);
    accept();
}
