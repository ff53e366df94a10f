#pragma once
// The SOAP requests of the server's canned-response service, written as text. Values the service
// reads as plain strings go in as XML character data; the response text of a canned response goes
// in entity-encoded (the service stores it as HTML).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Soap {

// "&" and "<" as XML entities, ">" after "]]" too; what XML 1.0 cannot carry at all is dropped:
// control characters other than TAB, LF and CR, U+FFFE, U+FFFF and a surrogate without its
// partner. Everything else stays as it is.
QString CharData(QStringView text);
// XML's five entities (&amp; &lt; &gt; &quot; &apos;) and "&#N;" for every character outside
// ASCII (N its code point); control characters other than TAB, LF and CR are dropped.
QString Entities(QStringView text);
// The whole request: the XML declaration, the envelope with its three namespace declarations, the
// body, the operation element (default namespace ns) holding the lines, every line followed by LF.
QByteArray Envelope(const QString &operation, const QString &ns, const QStringList &lines);

} // namespace Soap
