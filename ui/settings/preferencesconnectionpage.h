#pragma once
// The Connection page of the preferences: the server and the login, the name and department the
// client announces, and the operator's language.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class clsGlobals;

class PreferencesConnectionPage : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesConnectionPage(QWidget *parent = nullptr);

    void Load(const clsGlobals &settings);
    // Writes only what the operator changed since Load: a value that changed elsewhere meanwhile
    // (a password the server changed) is kept. True when a login setting now differs, which asks
    // for a new connection.
    bool Save(clsGlobals &settings);

private:
    QLabel *m_lblServerName;
    QLineEdit *m_txtServerName;
    QLineEdit *m_txtUserName;
    QLineEdit *m_txtPassword;
    QLineEdit *m_txtAuthString;
    QCheckBox *m_chkSSL;
    QLineEdit *m_txtName;
    QLineEdit *m_txtDepartment;
    QComboBox *m_cmboLang;

    // The controls as Load left them, to tell what the operator changed.
    QString m_server;
    bool m_ssl = false;
    QString m_user, m_password, m_auth, m_name, m_department;
    int m_language = 0;
};
