// What the server's commands do to the main window beyond its lists: the portal menu item, the
// message label, the keyboard focus and the plain message box.
#include <QLabel>
#include <QMessageBox>

#include "ui/common/htmlview.h"
#include "ui/main/mainwindow.h"

void MainWindow::EnableSiteProperties()
{
    if (QAction *item = MenuItem(QStringLiteral("miSiteProperties")))
        item->setEnabled(true);
}

void MainWindow::ClearMessageLabel()
{
    if (lblMessage)
        lblMessage->clear();
}

void MainWindow::FocusVisitorGrid()
{
    if (ListVisitors)
        ListVisitors->setFocus();
}

void MainWindow::FocusChatsBoard()
{
    if (HTMLChatsList)
        HTMLChatsList->setFocus();
}

void MainWindow::ShowMessageBox(const QString &text, std::function<void()> dismissed)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    // Window-modal and without a nested event loop: the session goes on while it is open.
    box->open();
}
