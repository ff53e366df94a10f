/*
 * Runs the dialog that sends one chat's transcript by e-mail. Open either creates the dialog or
 * hands the new chat to the one already showing, and FillDefaults then derives the three texts
 * from that chat, its site and the shared globals. OK leads to SendEmail, which checks the input
 * and passes the transcript either to the server as a command or to the mail callback as an HTML
 * message. A refused attempt leaves the dialog open with its text intact, while a completed one
 * closes and deletes it.
 */
#include "ui/tickets/windowemailchat.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/oneline.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "ui/common/widgethelpers.h"

namespace {

// Becomes null by itself when the dialog is destroyed, so the delete on close needs no matching
// reset here.
QPointer<WindowEmailChat> openDialog;

QLabel *caption(const QString &text, int top, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(0, top, 100, 20);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Positions are fixed and no layout manages them. A field runs from 126 to 126 + 426 = 552, the
// same right edge as the OK button (472 + 80), which leaves 12 pixels in the 564 wide window.
QLineEdit *field(int top, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(126, top, 426, 22);
    return edit;
}

} // namespace

WindowEmailChat *WindowEmailChat::Instance()
{
    return openDialog.data();
}

WindowEmailChat *WindowEmailChat::Open(const std::shared_ptr<clsChattingVisitor> &chat, QWidget *parent,
                                       Sender send, Mailer mail)
{
    if (openDialog) {
        openDialog->m_thisChattingVisitor = chat;
        openDialog->FillDefaults();
        openDialog->raise();
        openDialog->activateWindow();
        return openDialog.data();
    }
    openDialog = new WindowEmailChat(std::move(send), std::move(mail), parent);
    // The chat must be stored before FillDefaults, which returns without filling anything when
    // there is none.
    openDialog->m_thisChattingVisitor = chat;
    openDialog->FillDefaults();
    openDialog->open();
    return openDialog.data();
}

WindowEmailChat::WindowEmailChat(Sender send, Mailer mail, QWidget *parent)
    : QDialog(parent)
    , m_send(std::move(send))
    , m_mail(std::move(mail))
{
    // Both accept() and reject() close the dialog and so delete it; pointers from Open or Instance
    // must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Email Chat Transcript"));
    modGlobals::KeepOnScreen(this);
    resize(564, 150);
    setMinimumSize(64, 64);

    m_label1 = caption(QStringLiteral("From:"), 12, this);
    m_txtFrom = field(11, this);
    m_lblEmail = caption(QStringLiteral("To:"), 44, this);
    m_txtEmail = field(43, this);
    m_lblSubject = caption(QStringLiteral("Subject:"), 78, this);
    m_txtSubject = field(76, this);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setGeometry(380, 110, 80, 20);
    // Push buttons in a QDialog are auto-default, so a focused Cancel would take the Enter key.
    // Switched off, OK remains the default button.
    m_btnCancel->setAutoDefault(false);
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setGeometry(472, 110, 80, 20);
    m_btnOK->setDefault(true);

    // Tabbing starts at the recipient and reaches the sender last of the fields, unlike the order
    // on screen. The calls build a chain, so each must begin with the widget the previous one
    // ended on.
    setTabOrder(m_txtEmail, m_txtSubject);
    setTabOrder(m_txtSubject, m_txtFrom);
    setTabOrder(m_txtFrom, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);
    m_txtEmail->setFocus();

    connect(m_btnOK, &QPushButton::clicked, this, &WindowEmailChat::btnOK_Action);
    connect(m_btnCancel, &QPushButton::clicked, this, &WindowEmailChat::btnCancel_Action);
}

QString WindowEmailChat::TranscriptCommand(const QString &siteKey, const QString &chatUID, const QString &to,
                                           const QString &from, const QString &subject)
{
    // The position gives a field its meaning, and the recipient precedes the sender. Values K, U,
    // T, F and S give "@SENDTRANSCRIPT:" and then K, U, T, F, S, N with a TAB between neighbours.
    const QStringList fields{OneLine::Blanked(siteKey), OneLine::Blanked(chatUID), OneLine::Blanked(to),
                             OneLine::Blanked(from),    OneLine::Blanked(subject), QStringLiteral("N")};
    return QStringLiteral("@SENDTRANSCRIPT:") + fields.join(QLatin1Char('\t'));
}

void WindowEmailChat::FillDefaults()
{
    if (!m_thisChattingVisitor)
        return;
    clsChattingVisitor &chat = *m_thisChattingVisitor;
    const clsGlobals &g = *modGlobals::Globals;
    const std::shared_ptr<clsSite> site = chat.Site();
    // An address confirmed earlier wins over the site's ticket address.
    if (!g.MyEmail.isEmpty())
        m_txtFrom->setText(g.MyEmail);
    else if (site)
        m_txtFrom->setText(site->TicketFromAddress);
    m_txtEmail->setText(chat.ChatSession.FindEmailAddress());
    const QString operatorName = chat.TalkingToOperatorName();
    // An empty operator name marks a missed chat. Operator Ann, visitor Bob and domain D give
    // "Chat With Ann And Bob On D"; without an operator it is "Missed Chat With Bob On D".
    QString subject = operatorName.isEmpty()
                          ? QStringLiteral("Missed Chat With ") + chat.Name
                          : QStringLiteral("Chat With ") + operatorName + QStringLiteral(" And ") + chat.Name;
    if (site)
        subject += QStringLiteral(" On ") + site->Domain;
    m_txtSubject->setText(subject);
}

void WindowEmailChat::btnOK_Action()
{
    SendEmail();
}

void WindowEmailChat::btnCancel_Action()
{
    reject();
}

// While connected, Server2018 alone picks the route; LastSessionServer2018 counts only when
// disconnected. After such a session ends, the operator therefore gets the not-connected message
// and no mail goes out.
void WindowEmailChat::SendEmail()
{
    clsGlobals &g = *modGlobals::Globals;
    const QString from = m_txtFrom->text();
    const QString to = m_txtEmail->text();
    const QString subject = m_txtSubject->text();
    if (from.isEmpty()) {
        ShowMessage(QStringLiteral("No From Address"));
        return;
    }
    // The confirmed sender is the default of the next transcript and of %MYEMAIL%, even when the
    // recipient is still missing.
    g.MyEmail = from;
    if (to.isEmpty()) {
        ShowMessage(QStringLiteral("No To Address"));
        return;
    }
    if (!m_thisChattingVisitor)
        return;
    clsChattingVisitor &chat = *m_thisChattingVisitor;

    // Disconnected, the server of the last session decides: a server that mails transcripts
    // itself must not have them sent through the client's mail server instead.
    if (g.Server2018 || (!g.ServerConnected && g.LastSessionServer2018)) {
        // The connection first: a session's end also empties the sites list, and the operator
        // needs to hear of the cause, not of the site it took away.
        static const QString notConnected = QStringLiteral("Not Connected: Transcript Not Sent");
        if (!g.ServerConnected) {
            ShowMessage(notConnected);
            return;
        }
        // Only the command needs the site, for its SiteKey; the mail route works without one.
        const std::shared_ptr<clsSite> site = chat.Site();
        if (!site) {
            ShowMessage(QStringLiteral("No Site For This Transcript"));
            return;
        }
        const QString command = TranscriptCommand(site->SiteKey, chat.ChatSession.ChatUID, to, from, subject);
        // A missing send routine is reported like a failed write, and the dialog stays open for
        // another try.
        if (!m_send || !m_send(command)) {
            ShowMessage(notConnected);
            return;
        }
    } else {
        MailMessage message{from, to, subject, chat.ChatHTMLForEmail()};
        message.html = true;
        // Later transcripts of this chat propose the address just used.
        if (chat.ChatSession.LeftMessageEmail.isEmpty())
            chat.ChatSession.LeftMessageEmail = to;
        if (m_mail)
            m_mail(message);
    }
    accept();
}

void WindowEmailChat::ShowMessage(const QString &text)
{
    // open() returns at once, so the box has to outlive this function: it is on the heap, deletes
    // itself on closing, and goes with the dialog if that is destroyed first.
    auto *box =
        new QMessageBox(QMessageBox::NoIcon, modGlobals::Globals->AppName, text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
