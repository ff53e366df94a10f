#pragma once
// The live visitors of every monitored site (clsVisitors, clsVisitor) and the detail of one visit
// with its page (clsVisitDetail). Plain data over QtCore: the dispatcher feeds the server's records
// in, the windows read; nothing here touches a widget.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/foldedkeyindex.h"
#include "model/visitortext.h"
#include <functional>
#include <memory>
#include <vector>

class clsSite;
class clsSiteAlert;
class clsChattingVisitor;

// The pages, form fields and place of one visit, as the last visit-detail record brought them,
// plus the lines that arrived live after it. Owned by a visitor or by a chat.
class clsVisitDetail
{
public:
    bool Received = false;
    // Set by the owner's handler before each Update; rows that need the site are left out without it.
    std::shared_ptr<clsSite> Site;
    // Live page lines (time TAB status TAB page CR) since the record.
    QString NewPages;
    QStringList Fields;
    QStringList Pages;
    QStringList FormFields;
    QString Country;
    QString City;
    QString Region;
    QString Organization;
    QString Lattitude;
    QString Longitude;
    // Null when the record's start date could not be read.
    QDateTime StartDate;
    // Live form-field lines (form TAB field TAB value CR) since the record.
    QString NewFormFields;
    // The visitor's latest page; the chat window joins it to the site's domain for co-browsing.
    QString LastPage;

    // The whole page, empty while no record has been applied. Building it sets LastPage (through
    // PagesTable), which the chat window relies on.
    QString HTML();
    QString PagesTable();
    QString FormFieldsTable() const;

    // One label/value row; empty when the value is blank.
    static QString Line(const QString &label, const QString &value);
    // One label/link row. Only http and https addresses become links: a referrer is the visitor's
    // own text and must not be able to run script in the operator's view.
    static QString Link(const QString &label, const QString &address, const QString &text);

    // Applies one "@VISITDETAIL"/"@VISITDETAILCHAT" record. The record is parsed aside and taken
    // over whole; missing parts and fields read as empty (and are noted for the debug window).
    // Empty data changes nothing.
    void Update(const QString &data);

private:
    QString field(int index) const;
};

// The properties of a visitor that the visitor records never fill; most visitors never have them,
// so they live apart, made on the first write.
struct clsVisitorMore
{
    QString Notes;
    QString RefererQuery;
    QString Keywords;
    QString UserAgent;
    QString FirstPage;
    float Cost = 0;
    float Revenue = 0;
    qint64 LastSubStatus = 0;
    QString LastMethod;
    qint64 LastTimeTaken = 0;
    qint64 LastBytes = 0;
    QString LastFormFrmName;
    QString LastFormVarName;
    QString LastFormVarData;
    bool Inactive = false;
    bool ChattedBefore = false;
    qint64 BytesSent = 0;
    qint64 BytesReceived = 0;
    qint64 AlertsBefore = 0;
    QString SearchEngine;
    qint64 HackCount = 0;
    QString UserNameOrig;
    QDateTime FirstVisit;
    QString FirstReferrer;
    qint64 FirstAlert = 0;
    QString CountryCode;
    QString Organization;
    QString PrevPages;
    QString PrevVisitPages;
};

// One live visitor. The list fills it from the visitor records; windows hold it by shared_ptr and
// may keep it after the list has dropped it. The texts are VisitorTexts (eight bytes each, shared
// where many visitors have the same) and the flags bits, so that a site of a hundred thousand
// visitors fits in memory.
class clsVisitor
{
public:
    VisitorText SiteKey;
    std::shared_ptr<clsSite> Site;
    VisitorText IPAddress;
    VisitorText DNS;
    VisitorText DNSGroup;
    VisitorText FriendlyName;
    VisitorText Email;
    VisitorText Company;
    VisitorText Telephone;
    VisitorText Referer;
    VisitorText Browser;
    VisitorText OpSys;
    VisitorText PrevPage;
    VisitorText LastPageDateTime;
    VisitorText ContentGroup;
    VisitorText SessionStarted;
    VisitorText GridKey;
    VisitorText ProspectHeadings;
    VisitorText UserName;
    VisitorText CountryName;
    VisitorText LastPage;
    VisitorText LastPageTitle;
    std::shared_ptr<clsSiteAlert> Alert;
    // Nil until the first visit-detail record for this visitor arrives.
    std::shared_ptr<clsVisitDetail> VisitDetail;
    // The moment of the latest record (local time).
    QDateTime LastDateTime;
    qint64 LastStatus = 0;
    qint64 Number = 0;
    qint64 AlertNumber = 0;
    qint64 Pages = 0;
    qint64 ProspectTypes = 0;
    qint64 VisitNumber = 0;
    qint64 NewPages = 0;
    // The flags take a bit each: read and set them as bools, but no pointer or reference to one.
    bool NotMoving : 1 = false;
    bool Changed : 1 = false;
    bool Spider : 1 = false;
    bool ProxyServer : 1 = false;
    bool Hacker : 1 = false;
    bool Prospect : 1 = false;
    bool ProspectNew : 1 = false;
    bool Customer : 1 = false;
    bool CustomerNew : 1 = false;
    bool OrganizationIsOwn : 1 = false;
    bool Invited : 1 = false;
    bool Chatting : 1 = false;
    bool WaitingForCallBack : 1 = false;
    bool Polling : 1 = false;
    bool LastPageSSL : 1 = false;
    bool NewPage : 1 = false;

    // The rarely filled properties: empty ones until the first write through MoreForWrite.
    const clsVisitorMore &More() const;
    clsVisitorMore &MoreForWrite();

    // The current page's address alone: the server's page field carries the page's title after
    // it ("/index.html<title>Home</title>"), which is not part of the address. The grid shows,
    // groups and opens pages by this; LastPage keeps the whole field.
    QString PageAddress() const { return PageAddressOf(LastPage); }
    static QString PageAddressOf(const VisitorText &page);
    // The heading of the visitor's group in the visitor grid for Globals' current grouping.
    QString GroupHeader() const;
    // Seconds from the start of the visit (SessionStarted, when it reads as a date) to the latest
    // record (LastDateTime); 0 when either is unknown.
    qint64 TimeOnSite() const;

private:
    // A copy of a visitor copies the block too.
    struct MoreBlock
    {
        std::unique_ptr<clsVisitorMore> block;
        MoreBlock() = default;
        MoreBlock(const MoreBlock &other)
            : block(other.block ? std::make_unique<clsVisitorMore>(*other.block) : nullptr)
        {}
        MoreBlock(MoreBlock &&) noexcept = default;
        MoreBlock &operator=(const MoreBlock &other)
        {
            block = other.block ? std::make_unique<clsVisitorMore>(*other.block) : nullptr;
            return *this;
        }
        MoreBlock &operator=(MoreBlock &&) noexcept = default;
    };
    MoreBlock m_more;
};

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

    const std::vector<std::shared_ptr<clsVisitor>> &List() const { return m_list; }
    qint64 ListCount() const { return qint64(m_list.size()); }

    // "@CV": replaces the list with the visitors of the data. The sites' visitor counts follow, so
    // that each stays the number of that site's visitors in the list.
    void UpDate(const QString &data);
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
    // address (case-folded), in order of arrival.
    QHash<QString, QList<Entry>> m_irregular;
    // Texts that many visitors share (site keys, browsers, pages, countries) are held once.
    VisitorTextPool m_shared;
};
