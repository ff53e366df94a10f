#pragma once
// Certificates the operator chose to trust for one server after its certificate failed
// verification. The pins live in clsGlobals::TrustedCertificates as "server=fingerprint" entries
// joined by ";". A server is its host and port, "host:port" ("[host]:port" for an IPv6 address),
// the host compared without letter case. Settings files written before servers had their own pins
// name the host alone; such an entry still serves every server on the host without a pin of its own.
#include <QSslCertificate>
#include <QString>

namespace CertificatePins {

// SHA-256 of the certificate's DER form, upper-case hex pairs joined by ":".
QString Fingerprint(const QSslCertificate &certificate);

// The name the pin of the server at host and port is stored under.
QString ServerKey(const QString &host, int port);

// The fingerprint pinned for the server at host and port: its own pin, else the host's pin from an
// older settings file; empty when none.
QString PinFor(const QString &pins, const QString &host, int port);

// The pins with the server's own pin set to the fingerprint (replacing its older own pin). Every
// other entry stays, the host's pin from an older settings file among them: it goes on serving the
// host's other servers.
QString WithPin(const QString &pins, const QString &host, int port, const QString &fingerprint);

} // namespace CertificatePins
