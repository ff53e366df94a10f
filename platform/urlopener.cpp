/*
 * Turns link text into a URL fit to open and passes it to the desktop. Resolve decides from the
 * text alone, and Open calls the virtual OpenUrl only with what Resolve returned. System hands out
 * one shared opener unless SetSystem has put another in its place.
 */
#include "platform/urlopener.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace LinkPolicy {

namespace {

bool isWeb(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

std::optional<QUrl> Resolve(const QString &text, Allow allow)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return std::nullopt;

    // A leading "word:" is a scheme unless a port number follows it ("shop:8080/a" is a host).
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(.*)$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression portThenPath(QStringLiteral("^[0-9]+([/?#].*)?$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QString candidate = address;
    const auto match = schemePrefix.match(address);
    if (match.hasMatch() && !portThenPath.match(match.captured(2)).hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        if (scheme == QLatin1String("mailto")) {
            if (allow != Allow::WebAndMail)
                return std::nullopt;
            const QUrl mail(address, QUrl::TolerantMode);
            // The recipient is the path, so "mailto:?subject=x" is refused.
            if (!mail.isValid() || mail.path().isEmpty())
                return std::nullopt;
            return mail;
        }
        if (!isWeb(scheme) || !match.captured(2).startsWith(QLatin1String("//")))
            return std::nullopt;
    } else {
        candidate = QStringLiteral("http://") + address;
    }

    const QUrl url(candidate, QUrl::TolerantMode);
    if (!url.isValid() || !isWeb(url.scheme()) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace LinkPolicy

namespace {

UrlOpener *replacement = nullptr;

} // namespace

UrlOpener::Result UrlOpener::Open(const QString &text, LinkPolicy::Allow allow)
{
    // Resolve returns nothing for blank text as well; testing it first keeps Empty apart from
    // Refused.
    if (text.trimmed().isEmpty())
        return Result::Empty;
    const auto url = LinkPolicy::Resolve(text, allow);
    if (!url)
        return Result::Refused;
    return OpenUrl(*url) ? Result::Opened : Result::Failed;
}

UrlOpener &UrlOpener::System()
{
    static DesktopUrlOpener desktop;
    return replacement ? *replacement : desktop;
}

void UrlOpener::SetSystem(UrlOpener *opener)
{
    // Not owned: the opener must outlive its use here or be taken out with nullptr.
    replacement = opener;
}

bool DesktopUrlOpener::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
