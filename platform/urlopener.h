#pragma once
// Every address the client hands to the desktop goes through one policy first. Visitors, sites and
// the server write these addresses (referrers, pages, links in pages), so a scheme we do not know is
// never passed on: a file:, smb: or javascript: address could open a local file, a share or run
// script with the operator's rights.
#include <QString>
#include <QUrl>
#include <optional>

namespace LinkPolicy {

// What a view allows beyond the web.
enum class Allow { Web, WebAndMail };

// The address to open for a link text, or nothing when the link is refused. http and https are
// opened as they stand; an address without "://" that names no scheme ("shop.example/a",
// "shop:8080/a") is a web address and gets "http://" in front; mailto only where allowed; every
// other scheme, and text that is not a usable address, is refused.
std::optional<QUrl> Resolve(const QString &text, Allow allow = Allow::Web);

} // namespace LinkPolicy

class UrlOpener
{
public:
    enum class Result {
        Opened,
        Empty,   // nothing to open: the caller does nothing
        Refused, // the policy refused the address
        Failed,  // the desktop could not open it
    };

    virtual ~UrlOpener() = default;

    // Applies the link policy, then hands the address to the desktop.
    Result Open(const QString &text, LinkPolicy::Allow allow = LinkPolicy::Allow::Web);

    // The desktop's opener, unless a test has put another in its place.
    static UrlOpener &System();
    // Tests record what would be opened; nullptr restores the desktop's opener.
    static void SetSystem(UrlOpener *opener);

protected:
    // Only ever given addresses the policy accepted.
    virtual bool OpenUrl(const QUrl &url) = 0;
};

// QDesktopServices: the user's default browser and mail program.
class DesktopUrlOpener : public UrlOpener
{
protected:
    bool OpenUrl(const QUrl &url) override;
};
