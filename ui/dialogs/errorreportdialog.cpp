#include "ui/dialogs/errorreportdialog.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/clsglobals.h"
#include "core/debugnotes.h"
#include "core/modglobals.h"

ErrorReportDialogs::ErrorReportDialogs(QWidget *parent)
    : parent(parent)
{}

void ErrorReportDialogs::ShowReportDialog(const Dialog &dialog, std::function<void(bool)> answer)
{
    auto *box =
        new QMessageBox(QMessageBox::Critical, dialog.title, dialog.message, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("ErrorReportDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(dialog.explanation);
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
    auto *box = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("ErrorReportMessage"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(explanation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
