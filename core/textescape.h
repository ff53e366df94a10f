#pragma once
// The hex escape of the protocol: a command holding any character outside 7-bit ASCII travels
// as character 2 followed by four upper-case hex digits per UTF-16 unit of the whole command.
// A character above U+FFFF therefore goes out as its two surrogate units, and the decoder joins
// such a pair again; a surrogate without its partner comes back as U+FFFD.
#include <QString>
#include <QStringView>

namespace TextEscape {

// The escaped form, or the text unchanged when every character is below 128.
QString UEncodeClient(QStringView text);

// The plain text of an escaped form, or the text unchanged when it does not start with
// character 2. Groups are read as far as they hold hex digits (either case); a last group may
// be short; a group that reads 0 adds nothing.
QString UDecodeClient(QStringView text);

} // namespace TextEscape
