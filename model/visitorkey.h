#pragma once
// Keys that name one visitor: site key ":" IP address, optionally followed by ":" user name and
// further ":"-separated fields ("12:203.0.113.7", "12:203.0.113.7:ann", "7:10.0.0.1:ann:4711").
// An IPv6 address holds ":" itself, so such a key is never split blindly at every ":": this is the
// one place that knows how to take the address out whole. Every reader of such keys goes through it.
#include <QString>
#include <QStringList>

struct VisitorKeyParts
{
    QString SiteKey;
    QString IPAddress;
    QString UserName;
    // The fields after the user name, in order (a connection number, a visit number, ...).
    QStringList More;
    // How many ":"-separated fields followed the address (user name included); lets a caller tell
    // "7:10.0.0.1:ann" from "7:10.0.0.1:ann:4711".
    int FieldsAfterAddress = 0;
};

// Splits a visitor key. The site key is the text before the first ":" (a key without ":" is a site
// key alone). The address is then taken whole:
// - when the caller knows that exactly fieldsAfterAddress fields follow the address (0 for
//   "site:ip", 1 for "site:ip:user"), and what stands between the site key and those fields is an
//   IPv6 address, that is the address;
// - otherwise the longest run of two or more fields that forms an IPv6 address is the address;
// - otherwise (IPv4, or anything else) the address is the one field after the site key, as before.
// With fieldsAfterAddress < 0 the shape is open ("site:ip[:user[:more]]"). A compressed IPv6 address
// followed by a user name made of up to four hexadecimal digits cannot be told apart from a longer
// address; pass fieldsAfterAddress where the shape is known. Missing fields read as empty text.
VisitorKeyParts splitVisitorKey(const QString &key, int fieldsAfterAddress = -1);
