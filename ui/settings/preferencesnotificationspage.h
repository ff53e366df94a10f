#pragma once
// The Notifications page of the preferences: which events show a desktop notification.
#include <QWidget>

class QCheckBox;
class clsGlobals;

class PreferencesNotificationsPage : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesNotificationsPage(QWidget *parent = nullptr);

    void Load(const clsGlobals &settings);
    // Writes only the boxes the operator changed since Load.
    void Save(clsGlobals &settings);

private:
    QCheckBox *m_chkNotificationsNew;
    QCheckBox *m_chkNotificationsChat;
    QCheckBox *m_chkNotificationsChat30;
    bool m_notifyNew = false, m_notifyChat = false, m_notifyChat30 = false;
};
