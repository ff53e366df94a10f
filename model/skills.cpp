/*
 * Rebuilds the flat skills list from each "@SKILLS" text and finds a skill's direct children by
 * scanning it for matching ParentIDs.
 */
#include "model/skills.h"

#include "core/numbers.h"
#include "model/records.h"

namespace {
// Must cover the highest index Update reads, f[6], so it is 6 + 1 = 7.
constexpr int kFields = 7;
} // namespace

void clsSkills::Update(const QString &data)
{
    m_list.clear();

    for (const QStringList &f : splitRecords(data, kFields, QStringLiteral("@SKILLS"))) {
        auto skill = std::make_shared<clsSkill>();
        skill->ID = leadingInt(f[0]);
        skill->ParentID = leadingInt(f[1]);
        skill->Name = f[2];
        skill->Description = f[3];
        skill->CreatedByUser = f[4];
        skill->Email = f[5];
        skill->Keywords = f[6];
        m_list.append(skill);
    }
}

qint64 clsSkills::ChildCount(const clsSkill &skill) const
{
    qint64 count = 0;
    for (const auto &s : m_list) {
        if (s->ParentID == skill.ID)
            ++count;
    }
    return count;
}
