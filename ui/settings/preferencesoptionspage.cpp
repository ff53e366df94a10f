/*
 * Check boxes, two editable number boxes and a status list edit the automatic status and start-up
 * settings. Load puts the settings into the controls and then remembers what they show, and Save
 * writes a setting when its control differs from that memory. The number boxes are read and
 * compared by their text, since the operator may type a value that is in no row. The status list
 * works by row number, which is itself the stored value.
 */
#include "ui/settings/preferencesoptionspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/clsglobals.h"
#include "ui/settings/settingsfields.h"

using namespace SettingsFields;

namespace {

// The last argument is a row, not a number. NoInsert keeps a typed value in the edit field without
// adding it to the drop-down list.
QComboBox *editableNumbers(QWidget *parent, const char *name, const QStringList &numbers, int current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(numbers);
    box->setCurrentIndex(current);
    box->setFixedWidth(58);
    return box;
}

} // namespace

PreferencesOptionsPage::PreferencesOptionsPage(QWidget *parent)
    : QWidget(parent)
{
    m_chkAutoBusy = CheckBox(this, "chkAutoBusy", "Mark Me As Busy When I'm Chatting To");
    m_cmboVisitors =
        editableNumbers(this, "cmboVisitors",
                        {"2", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}, 1);
    m_chkAutoAway = CheckBox(this, "chkAutoAway", "Mark Me As Away When I'm Inactive For");
    // Row 2 is "20", shown until Load puts in the stored value.
    m_cmboMinutes =
        editableNumbers(this, "cmboMinutes", {"5", "10", "20", "30", "40", "50", "60", "120", "240"}, 2);
    m_chkRequirePassword = CheckBox(this, "chkRequirePassword", "Always Ask For Password When Starting");
    m_cmboInitialStatus = new QComboBox(this);
    m_cmboInitialStatus->setObjectName(QStringLiteral("cmboInitialStatus"));
    m_cmboInitialStatus->setFixedWidth(199);
    // The order is part of the settings format: Save stores the row number, 0 for On Line up to 3
    // for Away. A new or moved row changes what stored numbers mean and needs the range check in
    // Load adjusted.
    m_cmboInitialStatus->addItems({QStringLiteral("On Line"), QStringLiteral("Busy"),
                                   QStringLiteral("Be Right Back"), QStringLiteral("Away")});
    m_chkDebugMode = CheckBox(this, "chkDebugMode", "Debug Mode");

    auto *v = new QVBoxLayout(this);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(m_chkAutoBusy);
    row1->addWidget(m_cmboVisitors);
    row1->addWidget(Caption(this, QStringLiteral("Visitors At Once")));
    row1->addStretch(1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(m_chkAutoAway);
    row2->addWidget(m_cmboMinutes);
    row2->addWidget(Caption(this, QStringLiteral("Minutes")));
    row2->addStretch(1);
    auto *row4 = new QHBoxLayout;
    row4->addWidget(Caption(this, QStringLiteral("Set My Initial Status To:")));
    row4->addWidget(m_cmboInitialStatus);
    row4->addStretch(1);
    v->addLayout(row1);
    v->addLayout(row2);
    v->addWidget(m_chkRequirePassword);
    v->addLayout(row4);
    v->addSpacing(30);
    v->addWidget(m_chkDebugMode);
    v->addStretch(1);
}

void PreferencesOptionsPage::Load(const clsGlobals &g)
{
    m_chkAutoAway->setChecked(g.AutoAway);
    m_chkAutoBusy->setChecked(g.AutoBusy);
    m_chkDebugMode->setChecked(g.DebugMode);
    // setEditText can show a number the list does not offer, such as 25 minutes; selecting by row
    // could not.
    m_cmboMinutes->setEditText(ExtensionMethods::ToString(g.AutoAwayMins));
    m_cmboVisitors->setEditText(ExtensionMethods::ToString(g.AutoBusyNumber));
    m_chkRequirePassword->setChecked(g.AlwaysAskForPassword);
    // A status no row stands for (a hand-edited file) shows the first row.
    m_cmboInitialStatus->setCurrentIndex(
        g.AutoInitialStatus >= 0 && g.AutoInitialStatus <= 3 ? g.AutoInitialStatus : 0);

    // Taken after the controls are set, fallback included: a stored status of 7 shows row 0 and is
    // remembered as 0, so a Save with the row untouched leaves the 7 in the settings.
    m_autoBusy = m_chkAutoBusy->isChecked();
    m_autoAway = m_chkAutoAway->isChecked();
    m_requirePassword = m_chkRequirePassword->isChecked();
    m_debug = m_chkDebugMode->isChecked();
    m_visitors = m_cmboVisitors->currentText();
    m_minutes = m_cmboMinutes->currentText();
    m_status = m_cmboInitialStatus->currentIndex();
}

void PreferencesOptionsPage::Save(clsGlobals &g)
{
    SaveChanged(m_chkAutoAway->isChecked(), m_autoAway, g.AutoAway);
    // An untouched box is not parsed at all, so a stored value below 1 also survives a Save.
    if (m_cmboMinutes->currentText() != m_minutes) {
        // 0 would mean away at once: a text that names no minute keeps the setting.
        const qint64 minutes = leadingInt(m_cmboMinutes->currentText());
        if (minutes >= 1)
            g.AutoAwayMins = ToInt(minutes);
    }
    SaveChanged(m_chkAutoBusy->isChecked(), m_autoBusy, g.AutoBusy);
    SaveChanged(m_chkDebugMode->isChecked(), m_debug, g.DebugMode);
    if (m_cmboVisitors->currentText() != m_visitors)
        g.AutoBusyNumber = ToInt(leadingInt(m_cmboVisitors->currentText()));
    if (m_cmboInitialStatus->currentIndex() != m_status)
        g.AutoInitialStatus = m_cmboInitialStatus->currentIndex();
    SaveChanged(m_chkRequirePassword->isChecked(), m_requirePassword, g.AlwaysAskForPassword);
}
