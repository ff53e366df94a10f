#include "ui/dialogs/errorreportdialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

// The failure's message, the place it came from and the mail server's reply are shown as written,
// never as mark-up: the informative label would otherwise take "<a href=...>" for a live link.
void setPlainTexts(QMessageBox *box, const QString &explanation)
{
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(explanation);
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

ErrorReportDialogs::ErrorReportDialogs(QWidget *parent)
    : m_parent(parent)
{}

void ErrorReportDialogs::ShowReportDialog(const Dialog &dialog, std::function<void(bool)> answer)
{
    auto *box =
        new QMessageBox(QMessageBox::Critical, dialog.title, dialog.message, QMessageBox::NoButton, m_parent);
    box->setObjectName(QStringLiteral("ErrorReportDialog"));
    setPlainTexts(box, dialog.explanation);
    QPushButton *send = nullptr;
    if (dialog.canSend)
        send = box->addButton(QStringLiteral("Send Error Report"), QMessageBox::AcceptRole);
    QPushButton *close = box->addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    box->setDefaultButton(send ? send : close);
    box->setEscapeButton(close);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, send, answer = std::move(answer)](int) {
        // A failure inside the report's own code must not start another report.
        try {
            if (answer)
                answer(send && box->clickedButton() == send);
        } catch (...) {
            DebugNotes::Record(QStringLiteral("The error report itself failed; it was dropped."));
        }
    });
    box->open();
}

void ErrorReportDialogs::ShowMessage(const QString &message, const QString &explanation)
{
    const QString title = modGlobals::Globals ? modGlobals::Globals->AppName : QString();
    auto *box = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok, m_parent);
    box->setObjectName(QStringLiteral("ErrorReportMessage"));
    setPlainTexts(box, explanation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
