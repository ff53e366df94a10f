#pragma once
// The live visitors of every monitored site (clsVisitors). A visitor is a clsVisitor
// (model/visitor.h), the detail of one visit with its page a clsVisitDetail (model/visitdetail.h).
// Plain data over QtCore: the dispatcher feeds the server's records in, the windows read; nothing
// here touches a widget.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/standardmaps.h"
#include "model/foldedkeyindex.h"
#include "model/releaseinslices.h"
#include "model/visitdetail.h"
#include "model/visitor.h"
#include "model/visitortext.h"
#include "model/visitortextpool.h"
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class clsSite;
class clsSites;
class clsSiteAlert;
class clsChattingVisitor;

// Every live visitor of every site, in order of arrival; the first match wins, as the grid and the
// handlers expect. Like the other lists, List() is 0-based in C++: the visitor at position i
// (1 to ListCount, as IndexFromKey answers) is List()[i - 1]. Hash indexes keep the key lookups
// constant-time, so that a list of tens of thousands of visitors stays cheap.
class clsVisitors
{
public:
    clsVisitors() = default;
    // The key index reads its keys back from this list.
    clsVisitors(const clsVisitors &) = delete;
    clsVisitors &operator=(const clsVisitors &) = delete;

    void Constructor();
    // Visitors that a full list replaced and that have not gone yet: they go a slice at a time
    // after the list has been handled (model/releaseinslices.h).
    size_t LeavingCount() const { return m_leaving.Pending(); }

    const std::vector<std::shared_ptr<clsVisitor>> &List() const { return m_list; }
    qint64 ListCount() const { return qint64(m_list.size()); }

    // "@CV": replaces the list with the visitors of the data. The sites' visitor counts follow, so
    // that each stays the number of that site's visitors in the list.
    void UpDate(const QString &data);
    // "@CV" taken while it arrives: a list built apart (BuildApart) takes the records a part at a
    // time (AddListPart, each part whole records, the separator after each but perhaps the last)
    // and then takes over from the list in place (TakeOver), which stays as it was until then.
    // The parts may be added on another thread than the one the list is used on, one at a time;
    // sites is read there, and nothing may change it meanwhile.
    static std::shared_ptr<clsVisitors> BuildApart(std::shared_ptr<const clsSites> sites);
    void AddListPart(QStringView records);
    // On the thread the lists are used on: the sites count this list's visitors in place of those
    // of the replaced one, whose visitors go a slice at a time, and what building put aside (the
    // visitors' site alerts, the notes for the debug window) is done here.
    void TakeOver(clsVisitors &replaced);
    // "@EV": adds or updates one visitor; nil when the record is unusable or its site is unknown
    // (then nothing changes). When the visitor moved to another page and the chat window is open,
    // chatDetailGrew (if given) is set to the visitor's chat whose received visit detail took the
    // page: the chat window shows it.
    std::shared_ptr<clsVisitor> UpdateVisitor(const QString &record,
                                              std::shared_ptr<clsChattingVisitor> *chatDetailGrew = nullptr);
    qint64 IndexFromKey(const QString &key) const;
    // "@ER".
    void RemoveVisitor(const QString &key);
    std::shared_ptr<clsVisitor> VisitorFromKey(const QString &key) const;
    std::shared_ptr<clsVisitor> VisitorForVisitDetail(const QString &siteKey, const QString &ipAddress,
                                                      const QString &userName) const;
    static QString ExtractTitleTag(const QString &text);

private:
    // Positions shift as visitors leave, so the list files each visitor under a number given in
    // order of arrival (its seq, never 0); m_seqs maps a seq back to its position.
    struct Entry
    {
        quint32 seq = 0;
        std::shared_ptr<clsVisitor> visitor;
    };
    // A slot of the key index is a seq and half a hash, eight bytes: the key is read back from the
    // visitor at the seq's position.
    struct IndexEntry
    {
        quint32 seq = 0;
        explicit operator bool() const { return seq != 0; }
    };
    struct KeyOfEntry
    {
        const clsVisitors *list = nullptr;
        const VisitorText &operator()(const IndexEntry &e) const { return list->at(e.seq).GridKey; }
    };

    std::shared_ptr<clsVisitor> apply(QStringView record, const QDateTime &now,
                                      std::shared_ptr<clsChattingVisitor> *chatDetailGrew = nullptr);
    std::shared_ptr<clsVisitor> makeVisitor() const;
    void note(const QString &text);
    void trackPage(clsVisitor &visitor, std::shared_ptr<clsChattingVisitor> *chatDetailGrew);
    // key is the visitor's GridKey; regular when it is known to be site key ":" address.
    void append(const std::shared_ptr<clsVisitor> &visitor, QStringView key, bool regular);
    qint64 positionOf(quint32 seq) const;
    // The visitor filed under a seq that is in the list.
    const clsVisitor &at(quint32 seq) const { return *m_list[size_t(positionOf(seq) - 1)]; }
    // Numbers the visitors afresh from 1, for when the seqs run out.
    void renumber();
    static QString placeKey(const QString &siteKey, const QString &ipAddress);
    static bool isRegular(const clsVisitor &visitor);

    // m_seqs runs parallel to m_list and only grows along it, so a position is a binary search.
    std::vector<std::shared_ptr<clsVisitor>> m_list;
    std::vector<quint32> m_seqs;
    quint32 m_nextSeq = 1;
    // GridKey, letter case ignored, to the visitor.
    FoldedKeyIndex<IndexEntry, KeyOfEntry, quint32> m_byKey{KeyOfEntry{this}};
    // A key is nearly always exactly site key ":" IP address, so m_byKey finds the visitor of a
    // site and address too. The few whose key carries more are also filed here, by site key and
    // address (case-folded), in order of arrival. A standard map, as m_counted: it grows with the
    // list (also on the list builder's thread), and a growth that cannot get memory must throw so
    // that the session ends, not the program.
    std::unordered_map<QString, QList<Entry>, TextHash> m_irregular;
    // A full list is being built: its new visitors come from VisitorArena (model/visitorarena.h).
    bool m_buildingList = false;
    // A list built apart touches nothing outside itself: it reads its own sites, leaves their
    // counts and the chats alone, and keeps its notes and the visitors' alerts for TakeOver.
    struct Apart
    {
        std::shared_ptr<const clsSites> sites;
        QDateTime now;
        QStringList notes;
        std::vector<std::shared_ptr<clsVisitor>> alerted;
    };
    std::unique_ptr<Apart> m_apart;
    // Texts that many visitors share (site keys, browsers, pages, countries) are held once.
    VisitorTextPool m_shared;
    // How many of the list's visitors each site counts in its CurrentVisitors.
    struct Counted
    {
        std::shared_ptr<clsSite> site;
        qint64 visitors = 0;
    };
    std::unordered_map<const clsSite *, Counted> m_counted;
    // The texts that only the replaced visitors held go with the last of them.
    ReleaseInSlices<std::shared_ptr<clsVisitor>> m_leaving{[this] { m_shared.prune(); }};
};
