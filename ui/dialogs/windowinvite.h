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
    std::function<void(const QString &message)> ShowMessage;

    std::shared_ptr<clsVisitor> Visitor;

    QLabel *lblSiteT;
    QLabel *lblSite;
    QLabel *lblDNSt;
    QLabel *lblDNS;
    QLabel *lblPageT;
    QLabel *lblPage;
    QLabel *lblGeoIPT;
    QLabel *lblGeoIP;
    QLabel *lblInvite;
    QComboBox *cmboInvite;
    QPushButton *btnSend;
    QPushButton *btnCancel;

    static inline const QString kNotConnected =
        QStringLiteral("Invite not sent: not connected to the server.");

private:
    WindowInvite(QWidget *parent, Send send);
    void Fill();

    Send send;
};
