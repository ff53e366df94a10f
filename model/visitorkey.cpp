/*
 * Cuts a visitor key at its first colon, then tries runs of the remaining pieces as an IPv6
 * address to find where the address ends; what follows becomes the user name and further fields.
 */
#include "model/visitorkey.h"

#include <QHostAddress>

namespace {

bool isIPv6(const QStringList &pieces, int count)
{
    // The count goes negative when the caller expects more fields than the key has; a single piece
    // holds no colon, so it cannot be IPv6.
    if (count < 2 || count > pieces.size())
        return false;
    const QString text = pieces.mid(0, count).join(QLatin1Char(':'));
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

} // namespace

VisitorKeyParts splitVisitorKey(const QString &key, int fieldsAfterAddress)
{
    VisitorKeyParts parts;
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        parts.SiteKey = key;
        return parts;
    }
    parts.SiteKey = key.left(colon);
    // The common key, site key ":" an IPv4 address, needs no further look.
    if (key.indexOf(QLatin1Char(':'), colon + 1) < 0) {
        parts.IPAddress = key.mid(colon + 1);
        return parts;
    }
    const QStringList pieces = key.mid(colon + 1).split(QLatin1Char(':'));
    const int count = int(pieces.size());

    int addressPieces = 0;
    if (fieldsAfterAddress >= 0 && isIPv6(pieces, count - fieldsAfterAddress))
        addressPieces = count - fieldsAfterAddress;
    // Longest run first: "::1:2" passes with all four pieces before its prefix "::1" could match
    // with three.
    for (int n = count; addressPieces == 0 && n >= 2; --n) {
        if (isIPv6(pieces, n))
            addressPieces = n;
    }
    // The split yields at least one piece, even from empty text, so taking one is valid.
    if (addressPieces == 0)
        addressPieces = 1;

    parts.IPAddress = pieces.mid(0, addressPieces).join(QLatin1Char(':'));
    const QStringList after = pieces.mid(addressPieces);
    parts.FieldsAfterAddress = int(after.size());
    if (!after.isEmpty()) {
        parts.UserName = after.first();
        parts.More = after.mid(1);
    }
    return parts;
}
