#pragma once
// The dialog in which the operator invites one visitor to a chat with the site's default invitation
// or one of its enabled custom invitations. Not modal; one for the program. It reports "Invite Sent"
// only when the session wrote the command.
#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class clsVisitor;

class WindowInvite : public QDialog
{
    Q_OBJECT
public:
    // The session's send routine: true when it wrote the command.
    using Send = std::function<bool(const QString &command)>;

    // Shows the one dialog for the visitor (an open one takes the new visitor and is filled again).
    // A visitor without a site opens nothing (noted); the result is then nullptr.
    static WindowInvite *ShowFor(QWidget *parent, const std::shared_ptr<clsVisitor> &visitor, Send send);
    static WindowInvite *Existing();

    void btnSend_Action();

    // Shows a message titled with the application's name, not blocking; tests record.
    void SetShowMessage(std::function<void(const QString &message)> value)
    {
        m_showMessage = std::move(value);
    }

    const std::shared_ptr<clsVisitor> &Visitor() const { return m_visitor; }

    QLabel *lblSite() const { return m_lblSite; }
    QLabel *lblDNS() const { return m_lblDNS; }
    QLabel *lblPage() const { return m_lblPage; }
    QLabel *lblGeoIP() const { return m_lblGeoIP; }
    QComboBox *cmboInvite() const { return m_cmboInvite; }
    QPushButton *btnSend() const { return m_btnSend; }

    static inline const QString kNotConnected =
        QStringLiteral("Invite not sent: not connected to the server.");

private:
    WindowInvite(QWidget *parent, Send send);
    void Fill();

    Send m_send;
    std::function<void(const QString &message)> m_showMessage;
    std::shared_ptr<clsVisitor> m_visitor;
    QLabel *m_lblSiteT;
    QLabel *m_lblSite;
    QLabel *m_lblDNSt;
    QLabel *m_lblDNS;
    QLabel *m_lblPageT;
    QLabel *m_lblPage;
    QLabel *m_lblGeoIPT;
    QLabel *m_lblGeoIP;
    QLabel *m_lblInvite;
    QComboBox *m_cmboInvite;
    QPushButton *m_btnSend;
    QPushButton *m_btnCancel;
};
