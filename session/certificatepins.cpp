#include "session/certificatepins.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {
const QChar kEntrySep = QLatin1Char(';');
const QChar kPairSep = QLatin1Char('=');

// The host as older settings files name it.
QString hostKey(const QString &host)
{
    return host.trimmed().toLower();
}

QString entryKey(const QString &entry)
{
    const qsizetype eq = entry.indexOf(kPairSep);
    return eq > 0 ? hostKey(entry.left(eq)) : QString();
}

// The fingerprint of the entry stored under key; empty when there is none.
QString pinUnder(const QString &pins, const QString &key)
{
    for (const QString &entry : pins.split(kEntrySep, Qt::SkipEmptyParts)) {
        if (entryKey(entry) == key)
            return entry.mid(entry.indexOf(kPairSep) + 1).trimmed();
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

QString ServerKey(const QString &host, int port)
{
    QString key = hostKey(host);
    // An IPv6 address holds colons of its own: bracketed, its port cannot be read as part of it.
    if (key.contains(QLatin1Char(':')) && !key.startsWith(QLatin1Char('[')))
        key = QLatin1Char('[') + key + QLatin1Char(']');
    return key + QLatin1Char(':') + QString::number(port);
}

QString PinFor(const QString &pins, const QString &host, int port)
{
    const QString own = pinUnder(pins, ServerKey(host, port));
    return own.isEmpty() ? pinUnder(pins, hostKey(host)) : own;
}

QString WithPin(const QString &pins, const QString &host, int port, const QString &fingerprint)
{
    const QString key = ServerKey(host, port);
    QStringList kept;
    for (const QString &entry : pins.split(kEntrySep, Qt::SkipEmptyParts)) {
        if (entryKey(entry) != key)
            kept.append(entry);
    }
    kept.append(key + kPairSep + fingerprint);
    return kept.join(kEntrySep);
}

} // namespace CertificatePins
