#include "ui/dialogs/errorreportdialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/windowstacking.h"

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

// Both boxes come by themselves, the report when the program fails and the mail's outcome when the
// mail server answers: neither takes the keyboard from the window the operator types in.
void ErrorReportDialogs::ShowReportDialog(const Dialog &dialog, std::function<void(bool)> answer)
{
    modGlobals::OpenBoxByItself(
        m_parent,
        [dialog](QWidget *parent) {
            auto *box = new QMessageBox(QMessageBox::Critical, dialog.title, dialog.message,
                                        QMessageBox::NoButton, parent);
            box->setObjectName(QStringLiteral("ErrorReportDialog"));
            setPlainTexts(box, dialog.explanation);
            QPushButton *send = nullptr;
            if (dialog.canSend)
                send = box->addButton(QStringLiteral("Send Error Report"), QMessageBox::AcceptRole);
            QPushButton *close = box->addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
            box->setDefaultButton(send ? send : close);
            box->setEscapeButton(close);
            return box;
        },
        [answer = std::move(answer)](QMessageBox *box) {
            // A failure inside the report's own code must not start another report.
            try {
                if (answer)
                    answer(box->clickedButton() &&
                           box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole);
            } catch (...) {
                DebugNotes::Record(QStringLiteral("The error report itself failed; it was dropped."));
            }
        });
}

void ErrorReportDialogs::ShowMessage(const QString &message, const QString &explanation)
{
    const QString title = modGlobals::Globals ? modGlobals::Globals->AppName : QString();
    modGlobals::OpenBoxByItself(m_parent, [title, message, explanation](QWidget *parent) {
        auto *box = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok, parent);
        box->setObjectName(QStringLiteral("ErrorReportMessage"));
        setPlainTexts(box, explanation);
        return box;
    });
}
