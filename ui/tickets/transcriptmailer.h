#pragma once
// The main window's mail socket as the transcript e-mail uses it: picks the mail server for each
// send (the operator's, else the error report's), hands the mail to the sender and writes each
// send's progress into the main window's message label.
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

#include "platform/mailsender.h"

class clsGlobals;

class TranscriptMailer : public QObject
{
    Q_OBJECT
public:
    // socket: the main window's sender (kept by the caller). showStatus: sets the message label.
    TranscriptMailer(MailSender *socket, std::function<void(const QString &text)> showStatus,
                     QObject *parent = nullptr);

    // The operator's mail server, or the error report's when no host or port 0 is set; nothing
    // when neither is set. Read at the moment of sending.
    static std::optional<MailServer> ChooseServer(const clsGlobals &g);

    // Sends the mail; the label tells how it went ("Sending...", then sent or the error).
    void Send(const MailMessage &message);

    void MailSocket_ConnectionEstablished(quint64 id);
    void MailSocket_Finished(quint64 id, bool ok, const QString &error);

private:
    MailSender *m_socket;
    std::function<void(const QString &)> m_showStatus;
    QHash<quint64, QString> m_recipients; // of the sends still running
};
