#pragma once
#include <QDateTime>
#include <QString>
#include <memory>

#include "model/visitorblock.h"
#include "model/visitortext.h"

class clsSite;
class clsSiteAlert;
class clsVisitDetail;

// The properties of a visitor that the visitor records never fill.
struct clsVisitorUnfilled
{
    VisitorText Notes;
    VisitorText RefererQuery;
    VisitorText Keywords;
    VisitorText UserAgent;
    VisitorText FirstPage;
    VisitorText LastMethod;
    VisitorText LastFormFrmName;
    VisitorText LastFormVarName;
    VisitorText LastFormVarData;
    VisitorText SearchEngine;
    VisitorText UserNameOrig;
    VisitorText FirstReferrer;
    VisitorText CountryCode;
    VisitorText Organization;
    VisitorText PrevPages;
    VisitorText PrevVisitPages;
    QDateTime FirstVisit;
    qint64 LastSubStatus = 0;
    qint64 LastTimeTaken = 0;
    qint64 LastBytes = 0;
    qint64 BytesSent = 0;
    qint64 BytesReceived = 0;
    qint64 AlertsBefore = 0;
    qint64 HackCount = 0;
    qint64 FirstAlert = 0;
    float Cost = 0;
    float Revenue = 0;
    bool Inactive = false;
    bool ChattedBefore = false;
};

// The properties of a visitor that most visitors never have: the contact texts that only visitors
// who gave them carry, an entry alert and a visit detail once one is asked for. The ones the records
// never fill are in a block of their own, so that a named visitor's block stays small.
struct clsVisitorMore
{
    VisitorText FriendlyName;
    VisitorText Email;
    VisitorText Company;
    VisitorText Telephone;
    VisitorText UserName;
    VisitorText ProspectHeadings;
    std::shared_ptr<clsSiteAlert> Alert;
    std::shared_ptr<clsVisitDetail> VisitDetail;

    const clsVisitorUnfilled &Unfilled() const { return m_unfilled.read(); }
    clsVisitorUnfilled &UnfilledForWrite() { return m_unfilled.write(); }

private:
    VisitorBlock<clsVisitorUnfilled> m_unfilled;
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
    VisitorText Referer;
    VisitorText Browser;
    VisitorText OpSys;
    VisitorText PrevPage;
    VisitorText LastPageDateTime;
    VisitorText ContentGroup;
    VisitorText SessionStarted;
    VisitorText GridKey;
    VisitorText CountryName;
    VisitorText LastPage;
    VisitorText LastPageTitle;
    // The moment of the latest record, read as universal time (TimeOnSite measures between moments).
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

    // The rarely filled properties the client reads. A setter leaves the visitor as it is when the
    // value is the one held, and makes no block for an empty value.
    const VisitorText &FriendlyName() const { return More().FriendlyName; }
    const VisitorText &Email() const { return More().Email; }
    const VisitorText &Company() const { return More().Company; }
    const VisitorText &Telephone() const { return More().Telephone; }
    const VisitorText &UserName() const { return More().UserName; }
    const VisitorText &ProspectHeadings() const { return More().ProspectHeadings; }
    // The site's alert of AlertNumber as the visitor arrived; nil without one.
    const std::shared_ptr<clsSiteAlert> &Alert() const { return More().Alert; }
    // Nil until the first visit-detail record for this visitor arrives.
    const std::shared_ptr<clsVisitDetail> &VisitDetail() const { return More().VisitDetail; }
    void SetFriendlyName(QStringView text) { setMoreText(&clsVisitorMore::FriendlyName, text); }
    void SetEmail(QStringView text) { setMoreText(&clsVisitorMore::Email, text); }
    void SetCompany(QStringView text) { setMoreText(&clsVisitorMore::Company, text); }
    void SetTelephone(QStringView text) { setMoreText(&clsVisitorMore::Telephone, text); }
    void SetUserName(QStringView text) { setMoreText(&clsVisitorMore::UserName, text); }
    void SetProspectHeadings(const VisitorText &text);
    void SetAlert(std::shared_ptr<clsSiteAlert> alert);
    void SetVisitDetail(std::shared_ptr<clsVisitDetail> detail);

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
    void setMoreText(VisitorText clsVisitorMore::*property, QStringView text);

    VisitorBlock<clsVisitorMore> m_more;
};
