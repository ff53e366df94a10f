#pragma once
// The ticket form: the operator raises a support ticket about a chat. It opens filled from the chat
// (contact fields, department, subject, the transcript as an editable body) and "Submit Ticket"
// sends the ticket's mail text to the server as "@ADDTICKET:". One form at a time, reached through
// the class; it is released when it closes.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class clsChattingVisitor;
class clsSite;
class HtmlView;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class toolTicket;

namespace TicketText {
struct Fields;
}

class WindowAddTicket : public QMainWindow
{
    Q_OBJECT
public:
    // The session's send routine: true when the command was written to the server.
    using Sender = std::function<bool(const QString &command)>;

    // The open form; nullptr when none is open.
    static WindowAddTicket *Instance();
    // The open form, or a new one over parent (its lists filled) when none is open.
    static WindowAddTicket *Get(Sender send, QWidget *parent);

    // The chat the ticket is raised from (may be null); set by the opener before Fill.
    const std::shared_ptr<clsChattingVisitor> &ThisChat() const { return m_thisChat; }
    void SetThisChat(std::shared_ptr<clsChattingVisitor> value) { m_thisChat = std::move(value); }
    // The chat's site; set by Fill, null when the client knows no site with the chat's domain.
    const std::shared_ptr<clsSite> &ThisSite() const { return m_thisSite; }

    // Fills the form from ThisChat; fields Fill does not set keep what they hold.
    void Fill();
    // Shows the form in front, over opener (the window of the client it was asked for from; the
    // main window when null): it stands over that window, and the confirmation of a ticket sent
    // opens over it.
    void ShowOver(QWidget *opener);
    void CreateCategoryDropdown();
    void FillCountry();
    void FillTimeZone();

    // Checks the form and sends the ticket. The body is read from the page asynchronously:
    // "Submit Ticket" waits disabled meanwhile, and done(true) follows once the ticket was written
    // to the server. A refusal shows its message, leaves the form open and gives done(false).
    void SendTicket(std::function<void(bool sent)> done);

    // The body view's link handling: web and mail links leave through the desktop's opener, every
    // other link is cancelled; the body always stays.
    bool HTML_CancelLoad(const QString &url);
    void ToolBarTicket_Action(const QString &name);

    toolTicket *ToolBarTicket() const { return m_toolBarTicket; }
    QLineEdit *txtName() const { return m_txtName; }
    QLineEdit *txtCompany() const { return m_txtCompany; }
    QLineEdit *txtEmail() const { return m_txtEmail; }
    QComboBox *txtCountry() const { return m_txtCountry; }
    QComboBox *cmboTimeZone() const { return m_cmboTimeZone; }
    QLineEdit *txtPhone() const { return m_txtPhone; }
    QLineEdit *txtTopic() const { return m_txtTopic; }
    QLineEdit *txtSubject() const { return m_txtSubject; }
    QComboBox *cmboDept() const { return m_cmboDept; }
    QComboBox *cmboCat() const { return m_cmboCat; }
    HtmlView *HTML() const { return m_html; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WindowAddTicket(Sender send, QWidget *parent);
    void Event_Open();
    void Layout();
    // The form's fields as the ticket text takes them, the body still empty.
    TicketText::Fields FormFields() const;
    // A message over the form that does not block.
    void ShowMessage(const QString &text);
    void ShowTicketingNotActive();

    Sender m_send;
    // The window the form was last opened from; null once it is gone.
    QPointer<QWidget> m_opener;
    QWidget *m_content = nullptr;
    QList<QLabel *> m_labels;
    // Where the fields after the captions begin, and the second column's captions: the design's
    // places at the usual font, further right where a larger font needs the room.
    int m_fieldLeft = 121;
    int m_rightCaptionLeft = 448;
    int m_rightCaptionWidth = 82;
    int m_rightFieldLeft = 551;
    bool m_closing = false;
    // Gone before the base classes delete the body view: the page answers a pending read of its
    // body while it is destroyed, and by then this window is no longer one.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    std::shared_ptr<clsChattingVisitor> m_thisChat;
    std::shared_ptr<clsSite> m_thisSite;
    toolTicket *m_toolBarTicket = nullptr;
    QLineEdit *m_txtName = nullptr;
    QLineEdit *m_txtCompany = nullptr;
    QLineEdit *m_txtEmail = nullptr;
    QComboBox *m_txtCountry = nullptr;
    QComboBox *m_cmboTimeZone = nullptr;
    QLineEdit *m_txtPhone = nullptr;
    QLineEdit *m_txtTopic = nullptr;
    QLineEdit *m_txtSubject = nullptr;
    QComboBox *m_cmboDept = nullptr;
    QComboBox *m_cmboCat = nullptr;
    QFrame *m_rectangle1 = nullptr;
    HtmlView *m_html = nullptr;
};
