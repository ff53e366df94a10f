#pragma once
// The Options page of the preferences: automatic busy and away, the status to start with, the
// password prompt at start and the debug mode.
#include <QWidget>

class QCheckBox;
class QComboBox;
class clsGlobals;

class PreferencesOptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesOptionsPage(QWidget *parent = nullptr);

    void Load(const clsGlobals &settings);
    // Writes only what the operator changed since Load; a number that cannot stand is not written.
    void Save(clsGlobals &settings);

private:
    QCheckBox *m_chkAutoBusy;
    QComboBox *m_cmboVisitors;
    QCheckBox *m_chkAutoAway;
    QComboBox *m_cmboMinutes;
    QCheckBox *m_chkRequirePassword;
    QComboBox *m_cmboInitialStatus;
    QCheckBox *m_chkDebugMode;

    bool m_autoBusy = false, m_autoAway = false, m_requirePassword = false, m_debug = false;
    QString m_visitors, m_minutes;
    int m_status = 0;
};
