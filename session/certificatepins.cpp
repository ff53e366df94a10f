#include "session/certificatepins.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {
const QChar kEntrySep = QLatin1Char(';');
const QChar kPairSep = QLatin1Char('=');

QString serverKey(const QString &server)
{
    return server.trimmed().toLower();
}
} // namespace

namespace CertificatePins {

QString Fingerprint(const QSslCertificate &certificate)
{
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

QString PinFor(const QString &pins, const QString &server)
{
    const QString key = serverKey(server);
    for (const QString &entry : pins.split(kEntrySep, Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(kPairSep);
        if (eq > 0 && serverKey(entry.left(eq)) == key)
            return entry.mid(eq + 1).trimmed();
    }
    return {};
}

QString WithPin(const QString &pins, const QString &server, const QString &fingerprint)
{
    const QString key = serverKey(server);
    QStringList kept;
    for (const QString &entry : pins.split(kEntrySep, Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(kPairSep);
        if (eq > 0 && serverKey(entry.left(eq)) == key)
            continue;
        kept.append(entry);
    }
    kept.append(key + kPairSep + fingerprint);
    return kept.join(kEntrySep);
}

} // namespace CertificatePins
