/*
 * Lists the skill groups in a dialog of which one exists at a time. ShowWithin creates it or
 * brings the open one forward, and the constructor fills the list once through FillSkillsTree. The
 * result is flat: a "Skills" heading in row 0, then the skills as further top-level rows. A
 * skill's ID travels with its row under IdRole, which is how FindParentRow gets from an ID back to
 * a row.
 */
#include "ui/dialogs/windowselectskill.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/modglobals.h"
#include "model/skills.h"
#include "ui/common/widgethelpers.h"

namespace {

QPointer<WindowSelectSkill> theDialog;

// Creating the item with the list as its parent appends it and gives the list ownership, so the
// order of calls is the order of rows.
QTreeWidgetItem *row(QTreeWidget *list, const QString &text, bool folder)
{
    auto *item = new QTreeWidgetItem(list, QStringList{text});
    // A folder shows that it could open, but nothing is ever placed inside one.
    item->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator
                                         : QTreeWidgetItem::DontShowIndicator);
    return item;
}

} // namespace

// An open dialog keeps its first parent and the skills it was filled with; a later call just
// brings it to the front.
WindowSelectSkill *WindowSelectSkill::ShowWithin(QWidget *parent)
{
    if (!theDialog) {
        theDialog = new WindowSelectSkill(parent);
        theDialog->open();
    }
    theDialog->raise();
    theDialog->activateWindow();
    return theDialog;
}

WindowSelectSkill *WindowSelectSkill::Existing()
{
    return theDialog;
}

WindowSelectSkill::WindowSelectSkill(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WindowSelectSkill"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Select Skill"));
    modGlobals::KeepOnScreen(this);
    resize(364, 304);

    m_label1 = new QLabel(QStringLiteral("Select Skill:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_listSkills = new QTreeWidget(this);
    m_listSkills->setObjectName(QStringLiteral("ListSkills"));
    m_listSkills->setColumnCount(1);
    m_listSkills->setHeaderHidden(true);
    m_listSkills->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listSkills->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listSkills->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listSkills->setMinimumSize(324, 226);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    m_btnTransfer = new QPushButton(QStringLiteral("Transfer"), this);
    m_btnTransfer->setObjectName(QStringLiteral("btnTransfer"));
    m_btnTransfer->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnTransfer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_listSkills, 1);
    layout->addLayout(buttons);

    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // "Transfer" (and Return, which presses it) leaves the dialog as it is.

    FillSkillsTree();
}

void WindowSelectSkill::FillSkillsTree()
{
    // The heading gets no ID and must be added first, because FindParentRow falls back to row 0.
    // Without skill groups it is the sole row.
    row(m_listSkills, QStringLiteral("Skills"), true);
    const clsSkills *skills = modGlobals::SkillGroups.get();
    if (!skills)
        return;
    for (const std::shared_ptr<clsSkill> &skill : skills->List()) {
        if (!skill)
            continue;
        // A skill with children is drawn as a folder. Skills with the IDs 5 and 9 land in rows 1
        // and 2; skipped null entries take no row.
        QTreeWidgetItem *item = row(m_listSkills, skill->Name, skills->ChildCount(*skill) != 0);
        item->setData(0, IdRole, skill->ID);
    }
}

// With IDs 5 and 9 in rows 1 and 2, asking for 9 gives 2. An unknown ID gives 0, the heading's
// row, and so does the ID 0, so the result is a usable row but does not tell whether the ID was
// found.
int WindowSelectSkill::FindParentRow(qint64 id) const
{
    for (int r = 0; r < m_listSkills->topLevelItemCount(); ++r) {
        // A row without an ID reads as 0.
        if (m_listSkills->topLevelItem(r)->data(0, IdRole).toLongLong() == id)
            return r;
    }
    return 0;
}
