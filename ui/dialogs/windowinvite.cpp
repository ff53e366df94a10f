#include "ui/dialogs/windowinvite.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "ui/common/widgethelpers.h"

namespace {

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

WindowInvite *WindowInvite::ShowFor(QWidget *parent, const std::shared_ptr<clsVisitor> &visitor, Send send)
{
    if (!visitor || !visitor->Site) {
        DebugNotes::Record(
            QStringLiteral("Send Invite: the visitor has no known site; no invitation offered"));
        return nullptr;
    }
    if (!theDialog)
        theDialog = new WindowInvite(parent, std::move(send));
    theDialog->Visitor = visitor;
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
    , send(std::move(send))
{
    setObjectName(QStringLiteral("WindowInvite"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Send Invite"));
    modGlobals::KeepOnScreen(this);
    setFixedSize(592, 184);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xE6));
    setPalette(p);
    setAutoFillBackground(true);

    lblSiteT = label(this, "lblSiteT", QStringLiteral("Send To Site:"));
    lblSite = label(this, "lblSite");
    setBold(lblSite, true);
    lblDNSt = label(this, "lblDNSt", QStringLiteral("Visitor:"));
    lblDNS = label(this, "lblDNS");
    lblPageT = label(this, "lblPageT", QStringLiteral("On Page:"));
    lblPage = label(this, "lblPage");
    lblGeoIPT = label(this, "lblGeoIPT", QStringLiteral("Location:"));
    lblGeoIP = label(this, "lblGeoIP");
    lblInvite = label(this, "lblInvite", QStringLiteral("Invite:"));
    // Not editable: a typed text would name no invitation.
    cmboInvite = new QComboBox(this);
    cmboInvite->setObjectName(QStringLiteral("cmboInvite"));
    cmboInvite->setEditable(false);
    btnSend = new QPushButton(QStringLiteral("Send"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    for (QLabel *value : {lblSite, lblDNS, lblPage, lblGeoIP})
        value->setFixedWidth(415);

    auto *grid = new QGridLayout(this);
    int row = 0;
    for (const auto &[caption, value] : {std::pair<QWidget *, QWidget *>{lblSiteT, lblSite},
                                         {lblDNSt, lblDNS},
                                         {lblPageT, lblPage},
                                         {lblGeoIPT, lblGeoIP},
                                         {lblInvite, cmboInvite}}) {
        grid->addWidget(caption, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1);
        ++row;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnSend);
    grid->addLayout(buttons, row, 0, 1, 2);

    ShowMessage = [this](const QString &message) {
        // The dialog closes behind the message, which therefore stands over the dialog's parent.
        auto *box = new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, message,
                                    QMessageBox::Ok, parentWidget());
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    connect(btnSend, &QPushButton::clicked, this, &WindowInvite::btnSend_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WindowInvite::Fill()
{
    const clsVisitor &v = *Visitor;
    const clsSite &site = *v.Site;
    lblSite->setText(site.SiteName);
    lblPage->setText(v.LastPage);
    lblGeoIP->setText(v.CountryName);
    QString line =
        v.FriendlyName.isEmpty() ? v.DNS : QLatin1Char('(') + v.FriendlyName + QStringLiteral(") ") + v.DNS;
    lblDNS->setText(line + QStringLiteral(" Visit ") + ExtensionMethods::ToString(v.VisitNumber));
    setBold(lblDNS, !v.FriendlyName.isEmpty());

    cmboInvite->clear();
    cmboInvite->addItem(QStringLiteral("Default"));
    // The tag is the invitation's place in the site's whole list, disabled ones counted.
    for (qsizetype i = 0; i < qsizetype(site.Invites.size()); ++i) {
        const auto &invite = site.Invites[size_t(i)];
        if (invite && invite->Enabled)
            cmboInvite->addItem(invite->Name, ExtensionMethods::ToString(i + 1));
    }
    cmboInvite->setCurrentIndex(0);
}

void WindowInvite::btnSend_Action()
{
    if (!Visitor || !Visitor->Site)
        return;
    const clsVisitor &v = *Visitor;
    const QString target = v.IPAddress + modGlobals::vbTab + v.UserName + modGlobals::vbTab + v.Site->Domain;
    const int row = cmboInvite->currentIndex();
    const QString command = row <= 0 ? QStringLiteral("@INVITE:") + target
                                     : QStringLiteral("@DYNAMIC:") + target + modGlobals::vbTab +
                                           cmboInvite->itemData(row).toString();
    const bool written = modGlobals::Globals->ServerConnected && send && send(command);
    ShowMessage(written ? QStringLiteral("Invite Sent") : kNotConnected);
    accept();
}
