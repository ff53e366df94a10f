/*
 * A scrolling form edits two mail accounts and a list of certificate entries held in one settings
 * string. Load fills the controls and then remembers their contents; Save compares against that
 * memory and writes the differences, so Load must come before Save. Removing an entry changes just
 * the list on screen until Save rebuilds the string from the rows that are left. The rows carry
 * their full entry as item data, apart from the shortened text they display.
 */
#include "ui/settings/preferencesemailsendingpage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "ui/settings/settingsfields.h"

using namespace SettingsFields;

namespace {

// Empty parts are dropped, so "a=1;;b=2;" gives the two entries "a=1" and "b=2", and an empty
// setting gives no entry at all.
QStringList pinEntries(const QString &pins)
{
    return pins.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Each # in the mask is an optional place that takes a digit or a sign. A short port such as 25 is
// therefore complete, but "-5" can be typed too, so the mask alone does not make the text a valid
// port.
QLineEdit *portField(QWidget *parent, const char *name, const QString &mask)
{
    QLineEdit *edit = LineEdit(parent, name);
    edit->setInputMask(mask);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(80);
    return edit;
}

} // namespace

PreferencesEmailSendingPage::PreferencesEmailSendingPage(QWidget *parent)
    : QScrollArea(parent)
{
    auto *email = new QWidget;
    m_txtSMTPServer = LineEdit(email, "txtSMTPServer", 500);
    m_txtSMTPPort = portField(email, "txtSMTPPort", QStringLiteral("######"));
    m_txtSMTPPort->setMaxLength(6);
    m_txtSMTPUser = LineEdit(email, "txtSMTPUser", 255);
    m_txtSMTPPassword = LineEdit(email, "txtSMTPPassword", 255, true);
    m_txtReportFrom = LineEdit(email, "txtReportFrom", 255);
    m_txtReportTo = LineEdit(email, "txtReportTo", 255);
    m_txtReportServer = LineEdit(email, "txtReportServer", 255);
    m_txtReportPort = portField(email, "txtReportPort", QStringLiteral("#####"));
    m_txtReportUser = LineEdit(email, "txtReportUser", 255);
    m_txtReportPassword = LineEdit(email, "txtReportPassword", 255, true);
    m_listPins = new QTreeWidget(email);
    m_listPins->setObjectName(QStringLiteral("listPins"));
    m_listPins->setColumnCount(2);
    m_listPins->setHeaderLabels({QStringLiteral("Server"), QStringLiteral("Fingerprint")});
    m_listPins->setRootIsDecorated(false);
    m_listPins->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listPins->setMinimumHeight(90);
    m_btnRemovePin = new QPushButton(QStringLiteral("Remove"), email);
    m_btnRemovePin->setObjectName(QStringLiteral("btnRemovePin"));
    // In a dialog, an auto-default button could take the Enter key pressed in one of the fields
    // and remove an entry by accident.
    m_btnRemovePin->setAutoDefault(false);
    connect(m_btnRemovePin, &QPushButton::clicked, this, &PreferencesEmailSendingPage::btnRemovePin_Action);

    auto *v = new QVBoxLayout(email);
    auto *smtp = new QFormLayout;
    smtp->addRow(Caption(email, QStringLiteral("SMTP Server:")), m_txtSMTPServer);
    smtp->addRow(Caption(email, QStringLiteral("SMTP Port:")), m_txtSMTPPort);
    smtp->addRow(Caption(email, QStringLiteral("User Name:")), m_txtSMTPUser);
    smtp->addRow(Caption(email, QStringLiteral("Password:")), m_txtSMTPPassword);
    v->addLayout(smtp);
    auto *note = Caption(
        email, QStringLiteral("If no SMTP Server is specified, emails will be sent via your Brelvo Server."));
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    v->addWidget(note);

    auto *report = new QGroupBox(QStringLiteral("Error Reports"), email);
    auto *reportForm = new QFormLayout(report);
    reportForm->addRow(Caption(report, QStringLiteral("From:")), m_txtReportFrom);
    reportForm->addRow(Caption(report, QStringLiteral("To:")), m_txtReportTo);
    reportForm->addRow(Caption(report, QStringLiteral("SMTP Server:")), m_txtReportServer);
    reportForm->addRow(Caption(report, QStringLiteral("SMTP Port:")), m_txtReportPort);
    reportForm->addRow(Caption(report, QStringLiteral("User Name:")), m_txtReportUser);
    reportForm->addRow(Caption(report, QStringLiteral("Password:")), m_txtReportPassword);
    v->addWidget(report);

    auto *pins = new QGroupBox(QStringLiteral("Trusted Certificates"), email);
    auto *pinsLayout = new QVBoxLayout(pins);
    pinsLayout->addWidget(m_listPins);
    auto *pinButtons = new QHBoxLayout;
    pinButtons->addStretch(1);
    pinButtons->addWidget(m_btnRemovePin);
    pinsLayout->addLayout(pinButtons);
    v->addWidget(pins);

    // The content widget was created without a parent; setWidget makes the scroll area its owner.
    // It is handed over last, with its layout filled. Being resizable, it follows the width of the
    // view, which the word-wrapped note needs to break its lines.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setWidget(email);
}

void PreferencesEmailSendingPage::Load(const clsGlobals &g)
{
    m_txtSMTPServer->setText(g.SMTPServer);
    m_txtSMTPPort->setText(ExtensionMethods::ToString(g.SMTPPort));
    m_txtSMTPUser->setText(g.SMTPUser);
    m_txtSMTPPassword->setText(g.SMTPPassword);
    m_txtReportFrom->setText(g.ErrorReportFrom);
    m_txtReportTo->setText(g.ErrorReportTo);
    m_txtReportServer->setText(g.ErrorReportServer);
    m_txtReportPort->setText(ExtensionMethods::ToString(g.ErrorReportPort));
    m_txtReportUser->setText(g.ErrorReportUser);
    m_txtReportPassword->setText(g.ErrorReportPassword);
    // Load may run again on a filled page; without this the entries would be listed twice and Save
    // would see a changed list.
    m_listPins->clear();
    for (const QString &entry : pinEntries(g.TrustedCertificates)) {
        // Only the first = divides an entry: "host=AA=BB" shows "host" and "AA=BB". Without any =
        // the whole entry goes in the first column.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Shown cut to what a cell holds: a broken settings file may hold an entry of megabytes,
        // which the list would lay out at every paint. The entry itself is kept whole.
        const auto cell = [](const QString &text) {
            return DisplayText::Cut(text, DisplayText::kCellCharacters);
        };
        auto *item = new QTreeWidgetItem(m_listPins,
                                         eq < 0 ? QStringList{cell(entry)}
                                                : QStringList{cell(entry.left(eq)), cell(entry.mid(eq + 1))});
        // Save reads this data and not the cells. Rebuilding from the cells would store the
        // shortened text and lose the = between the columns.
        item->setData(0, Qt::UserRole, entry);
        if (eq < 0)
            DebugNotes::Record(
                QStringLiteral("A trusted certificate entry has no fingerprint; it is listed and "
                               "kept as it stands"));
    }

    // Remembered from the fields and not from the settings, because a field may show a value
    // differently. A stored report port of 123456 fits the five-place mask only as 12345; compared
    // with the setting it would look edited, compared with this copy it does not.
    m_smtpServer = m_txtSMTPServer->text();
    m_smtpPort = m_txtSMTPPort->text();
    m_smtpUser = m_txtSMTPUser->text();
    m_smtpPassword = m_txtSMTPPassword->text();
    m_reportFrom = m_txtReportFrom->text();
    m_reportTo = m_txtReportTo->text();
    m_reportServer = m_txtReportServer->text();
    m_reportPort = m_txtReportPort->text();
    m_reportUser = m_txtReportUser->text();
    m_reportPassword = m_txtReportPassword->text();
    // Split the same way as the rows above, so stray semicolons in the stored string do not count
    // as a change, and an untouched list leaves that string exactly as it was.
    m_pins = pinEntries(g.TrustedCertificates);
}

void PreferencesEmailSendingPage::Save(clsGlobals &g)
{
    SaveChanged(m_txtSMTPServer->text(), m_smtpServer, g.SMTPServer);
    if (m_txtSMTPPort->text() != m_smtpPort)
        g.SMTPPort = ToInt(leadingInt(m_txtSMTPPort->text()));
    SaveChanged(m_txtSMTPUser->text(), m_smtpUser, g.SMTPUser);
    SaveChanged(m_txtSMTPPassword->text(), m_smtpPassword, g.SMTPPassword);

    SaveChanged(m_txtReportFrom->text(), m_reportFrom, g.ErrorReportFrom);
    SaveChanged(m_txtReportTo->text(), m_reportTo, g.ErrorReportTo);
    SaveChanged(m_txtReportServer->text(), m_reportServer, g.ErrorReportServer);
    // The text is compared first, so an untouched field leaves even an odd stored port alone. The
    // mask has room for 70000, which is above 65535: such an entry, like 0 or a negative one,
    // leaves the old port in place.
    if (m_txtReportPort->text() != m_reportPort) {
        const qint64 port = leadingInt(m_txtReportPort->text());
        if (port >= 1 && port <= 65535)
            g.ErrorReportPort = int(port);
    }
    SaveChanged(m_txtReportUser->text(), m_reportUser, g.ErrorReportUser);
    SaveChanged(m_txtReportPassword->text(), m_reportPassword, g.ErrorReportPassword);
    // Both lists are in row order, so they differ once an entry is removed. Removing b=2 from
    // "a=1;b=2;c=3" writes "a=1;c=3"; removing the last remaining entry writes an empty string.
    QStringList pins;
    for (int i = 0; i < m_listPins->topLevelItemCount(); ++i)
        pins << m_listPins->topLevelItem(i)->data(0, Qt::UserRole).toString();
    if (pins != m_pins)
        g.TrustedCertificates = pins.join(QLatin1Char(';'));
}

void PreferencesEmailSendingPage::btnRemovePin_Action()
{
    // Deleting a tree item also takes it out of its tree, so no separate removal is needed. With
    // no current item, as in an empty list, the click does nothing.
    if (QTreeWidgetItem *item = m_listPins->currentItem())
        delete item;
}
