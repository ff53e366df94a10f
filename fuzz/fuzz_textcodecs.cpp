// Feeds arbitrary text to the decoders and readers that see server and visitor text: the
// protocol escape, the tag reader and the keyword and link helpers. Besides crashes and
// sanitizer reports it checks the properties the rest of the client relies on.
#include "core/clsxml.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "core/stopwords.h"
#include "core/textescape.h"
#include "model/modglobals.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

// The text a decoded escape must give back: NUL never arrives (and so cannot part a surrogate
// pair), and a surrogate without its partner is replaced.
QString expectedAfterRoundTrip(QString text)
{
    text.remove(QChar(0));
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

bool validUtf16WithoutNul(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0)
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

void escape(const QString &text)
{
    const QString decoded = TextEscape::UDecodeClient(text);
    if (!text.isEmpty() && text.front().unicode() == 2)
        check(validUtf16WithoutNul(decoded));
    else
        check(decoded == text);

    const QString wire = TextEscape::UEncodeClient(text);
    if (wire == text) {
        for (QChar c : text)
            check(c.unicode() < 128);
        return;
    }
    check(wire.size() == 1 + 4 * text.size());
    for (qsizetype i = 1; i < wire.size(); ++i)
        check((wire[i] >= u'0' && wire[i] <= u'9') || (wire[i] >= u'A' && wire[i] <= u'F'));
    check(TextEscape::UDecodeClient(wire) == expectedAfterRoundTrip(text));
}

void tags(const QString &input)
{
    // The first line names the tag, the rest is the document.
    const qsizetype split = input.indexOf(u'\n');
    const QString name = split < 0 ? input.left(8) : input.left(split);
    const QString xml = split < 0 ? input : input.mid(split + 1);

    clsXML reader(xml);
    qint64 last = reader.Pointer;
    for (QString value = reader.ExtractTag(name); !value.isEmpty() || reader.Pointer != last;
         value = reader.ExtractTag(name)) {
        // Every hit moves the pointer on, so walking repeated elements always ends.
        check(reader.Pointer > last);
        check(reader.Pointer <= reader.Length() + 2);
        last = reader.Pointer;
    }
    reader.UniqueTags = true;
    const QString first = reader.ExtractTag(name);
    check(first == ExtensionMethods::ExtractTag(xml, name));
    check(reader.ExtractTag(name) == first);
    reader.ExtractNumeric(name);
    reader.ExtractBoolean(name);
}

void helpers(const QString &text)
{
    leadingNumber(text);
    leadingInt(text);
    ExtensionMethods::ExtractLink(text);
    const QString address = ExtensionMethods::ExtractEmailAddress(text);
    check(address.isEmpty() || address.contains(u'@'));
    for (const QString &keyword : ExtensionMethods::GetKeywords(text))
        check(keyword.size() >= 3 && keyword.size() <= 24);
    const QString term = modGlobals::ExtractKeywords(text);
    check(term.size() <= 150);
    ExtensionMethods::EncodeBrelvoSetting(ExtensionMethods::DecodeBrelvoSetting(text));
    ExtensionMethods::ContainsWord(text, text.left(3));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool loaded = (modGlobals::LoadStopWords(), true);
    Q_UNUSED(loaded);
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    // Even modes read the bytes as UTF-8 (what the wire carries), odd ones as raw UTF-16 units so
    // that lone surrogates and NULs reach the code too.
    QString text;
    if (mode & 1) {
        text = QString(qsizetype(size / 2), Qt::Uninitialized);
        memcpy(text.data(), data, size_t(text.size()) * sizeof(QChar)); // the input may be unaligned
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    switch ((mode >> 1) % 3) {
    case 0:
        escape(text);
        break;
    case 1:
        tags(text);
        break;
    default:
        helpers(text);
        break;
    }
    return 0;
}
