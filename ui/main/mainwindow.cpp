#include "ui/main/mainwindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "core/modglobals.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , session(std::make_unique<ServerSession>())
    , dispatcher(std::make_unique<ServerDispatcher>())
{
    setWindowTitle(QStringLiteral("BrelvoClient"));
    move(200, 200);
    resize(1180, 620);

    lblStatus = new QLabel(QStringLiteral("Connection"), this);
    lblStatus->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(lblStatus);

    handshake = std::make_unique<Handshake>(*session, *dispatcher);
    SessionPorts ports;
    ports.shell = this;
    ports.login = this;
    ports.chats = this;
    ports.chatWindow = this;
    ports.log = this;
    session->SetPorts(ports);
    session->SetFrameHandler(dispatcher.get());
}

MainWindow::~MainWindow() = default;

void MainWindow::TCPSend(const QString &command)
{
    session->TCPSend(command);
}

void MainWindow::ShowChangePassword()
{
    auto *sheet = new WindowChangePassword([this](const QString &c) { TCPSend(c); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first connect starts once the window is up.
    if (!opened) {
        opened = true;
        session->EnableStartTimer();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    session->StartTimer.stop();
    session->ServerDisconnect();
    event->accept();
}

// ---------------------------------------------------------------- SessionShell

void MainWindow::ShowMainWindow()
{
    show();
}

void MainWindow::SizeWindow()
{
}

void MainWindow::CloseMainWindow()
{
    close();
}

void MainWindow::DisplayServerMessage(const QString &message, const QString &explanation,
                                      std::function<void()> dismissed)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Message From Server"), message,
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(explanation);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    box->open();
}

void MainWindow::AskTrustCertificate(const QString &message, const QString &fingerprint,
                                     std::function<void(bool)> answered)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Certificate Not Trusted"), message,
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("SHA-256 fingerprint of the server's certificate:\n") + fingerprint
                            + QStringLiteral("\n\nTrust this certificate for this server from now on? Do so only "
                                             "when the server's administrator has confirmed this fingerprint."));
    QPushButton *trust = box->addButton(QStringLiteral("Trust Certificate"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [box, trust, answered = std::move(answered)](int) {
        if (answered)
            answered(box->clickedButton() == trust);
    });
    box->open();
}

void MainWindow::ClearSessionLists()
{
}

void MainWindow::SetOperatorsCaption(const QString &)
{
}

void MainWindow::SetConnectionStatus(const QString &text)
{
    lblStatus->setText(text);
}

// ---------------------------------------------------------------- LoginPrompt

void MainWindow::AskLogin(std::function<void(bool)> done)
{
    auto *dialog = new WindowConnect(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted);
    });
    dialog->show();
}

// ---------------------------------------------------------------- chats and debug window

void MainWindow::UpdateChatsList()
{
}

void MainWindow::StopWaitingTimer()
{
}

bool MainWindow::IsChatWindowOpen() const
{
    return false;
}

void MainWindow::CloseChatWindow()
{
}

void MainWindow::ShowLog()
{
}

void MainWindow::AddSentRow(const QString &, bool)
{
}
