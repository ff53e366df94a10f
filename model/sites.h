#pragma once
// The monitored sites as the server describes them, in arrival order.
//
// Lists are 0-based in C++: the site at the server's position i (1 to ListCount) is List[i - 1].
// Lookups walk in arrival order and the first match wins; a hash on the site number keeps
// SiteFromKey O(1) without changing which site wins.
#include "model/site.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class clsSites
{
public:
    const std::vector<std::shared_ptr<clsSite>> &List() const { return m_list; }
    qint64 ListCount() const { return qint64(m_list.size()); }

    // 1-based position of the site whose key names the same number; 0 when none does.
    qint64 SiteNoFromKey(const QString &key) const;
    // Applies one site record ("@SD"), adding the site when it is new. Returns the site, or
    // nullptr when the record is too short to name one (nothing changes then).
    std::shared_ptr<clsSite> Update(const QString &record);
    std::shared_ptr<clsSite> SiteFromKey(const QString &key) const;
    // Applies day-summary records ("@DS"); returns the site of the last non-empty record, or
    // nullptr when that record names no known site or there is none.
    std::shared_ptr<clsSite> UpdateDaySummary(const QString &data);
    // Every site's key joined by ",".
    QString SiteKeysList() const;

    // Applies a settings text ("@SS") to the site with that key; nullptr (and no change) when no
    // site has it.
    std::shared_ptr<clsSite> UpdateSiteProperties(const QString &key, const QString &settings);

private:
    std::vector<std::shared_ptr<clsSite>> m_list;
    // Site number (the number the key begins with) -> index in List of the first such site.
    QHash<double, qsizetype> m_byNumber;
};
