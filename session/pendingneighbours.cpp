/*
 * Keys each debug note by name in the object's own set, so a second object notes afresh.
 */
#include "session/pendingneighbours.h"

#include "core/debugnotes.h"

void PendingNeighbour::NotBuilt(const char *method) const
{
    const QString name = m_name + QStringLiteral("::") + QLatin1String(method);
    if (m_noted.contains(name))
        return;
    m_noted.insert(name);
    DebugNotes::Record(QStringLiteral("not built yet: ") + name);
}
