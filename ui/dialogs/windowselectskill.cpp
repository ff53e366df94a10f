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

QTreeWidgetItem *row(QTreeWidget *list, const QString &text, bool folder)
{
    auto *item = new QTreeWidgetItem(list, QStringList{text});
    // A folder shows that it could open, but nothing is ever placed inside one.
    item->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator
                                         : QTreeWidgetItem::DontShowIndicator);
    return item;
}

} // namespace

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

    Label1 = new QLabel(QStringLiteral("Select Skill:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListSkills = new QTreeWidget(this);
    ListSkills->setObjectName(QStringLiteral("ListSkills"));
    ListSkills->setColumnCount(1);
    ListSkills->setHeaderHidden(true);
    ListSkills->setSelectionMode(QAbstractItemView::SingleSelection);
    ListSkills->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListSkills->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListSkills->setMinimumSize(324, 226);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnTransfer = new QPushButton(QStringLiteral("Transfer"), this);
    btnTransfer->setObjectName(QStringLiteral("btnTransfer"));
    btnTransfer->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnTransfer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ListSkills, 1);
    layout->addLayout(buttons);

    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // "Transfer" (and Return, which presses it) leaves the dialog as it is.

    FillSkillsTree();
}

void WindowSelectSkill::FillSkillsTree()
{
    row(ListSkills, QStringLiteral("Skills"), true);
    const clsSkills *skills = modGlobals::SkillGroups.get();
    if (!skills)
        return;
    for (const std::shared_ptr<clsSkill> &skill : skills->List()) {
        if (!skill)
            continue;
        QTreeWidgetItem *item = row(ListSkills, skill->Name, skills->ChildCount(*skill) != 0);
        item->setData(0, IdRole, skill->ID);
    }
}

int WindowSelectSkill::FindParentRow(qint64 id) const
{
    for (int r = 0; r < ListSkills->topLevelItemCount(); ++r) {
        // A row without an ID reads as 0.
        if (ListSkills->topLevelItem(r)->data(0, IdRole).toLongLong() == id)
            return r;
    }
    return 0;
}
