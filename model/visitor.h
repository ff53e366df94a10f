#pragma once
#include <QDateTime>
#include <QString>
#include <memory>

#include "model/visitortext.h"

class clsSite;
class clsSiteAlert;
class clsVisitDetail;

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
