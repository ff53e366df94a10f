#pragma once
// What the server tells the client about the operator after login ("@NAMEDUSER": rights, name,
// contact details, chat limit, whether a new password is required) and the shared settings it
// sends ("@SERVERSETTINGS": the links list and the server's canned responses). A required password
// change opens the change-password sheet one second later, from a timer, never from inside the
// dispatcher's handling of the frame.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "session/dispatchports.h"

// The dispatcher hands "@NAMEDUSER" and "@SERVERSETTINGS" here (ServerDispatcher::SetServerSettings).
class OperatorProfile : public QObject, public ServerSentSettings
{
    Q_OBJECT
public:
    static constexpr int PasswordChangeDelayMs = 1000;

    // Drives the main window's one-shot password-change timer: its tick opens the prompt.
    explicit OperatorProfile(QTimer &passwordChangeTimer, QObject *parent = nullptr);

    // Opens the change-password sheet without waiting for it; the settings windows supply it.
    void SetPasswordPrompt(std::function<void()> show) { passwordPrompt = std::move(show); }

    // The profile record: TAB-separated fields. Name and department stay as the operator set them
    // when the operator may choose them (CanChangeName) and has; the server's chat limit, when it
    // sets one, becomes the automatic-busy limit. Switches PasswordChangeTimer on or off.
    void UpdateNamedUser(const QString &data) override;
    // The links list, ESC, the canned responses in their text form.
    void UpdateServerSentSettings(const QString &data) override;

    void PasswordChangeTimer_Action();

    // One-shot; off until a profile requires a new password.
    QTimer &PasswordChangeTimer;

private:
    std::function<void()> passwordPrompt;
};
