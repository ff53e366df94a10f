/*
 * Three check boxes edit three notification flags in the settings. Load sets the boxes and
 * remembers their states, and Save hands the present and remembered states to SaveChanged, so Load
 * has to come first.
 */
#include "ui/settings/preferencesnotificationspage.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "model/clsglobals.h"
#include "ui/settings/settingsfields.h"

using namespace SettingsFields;

PreferencesNotificationsPage::PreferencesNotificationsPage(QWidget *parent)
    : QWidget(parent)
{
    m_chkNotificationsNew = CheckBox(this, "chkNotificationsNew", "Show Notifications For New Visitors");
    m_chkNotificationsChat =
        CheckBox(this, "chkNotificationsChat", "Show Notifications For New Chat Requests");
    m_chkNotificationsChat30 = CheckBox(this, "chkNotificationsChat30",
                                        "Show Notifications For Chat That Have Been Waiting For 30 Seconds");
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_chkNotificationsNew);
    v->addWidget(m_chkNotificationsChat);
    v->addWidget(m_chkNotificationsChat30);
    v->addStretch(1);
}

void PreferencesNotificationsPage::Load(const clsGlobals &g)
{
    m_chkNotificationsNew->setChecked(g.NotificationNew);
    m_chkNotificationsChat->setChecked(g.NotificationChat);
    m_chkNotificationsChat30->setChecked(g.NotificationChat30);
    // These copies are what Save compares with. A box ticked and then cleared again equals its
    // copy and counts as unchanged, so a flag altered elsewhere since Load keeps its newer value.
    m_notifyNew = m_chkNotificationsNew->isChecked();
    m_notifyChat = m_chkNotificationsChat->isChecked();
    m_notifyChat30 = m_chkNotificationsChat30->isChecked();
}

void PreferencesNotificationsPage::Save(clsGlobals &g)
{
    // The argument order matters: the state now, the state at Load, then the setting to write.
    SaveChanged(m_chkNotificationsNew->isChecked(), m_notifyNew, g.NotificationNew);
    SaveChanged(m_chkNotificationsChat->isChecked(), m_notifyChat, g.NotificationChat);
    SaveChanged(m_chkNotificationsChat30->isChecked(), m_notifyChat30, g.NotificationChat30);
}
