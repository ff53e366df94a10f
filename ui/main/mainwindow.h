#pragma once
#include <QMainWindow>
#include <memory>

#include "session/sessionports.h"

class QLabel;
class ServerSession;
class ServerDispatcher;
class Handshake;

// The main window owns the server session and gives it the window services it needs. Until the
// windows of the shell exist, the lists, the chats and the debug window are stand-ins that keep
// nothing.
class MainWindow : public QMainWindow,
                   public SessionShell,
                   public LoginPrompt,
                   public ChatCoordination,
                   public ChatWindowControl,
                   public ProtocolLog
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    ServerSession &Session() { return *session; }
    ServerDispatcher &Dispatcher() { return *dispatcher; }
    // The one way to send a command to the server.
    void TCPSend(const QString &command);
    // The change-password sheet over this window.
    void ShowChangePassword();

    // SessionShell
    void ShowMainWindow() override;
    void SizeWindow() override;
    void CloseMainWindow() override;
    void DisplayServerMessage(const QString &message, const QString &explanation,
                              std::function<void()> dismissed) override;
    void AskTrustCertificate(const QString &message, const QString &fingerprint,
                             std::function<void(bool)> answered) override;
    void ClearSessionLists() override;
    void SetOperatorsCaption(const QString &text) override;
    void SetConnectionStatus(const QString &text) override;

    // LoginPrompt
    void AskLogin(std::function<void(bool)> done) override;

    // ChatCoordination and ChatWindowControl
    void UpdateChatsList() override;
    void StopWaitingTimer() override;
    bool IsChatWindowOpen() const override;
    void CloseChatWindow() override;

    // ProtocolLog
    void ShowLog() override;
    void AddSentRow(const QString &text, bool select) override;

    QLabel *lblStatus = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<ServerSession> session;
    std::unique_ptr<ServerDispatcher> dispatcher;
    std::unique_ptr<Handshake> handshake;
    bool opened = false;
};
