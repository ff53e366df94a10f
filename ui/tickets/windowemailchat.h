#pragma once
// The transcript e-mail dialog: proposes a sender, a recipient and a subject for one chat, insists
// on sender and recipient, and hands the transcript over by "@SENDTRANSCRIPT:" (servers of build
// 18) or as an HTML mail through the main window's mail socket. One dialog at a time, window-modal
// on the window that asked for it.
#include <QDialog>
#include <functional>
#include <memory>

#include "platform/mailsender.h"

class clsChattingVisitor;
class QLabel;
class QLineEdit;
class QPushButton;

class WindowEmailChat : public QDialog
{
    Q_OBJECT
public:
    // The session's send routine: true when the command was written to the server.
    using Sender = std::function<bool(const QString &command)>;
    // The main window's mail socket.
    using Mailer = std::function<void(const MailMessage &message)>;

    // The open dialog; nullptr when none is open.
    static WindowEmailChat *Instance();
    // Shows the dialog for the chat, window-modal on parent; an open dialog takes the newer chat,
    // is filled again and comes to the front.
    static WindowEmailChat *Open(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *parent,
                                 Sender send, Mailer mail);

    // "@SENDTRANSCRIPT:" with its six fields. A TAB, CR, LF or other control character in a field
    // becomes a blank, so a field can never split into two; nothing else is changed.
    static QString TranscriptCommand(const QString &siteKey, const QString &chatUID, const QString &to,
                                     const QString &from, const QString &subject);

    // The chat whose transcript is sent.
    const std::shared_ptr<clsChattingVisitor> &ThisChattingVisitor() const { return m_thisChattingVisitor; }

    // Puts the defaults into the three fields. Runs when the dialog is shown and when it takes
    // another chat, never on a mere activation, so what the operator typed stays.
    void FillDefaults();
    void btnOK_Action();
    void btnCancel_Action();
    void SendEmail();

    QLineEdit *txtFrom() const { return m_txtFrom; }
    QLineEdit *txtEmail() const { return m_txtEmail; }
    QLineEdit *txtSubject() const { return m_txtSubject; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnOK() const { return m_btnOK; }

private:
    WindowEmailChat(Sender send, Mailer mail, QWidget *parent);
    // A message over the dialog that does not block.
    void ShowMessage(const QString &text);

    Sender m_send;
    Mailer m_mail;
    std::shared_ptr<clsChattingVisitor> m_thisChattingVisitor;
    QLabel *m_label1 = nullptr;
    QLineEdit *m_txtFrom = nullptr;
    QLabel *m_lblEmail = nullptr;
    QLineEdit *m_txtEmail = nullptr;
    QLabel *m_lblSubject = nullptr;
    QLineEdit *m_txtSubject = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnOK = nullptr;
};
