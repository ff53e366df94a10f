#pragma once
// The server's skills tree, kept flat: every skill or skill group is one entry, and the tree is
// given by each entry's ParentID. Lives for the whole run; each "@SKILLS" replaces it whole.
#include <QList>
#include <QString>
#include <memory>

#include "model/records.h"
#include "model/skill.h"

class clsSkills
{
public:
    // Replaces the list with the records of one "@SKILLS" command.
    void Update(const QString &data);

    // How many skills of the list name this skill as their parent (a skill that names itself counts).
    qint64 ChildCount(const clsSkill &skill) const;

    // The skills in the order the server sent them. Position k here is the list's element k + 1.
    const QList<std::shared_ptr<clsSkill>> &List() const { return m_list; }
    qint64 ListCount() const { return m_list.size(); }
    // Element `index` of the list, counted from 1; nullptr outside 1..ListCount().
    std::shared_ptr<clsSkill> Item(qint64 index) const { return itemAt(m_list, index); }

private:
    QList<std::shared_ptr<clsSkill>> m_list;
};
