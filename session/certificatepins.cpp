/*
 * Reads and rewrites the text in which trusted server certificates are stored. TrustFor looks
 * under the server's own key first and then under the bare host, both through pinUnder, which
 * passes over values that are no fingerprint. WithPin builds a new text and leaves the one it was
 * given unchanged, so the caller has to store the result.
 */
#include "session/certificatepins.h"

#include <QCryptographicHash>

namespace {
const QChar kEntrySep = QLatin1Char(';');
const QChar kPairSep = QLatin1Char('=');
// 32 pairs and the 31 colons between them.
constexpr qsizetype kFingerprintLength = 32 * 3 - 1;

// The host as older settings files name it.
QString hostKey(const QString &host)
{
    return host.trimmed().toLower();
}

QString entryKey(const QString &entry)
{
    const qsizetype eq = entry.indexOf(kPairSep);
    // An entry without "=" or with nothing before it gets an empty key, which no server key
    // equals.
    return eq > 0 ? hostKey(entry.left(eq)) : QString();
}

QStringView entryValue(const QString &entry)
{
    // Without a "=" the search gives -1, so the slice starts at 0 and takes the whole entry.
    return QStringView(entry).sliced(entry.indexOf(kPairSep) + 1).trimmed();
}

// The fingerprint of the first pin stored under key; empty when there is none. Entries under key
// that are no pin are named in notPins.
QString pinUnder(const QString &pins, const QString &key, QStringList &notPins)
{
    for (const QString &entry : pins.split(kEntrySep, Qt::SkipEmptyParts)) {
        if (entryKey(entry) != key)
            continue;
        const QStringView value = entryValue(entry);
        // The first real fingerprint wins; a broken entry before it does not hide it.
        if (CertificatePins::IsFingerprint(value))
            return value.toString();
        if (!notPins.contains(key))
            notPins.append(key);
    }
    return {};
}
} // namespace

namespace CertificatePins {

QString Fingerprint(const QSslCertificate &certificate)
{
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

bool IsFingerprint(QStringView text)
{
    text = text.trimmed();
    if (text.size() != kFingerprintLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        // Each group of three is two hex digits and a colon: in "AB:CD" positions 0, 1, 3 and 4
        // must be hex and position 2 the colon.
        if (i % 3 == 2 ? c != u':' : !hex)
            return false;
    }
    return true;
}

QString InLines(const QString &fingerprint)
{
    if (!IsFingerprint(fingerprint))
        return fingerprint;
    const QString text = fingerprint.trimmed();
    // 16 pairs with their 16 colons are 48 characters; the other 47 of the 95 make the second
    // line.
    constexpr qsizetype kFirstLine = 16 * 3;
    return text.left(kFirstLine) + QLatin1Char('\n') + text.mid(kFirstLine);
}

QString ServerKey(const QString &host, int port)
{
    QString key = hostKey(host);
    // An IPv6 address holds colons of its own: bracketed, its port cannot be read as part of it.
    if (key.contains(QLatin1Char(':')) && !key.startsWith(QLatin1Char('[')))
        key = QLatin1Char('[') + key + QLatin1Char(']');
    // Host "::1" and port 443 give "[::1]:443"; a host already in brackets is not bracketed twice.
    return key + QLatin1Char(':') + QString::number(port);
}

Trust TrustFor(const QString &pins, const QString &host, int port)
{
    Trust trust;
    trust.fingerprint = pinUnder(pins, ServerKey(host, port), trust.notPins);
    if (trust.fingerprint.isEmpty()) {
        trust.fingerprint = pinUnder(pins, hostKey(host), trust.notPins);
        trust.ofHost = !trust.fingerprint.isEmpty();
    }
    return trust;
}

QString PinFor(const QString &pins, const QString &host, int port)
{
    return TrustFor(pins, host, port).fingerprint;
}

QString WithPin(const QString &pins, const QString &host, int port, const QString &fingerprint)
{
    const QString key = ServerKey(host, port);
    QStringList kept;
    for (const QString &entry : pins.split(kEntrySep, Qt::SkipEmptyParts)) {
        // Dropped is an entry that has this key and also holds a fingerprint; all others are
        // copied as they were written.
        if (entryKey(entry) != key || !IsFingerprint(entryValue(entry)))
            kept.append(entry);
    }
    kept.append(key + kPairSep + fingerprint);
    return kept.join(kEntrySep);
}

} // namespace CertificatePins
