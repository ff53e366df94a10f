#pragma once
// The login dialog: the server's address and port, the credentials the server checks at login and
// the name and department the client announces. It keeps nothing of its own: it shows what
// modGlobals::Globals holds and, on OK, writes the fields back and saves the settings file.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class WindowConnect : public QDialog
{
    Q_OBJECT
public:
    // The maker's web site shown at the bottom left; an installation may point it elsewhere.
    static inline const QString MakerSiteUrl = QStringLiteral("https://www.brelvo.com/");

    explicit WindowConnect(QWidget *parent = nullptr);

    // What OK stores for the server field: the text before its first ":", and the number at the
    // start of the text after it (0 when none); without ":" the port is 9011.
    struct ServerField
    {
        QString name;
        int port = 9011;
    };
    static ServerField ParseServerField(const QString &text);

    void btnOK_Action();
    void btnCancel_Action();

public slots:
    // Cancel, the Escape key and closing the window all end here.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Event_Open();

    QLabel *m_lblServerName;
    QLineEdit *m_txtServerName;
    QLabel *m_lblUsername;
    QLineEdit *m_txtUserName;
    QLabel *m_lblPassword;
    QLineEdit *m_txtPassword;
    QLabel *m_lblAuthString;
    QLineEdit *m_txtAuthString;
    QLabel *m_lblName;
    QLineEdit *m_txtName;
    QLabel *m_lblDept;
    QLineEdit *m_txtDepartment;
    QPushButton *m_btnCancel;
    QPushButton *m_btnOK;
    QLabel *m_lblLink;
};
