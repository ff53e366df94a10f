/*
 * Sends a mail through the shared sender and reports its progress as status text. Send picks a
 * server, then files the recipient under the id the sender returns; the two socket handlers look
 * that id up to word their messages.
 */
#include "ui/tickets/transcriptmailer.h"

#include "model/clsglobals.h"
#include "model/modglobals.h"

TranscriptMailer::TranscriptMailer(MailSender *socket, std::function<void(const QString &)> showStatus,
                                   QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_showStatus(std::move(showStatus))
{
    connect(m_socket, &MailSender::Greeted, this, &TranscriptMailer::MailSocket_ConnectionEstablished);
    connect(m_socket, &MailSender::Finished, this, &TranscriptMailer::MailSocket_Finished);
}

std::optional<MailServer> TranscriptMailer::ChooseServer(const clsGlobals &g)
{
    MailServer server;
    // The two servers are never mixed: a host with port 0 drops the operator's user and password
    // too.
    if (g.SMTPServer.trimmed().isEmpty() || g.SMTPPort == 0) {
        if (g.ErrorReportServer.trimmed().isEmpty())
            return std::nullopt;
        server.host = g.ErrorReportServer.trimmed();
        // An unset port becomes 25, the standard SMTP port, so here the host alone is enough.
        server.port = g.ErrorReportPort > 0 ? g.ErrorReportPort : 25;
        server.user = g.ErrorReportUser;
        server.password = g.ErrorReportPassword;
        return server;
    }
    server.host = g.SMTPServer.trimmed();
    server.port = g.SMTPPort;
    server.user = g.SMTPUser;
    server.password = g.SMTPPassword;
    return server;
}

void TranscriptMailer::Send(const MailMessage &message)
{
    const std::optional<MailServer> server = ChooseServer(*modGlobals::Globals);
    if (!server) {
        m_showStatus(QStringLiteral("Error Sending Email To: ") + message.to +
                     QStringLiteral(" No mail server is set"));
        return;
    }
    m_recipients.insert(m_socket->Send(*server, message), message.to);
}

void TranscriptMailer::MailSocket_ConnectionEstablished(quint64 id)
{
    // An id not in the table belongs to no running send of this object, so it leaves the label
    // alone.
    if (m_recipients.contains(id))
        m_showStatus(QStringLiteral("Sending..."));
}

void TranscriptMailer::MailSocket_Finished(quint64 id, bool ok, const QString &error)
{
    if (!m_recipients.contains(id))
        return;
    // take also removes the entry, so a repeated Finished for this id is ignored.
    const QString to = m_recipients.take(id);
    if (ok)
        m_showStatus(QStringLiteral("Email Sent To: ") + to);
    else
        m_showStatus(QStringLiteral("Error Sending Email To: ") + to + QLatin1Char(' ') + error);
}
