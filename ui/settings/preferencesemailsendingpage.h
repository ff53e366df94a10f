#pragma once
// The Email Sending page of the preferences: the mail account for transcripts, the account error
// reports go out with, and the certificates the operator chose to trust. It holds more than the
// window's fixed height, so it scrolls.
#include <QScrollArea>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class clsGlobals;

class PreferencesEmailSendingPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit PreferencesEmailSendingPage(QWidget *parent = nullptr);

    void Load(const clsGlobals &settings);
    // Writes only what the operator changed since Load; a port outside the range is not written.
    void Save(clsGlobals &settings);

    void btnRemovePin_Action();

private:
    QLineEdit *m_txtSMTPServer;
    QLineEdit *m_txtSMTPPort;
    QLineEdit *m_txtSMTPUser;
    QLineEdit *m_txtSMTPPassword;
    QLineEdit *m_txtReportFrom;
    QLineEdit *m_txtReportTo;
    QLineEdit *m_txtReportServer;
    QLineEdit *m_txtReportPort;
    QLineEdit *m_txtReportUser;
    QLineEdit *m_txtReportPassword;
    QTreeWidget *m_listPins;
    QPushButton *m_btnRemovePin;

    QString m_smtpServer, m_smtpPort, m_smtpUser, m_smtpPassword;
    QString m_reportFrom, m_reportTo, m_reportServer, m_reportPort, m_reportUser, m_reportPassword;
    QStringList m_pins;
};
