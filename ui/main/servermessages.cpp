// The one dialog for messages about the server and the connection.
#include <QLabel>
#include <QMessageBox>

#include "ui/main/mainwindow.h"

void MainWindow::DisplayServerMessage(const QString &message, const QString &explanation,
                                      std::function<void()> dismissed)
{
    // The texts come from the server, or name visitors and operators: shown as written, never as
    // mark-up (a label would otherwise take "<img src=...>" for rich text).
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Message From Server"), message,
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(explanation);
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal within the main window, but the handler that raised it goes on at once: the receive pump
    // must not run nested inside a dialog. What follows the message runs when it is closed.
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QDialog::finished, this, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    box->open();
}
