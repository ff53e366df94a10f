#pragma once
// Certificates the operator chose to trust for one server after its certificate failed
// verification. The pins live in clsGlobals::TrustedCertificates as "server=fingerprint" entries
// joined by ";". A server is its host and port, "host:port" ("[host]:port" for an IPv6 address),
// the host compared without letter case. Settings files written before servers had their own pins
// name the host alone; such an entry still serves every server on the host without a pin of its own.
// An entry whose value is not a fingerprint (a settings file edited or broken elsewhere) is no pin:
// it trusts nothing, and the client keeps it in the settings as it stands.
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace CertificatePins {

// SHA-256 of the certificate's DER form, upper-case hex pairs joined by ":".
QString Fingerprint(const QSslCertificate &certificate);

// True when text (blanks around it aside) is a fingerprint as Fingerprint writes it, in either
// letter case: 32 hex pairs joined by ":".
bool IsFingerprint(QStringView text);

// A fingerprint as the operator is shown it: two lines of 16 pairs, the first ending in the colon
// after its last pair (a line break between the lines, the colons all kept). Any other text comes
// back as it is.
QString InLines(const QString &fingerprint);

// The name the pin of the server at host and port is stored under.
QString ServerKey(const QString &host, int port);

// What the pins say about the server at host and port.
struct Trust
{
    // The fingerprint pinned for it: its own pin, else the host's pin from an older settings
    // file; empty when none.
    QString fingerprint;
    // The fingerprint is the host's pin, not the server's own.
    bool ofHost = false;
    // The names of the entries for this server or its host that were skipped as no pin.
    QStringList notPins;
};
Trust TrustFor(const QString &pins, const QString &host, int port);

// TrustFor's fingerprint alone.
QString PinFor(const QString &pins, const QString &host, int port);

// The pins with the server's own pin set to the fingerprint (replacing its older own pin). Every
// other entry stays, the host's pin from an older settings file among them: it goes on serving the
// host's other servers; so does an entry under the server's name that is no pin.
QString WithPin(const QString &pins, const QString &host, int port, const QString &fingerprint);

} // namespace CertificatePins
