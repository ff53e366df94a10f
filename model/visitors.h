#pragma once
// The live visitors of every monitored site (clsVisitors, clsVisitor) and the detail of one visit
// with its page (clsVisitDetail). Plain data over QtCore: the dispatcher feeds the server's records
// in, the windows read; nothing here touches a widget.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_set>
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

// One live visitor. The list fills it from the visitor records; windows hold it by shared_ptr and
// may keep it after the list has dropped it.
class clsVisitor
{
public:
    QString SiteKey;
    std::shared_ptr<clsSite> Site;
    QString IPAddress;
    QString DNS;
    QString DNSGroup;
    QString FriendlyName;
    QString Email;
    QString Company;
    QString Telephone;
    QString Notes;
    QString Referer;
    QString RefererQuery;
    QString Keywords;
    QString Browser;
    QString OpSys;
    QString UserAgent;
    QString FirstPage;
    float Cost = 0;
    float Revenue = 0;
    QString PrevPage;
    qint64 LastStatus = 0;
    qint64 LastSubStatus = 0;
    QString LastMethod;
    QDateTime LastDateTime;
    QString LastPageDateTime;
    qint64 LastTimeTaken = 0;
    qint64 LastBytes = 0;
    QString LastFormFrmName;
    QString LastFormVarName;
    QString LastFormVarData;
    QString ContentGroup;
    QString SessionStarted;
    bool NotMoving = false;
    bool Inactive = false;
    qint64 Number = 0;
    qint64 BytesSent = 0;
    qint64 BytesReceived = 0;
    qint64 AlertNumber = 0;
    qint64 AlertsBefore = 0;
    qint64 Pages = 0;
    QString GridKey;
    bool Changed = false;
    bool Spider = false;
    bool ProxyServer = false;
    QString SearchEngine;
    bool Hacker = false;
    qint64 HackCount = 0;
    bool Prospect = false;
    bool ProspectNew = false;
    bool Customer = false;
    bool CustomerNew = false;
    qint64 ProspectTypes = 0;
    qint64 ProspectTypesPrev = 0;
    QString ProspectHeadings;
    QString UserName;
    QString UserNameOrig;
    qint64 VisitNumber = 0;
    QDateTime FirstVisit;
    QString FirstReferrer;
    qint64 FirstAlert = 0;
    QString CountryCode;
    QString CountryName;
    QString Organization;
    bool OrganizationIsOwn = false;
    bool Invited = false;
    bool Chatting = false;
    bool ChattedBefore = false;
    QString PrevPages;
    QString PrevVisitPages;
    bool WaitingForCallBack = false;
    bool Polling = false;
    QString LastPage;
    bool LastPageSSL = false;
    std::shared_ptr<clsSiteAlert> Alert;
    // Nil until the first visit-detail record for this visitor arrives.
    std::shared_ptr<clsVisitDetail> VisitDetail;
    QString LastPageTitle;
    bool NewPage = false;
    qint64 NewPages = 0;

    // The current page's address alone: the server's page field carries the page's title after
    // it ("/index.html<title>Home</title>"), which is not part of the address. The grid shows,
    // groups and opens pages by this; LastPage keeps the whole field.
    QString PageAddress() const;
    // The heading of the visitor's group in the visitor grid for Globals' current grouping.
    QString GroupHeader() const;
    // Seconds from the start of the visit (SessionStarted, when it reads as a date) to the latest
    // record (LastDateTime); 0 when either is unknown.
    qint64 TimeOnSite() const;
};

// The window that shows chats hears through this when a chat's visit detail grew by a page.
class ChatVisitDetailListener
{
public:
    virtual ~ChatVisitDetailListener() = default;
    virtual void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
};

// Every live visitor of every site, in order of arrival; the first match wins, as the grid and the
// handlers expect. Like the other lists, List() is 0-based in C++: the visitor at position i
// (1 to ListCount, as IndexFromKey answers) is List()[i - 1]. Hash indexes keep the key lookups
// constant-time, so that a list of tens of thousands of visitors stays cheap.
class clsVisitors
{
public:
    void Constructor();

    const std::vector<std::shared_ptr<clsVisitor>> &List() const { return m_list; }
    qint64 ListCount() const { return qint64(m_list.size()); }

    // "@CV": replaces the list with the visitors of the data. The sites' visitor counts follow, so
    // that each stays the number of that site's visitors in the list.
    void UpDate(const QString &data);
    // "@EV": adds or updates one visitor; nil when the record is unusable or its site is unknown
    // (then nothing changes).
    std::shared_ptr<clsVisitor> UpdateVisitor(const QString &record);
    qint64 IndexFromKey(const QString &key) const;
    // "@ER".
    void RemoveVisitor(const QString &key);
    std::shared_ptr<clsVisitor> VisitorFromKey(const QString &key) const;
    std::shared_ptr<clsVisitor> VisitorForVisitDetail(const QString &siteKey, const QString &ipAddress,
                                                      const QString &userName) const;
    static QString ExtractTitleTag(const QString &text);

    // Who hears of a chat's grown visit detail while the chat window is open. Process-wide, since the
    // list itself is replaced at every disconnection; the listener must outlive its registration.
    static void SetChatVisitDetailListener(ChatVisitDetailListener *listener);
    static ChatVisitDetailListener *ChatListener();

private:
    struct Entry
    {
        quint64 seq = 0;
        std::shared_ptr<clsVisitor> visitor;
    };

    // Texts that many visitors share (site keys, browsers, pages, countries) are held once: a list
    // of tens of thousands then costs far fewer allocations to build and to drop.
    struct SharedTexts
    {
        struct Hash
        {
            using is_transparent = void;
            size_t operator()(QStringView text) const { return qHash(text); }
        };
        struct Equal
        {
            using is_transparent = void;
            bool operator()(QStringView a, QStringView b) const { return a == b; }
        };
        std::unordered_set<QString, Hash, Equal> texts;
        size_t prunedAt = 0;

        QString get(QStringView text);
        // Forgets the texts that no visitor holds any more.
        void prune();
    };

    std::shared_ptr<clsVisitor> apply(QStringView record, const QDateTime &now);
    void trackPage(clsVisitor &visitor);
    void append(const std::shared_ptr<clsVisitor> &visitor, const QString &foldedKey);
    qint64 positionOf(quint64 seq) const;
    static QString placeKey(const QString &siteKey, const QString &ipAddress);
    static bool isRegular(const clsVisitor &visitor, const QString &foldedKey);

    // m_seqs runs parallel to m_list and only grows along it, so a position is a binary search.
    std::vector<std::shared_ptr<clsVisitor>> m_list;
    std::vector<quint64> m_seqs;
    quint64 m_nextSeq = 1;
    // Case-folded GridKey to the visitor.
    QHash<QString, Entry> m_byKey;
    // A key is nearly always exactly site key ":" IP address, so m_byKey finds the visitor of a
    // site and address too. The few whose key carries more are also filed here, by site key and
    // address, in order of arrival.
    QHash<QString, QList<Entry>> m_irregular;
    SharedTexts m_shared;
};
