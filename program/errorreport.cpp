/*
 * Turns a runtime failure into a dialog and, if the operator agrees, into a mail. SystemError
 * writes the texts and opens the dialog; its answer calls SendEmail, which skips a repeat, joins
 * an equal mail still under way or hands a new one to the sender. The sender's Finished signal
 * leads to finish, which remembers an accepted mail and answers everyone waiting for it. The view,
 * the sender and the mails under way live in one shared state, while the last accepted mail is
 * kept in modGlobals.
 */
#include "program/errorreport.h"

#include <QList>

#include "core/debugnotes.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/mailsender.h"

namespace {

// A mail handed to the sender and not yet answered. The id is the one Send returned, and finish
// finds the entry by it.
struct PendingMail
{
    quint64 id = 0;
    QString to;
    QString body;
    QList<std::function<void(modGlobals::SendOutcome)>> waiters; // the first is the one that started it
};

struct ReportState
{
    std::shared_ptr<ErrorReportView> view;
    std::shared_ptr<MailSender> sender;
    QList<PendingMail> pending;
};

ReportState &state()
{
    static ReportState s;
    return s;
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void showMessage(const QString &message, const QString &explanation)
{
    // The copied pointer keeps the view alive during the call, even if another one is set
    // meanwhile. Without a view the text goes to the debug notes.
    if (auto view = state().view)
        view->ShowMessage(message, explanation);
    else
        DebugNotes::Record(message + QStringLiteral(": ") + explanation);
}

// Takes the sender's answer for one mail. An id that is not pending is ignored, such as one
// cleared by SetMailSender.
void finish(quint64 id, bool ok, const QString &error)
{
    ReportState &s = state();
    const auto it =
        std::find_if(s.pending.begin(), s.pending.end(), [id](const PendingMail &p) { return p.id == id; });
    if (it == s.pending.end())
        return;
    // Copied and erased before any waiter runs: a waiter may call SendEmail again, which searches
    // and extends this same list.
    const PendingMail mail = *it;
    s.pending.erase(it);
    if (ok) {
        // Kept for an accepted mail alone, so that a failed one is not taken for a repeat when it
        // is tried again.
        modGlobals::LastEmailTo = mail.to;
        modGlobals::LastEmailBody = mail.body;
    } else {
        showMessage(QStringLiteral("Unable To Send Email"), error);
    }
    for (qsizetype i = 0; i < mail.waiters.size(); ++i) {
        if (!mail.waiters[i])
            continue;
        // With three waiters an accepted mail answers Sent, Repeat, Repeat; a refused one answers
        // Failed three times, after a single message box.
        const auto outcome = !ok      ? modGlobals::SendOutcome::Failed
                             : i == 0 ? modGlobals::SendOutcome::Sent
                                      : modGlobals::SendOutcome::Repeat;
        mail.waiters[i](outcome);
    }
}

void attach(std::shared_ptr<MailSender> mailer)
{
    ReportState &s = state();
    // The old sender may live on elsewhere. Cut off here, its late answers cannot hit a mail of
    // the new sender that has the same id.
    if (s.sender)
        QObject::disconnect(s.sender.get(), &MailSender::Finished, nullptr, nullptr);
    s.sender = std::move(mailer);
    // The sender is also the context object: a signal raised on another thread is queued to the
    // sender's own thread, and the connection ends with the sender.
    if (s.sender)
        QObject::connect(s.sender.get(), &MailSender::Finished, s.sender.get(),
                         [](quint64 id, bool ok, const QString &error) { finish(id, ok, error); });
}

MailSender &sender()
{
    if (!state().sender)
        attach(std::make_shared<MailSender>());
    return *state().sender;
}

} // namespace

namespace modGlobals {

void SetErrorReportView(std::shared_ptr<ErrorReportView> view)
{
    state().view = std::move(view);
}

void SetMailSender(std::shared_ptr<MailSender> sender)
{
    // The pending ids belong to the old sender, whose answers no longer arrive; their waiters are
    // dropped without a call.
    state().pending.clear();
    attach(std::move(sender));
}

bool ErrorReportConfigured()
{
    return Globals && !Globals->ErrorReportFrom.trimmed().isEmpty() &&
           !Globals->ErrorReportTo.trimmed().isEmpty() && !Globals->ErrorReportServer.trimmed().isEmpty();
}

void SendEmail(const QString &from, const QString &to, const QString &subject, const QString &body,
               std::function<void(SendOutcome)> done)
{
    // Here, and when no mail server is set up, done runs before SendEmail returns, so a caller
    // must be ready for it at once.
    if (sameText(to, LastEmailTo) && sameText(body, LastEmailBody)) {
        if (done)
            done(SendOutcome::Repeat);
        return;
    }
    ReportState &s = state();
    // The same report already under way is not mailed twice; this caller waits for the first one's
    // answer. Sender and subject are not compared.
    for (PendingMail &p : s.pending) {
        if (sameText(p.to, to) && sameText(p.body, body)) {
            p.waiters.append(std::move(done));
            return;
        }
    }
    if (!ErrorReportConfigured()) {
        showMessage(QStringLiteral("Unable To Send Email"),
                    QStringLiteral("No error-report mail server is set up."));
        if (done)
            done(SendOutcome::Failed);
        return;
    }
    MailServer server;
    server.host = Globals->ErrorReportServer.trimmed();
    // A port of 0 or below means none was set, and 25 is the standard SMTP port.
    server.port = Globals->ErrorReportPort > 0 ? Globals->ErrorReportPort : 25;
    server.user = Globals->ErrorReportUser;
    server.password = Globals->ErrorReportPassword;
    PendingMail mail;
    mail.to = to;
    mail.body = body;
    mail.waiters.append(std::move(done));
    MailSender &mailer = sender();
    // The id is known once Send returns, so the mail is listed after it. A sender must therefore
    // not answer from inside Send: finish would find no entry.
    mail.id = mailer.Send(server, MailMessage{from, to, subject, body});
    s.pending.append(std::move(mail));
}

void SystemError(const QString &where, const RuntimeError *err)
{
    if (!err)
        return;
    const QString name = err->className;
    if (name == QLatin1String("NilObjectException") &&
        where.contains(QLatin1String("SSLSocket"), Qt::CaseInsensitive))
        return;

    // A failure can come before the globals exist, so each value read from them has a fallback.
    const QString appName = Globals ? Globals->AppName : QStringLiteral("Brelvo");
    const QString build = clsGlobals::BuildNumber();
    ErrorReportView::Dialog dialog;
    dialog.message = name + QLatin1Char(' ') + err->message;
    dialog.title = appName + QStringLiteral(" Client ") + build + QStringLiteral(" System Error Report");
    dialog.explanation = QStringLiteral("A System error occurred from: ") + where;
    dialog.canSend = ErrorReportConfigured();
    if (!dialog.canSend)
        dialog.explanation +=
            EOL + EOL + QStringLiteral("This report cannot be sent: no error-report mail server is set up.");

    const QString userName = Globals ? Globals->ServerUserName : QString();
    const QString serverName = Globals ? Globals->ServerName : QString();
    // Written now and copied into the answer, so the mail tells the user and server at the time of
    // the failure, however late the operator answers.
    const QString body = QStringLiteral("A runtime error occurred on the ") + appName +
                         QStringLiteral(" Mac Client ") + build + QStringLiteral(" (") + userName +
                         QStringLiteral(") Connecting To ") + serverName + EOL + EOL +
                         QStringLiteral("Error: ") + name + QLatin1Char(' ') + err->message + EOL +
                         QStringLiteral("From : ") + where;

    auto view = state().view;
    if (!view) {
        DebugNotes::Record(dialog.title + QStringLiteral(": ") + dialog.message + QStringLiteral(" (") +
                           where + QLatin1Char(')'));
        return;
    }
    view->ShowReportDialog(dialog, [body](bool send) {
        // Asked again because the answer comes later, when the globals may be gone.
        if (!send || !Globals)
            return;
        SendEmail(Globals->ErrorReportFrom, Globals->ErrorReportTo,
                  QStringLiteral("MAC Client RunTime Error"), body, [](SendOutcome outcome) {
                      // A repeat counts as sent for the operator. A failure has already shown its
                      // own message.
                      if (outcome != SendOutcome::Failed)
                          showMessage(QStringLiteral("Error Report Sent"), QString());
                  });
    });
}

} // namespace modGlobals
