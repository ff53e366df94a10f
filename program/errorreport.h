#pragma once
// The error report: a dialog for a failure that no handler caught, and the mail that reports it to
// the support mailbox. Nothing here blocks: the dialog opens without a nested event loop, and the
// mail goes out on the mail sender's worker thread.
#include <QString>
#include <functional>
#include <memory>

class MailSender;

// A failure as the report names it: its class name and its message text.
struct RuntimeError
{
    QString className;
    QString message;
};

// What the error report needs of the windows (ui/dialogs implements it; tests record).
class ErrorReportView
{
public:
    struct Dialog
    {
        QString title;
        QString message;
        QString explanation;
        bool canSend = true; // false: no report mail account is set up, so only "Close" is offered
    };
    virtual ~ErrorReportView() = default;
    // Opens the dialog and returns at once; answer(true) runs after "Send Error Report",
    // answer(false) after "Close".
    virtual void ShowReportDialog(const Dialog &dialog, std::function<void(bool send)> answer) = 0;
    // A message box that does not block ("Error Report Sent", "Unable To Send Email").
    virtual void ShowMessage(const QString &message, const QString &explanation) = 0;
};

namespace modGlobals {

void SetErrorReportView(std::shared_ptr<ErrorReportView> view);
// The sender of report mails; created on first use when none was set.
void SetMailSender(std::shared_ptr<MailSender> sender);

// Offers the report for a failure; does nothing for a missing failure.
void SystemError(const QString &where, const RuntimeError *err);

enum class SendOutcome { Sent, Repeat, Failed };

// Sends one mail through the error-report mail account. A mail whose recipient and body equal the
// last one the server accepted (letter case ignored) is not sent again: done(Repeat). A failure
// shows "Unable To Send Email" and leaves the last mail as it was, so the same report can be sent
// again. done runs on the event loop when the mail server has answered.
void SendEmail(const QString &from, const QString &to, const QString &subject, const QString &body,
               std::function<void(SendOutcome)> done = {});

// True when sender, recipient and server of the report are set.
bool ErrorReportConfigured();

} // namespace modGlobals
