#pragma once
// Certificates the operator chose to trust for one server after its certificate failed
// verification. The pins live in clsGlobals::TrustedCertificates as "server=fingerprint" entries
// joined by ";"; the server name is compared without letter case.
#include <QSslCertificate>
#include <QString>

namespace CertificatePins {

// SHA-256 of the certificate's DER form, upper-case hex pairs joined by ":".
QString Fingerprint(const QSslCertificate &certificate);

// The fingerprint pinned for the server; empty when none.
QString PinFor(const QString &pins, const QString &server);

// The pins with the server's pin set to the fingerprint (replacing an older one).
QString WithPin(const QString &pins, const QString &server, const QString &fingerprint);

} // namespace CertificatePins
