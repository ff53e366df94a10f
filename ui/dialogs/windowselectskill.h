#pragma once
// The list of the server's skills and skill groups, opened from the chat window's "Reassign
// Skills". A sheet on its parent; it is told no chat and sends nothing: "Transfer" has no action.
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class WindowSelectSkill : public QDialog
{
    Q_OBJECT
public:
    // Opens the one dialog window-modally on parent, its list built from modGlobals::SkillGroups
    // as they are now; an open dialog is only brought to the front.
    static WindowSelectSkill *ShowWithin(QWidget *parent);
    static WindowSelectSkill *Existing();

    // The first row whose ID is id; 0 (the "Skills" row) when none is.
    int FindParentRow(qint64 id) const;

    QTreeWidget *ListSkills() const { return m_listSkills; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnTransfer() const { return m_btnTransfer; }

    // The row's skill ID is kept under this role.
    static constexpr int IdRole = Qt::UserRole;

private:
    explicit WindowSelectSkill(QWidget *parent);
    void FillSkillsTree();

    QLabel *m_label1;
    QTreeWidget *m_listSkills;
    QPushButton *m_btnCancel;
    QPushButton *m_btnTransfer;
};
