#pragma once
// The hex escape of the protocol: a command holding any character outside 7-bit ASCII travels
// as character 2 followed by four upper-case hex digits per UTF-16 unit of the whole command.
// A character above U+FFFF therefore goes out as its two surrogate units, and the decoder joins
// such a pair again; a surrogate without its partner comes back as U+FFFD.
#include <QList>
#include <QString>
#include <QStringView>

namespace TextEscape {

// The escaped form, or the text unchanged when every character is below 128.
QString UEncodeClient(QStringView text);

// The plain text of an escaped form, or the text unchanged when it does not start with
// character 2. Groups are read as far as they hold hex digits (either case); a last group may
// be short; a group that reads 0 adds nothing.
QString UDecodeClient(QStringView text);

// The group decoders this build has for bytes: the plain loop, one that reads sixteen bytes (four
// groups) at a time with SSE2 where the build has it, and one that reads thirty-two with AVX2 where
// the processor runs it. The fastest is used; tests and the fuzz target run each.
enum class GroupKernel { Portable, Sse2, Avx2 };
QList<GroupKernel> AvailableGroupKernels();
void UseGroupKernel(GroupKernel kernel);

// The groups of an escaped form after its marker, given in pieces, written to out: the receive
// pump decodes a frame of many megabytes this way straight from its bytes, without first widening
// them to a QString. Writes at most one unit per group, plus one for a surrogate half left waiting,
// so a buffer of a quarter of the input plus two is always enough.
class GroupDecoder
{
public:
    explicit GroupDecoder(char16_t *out = nullptr)
        : m_out(out)
    {}
    // Decodes the complete groups at the front of the piece, all of it when it is the last, and
    // answers how many units it used (the rest starts the next piece). Bytes stop in front of a
    // group that holds a byte above 127 (NeedsUtf8() then tells): from there on the bytes are not
    // 7-bit text and must be read as UTF-8 first.
    qsizetype Feed(const char *in, qsizetype size, bool last);
    qsizetype Feed(const char16_t *in, qsizetype size, bool last);
    bool NeedsUtf8() const { return needsUtf8; }
    // Where the next unit goes; the owner of the buffer moves it when the buffer grows.
    char16_t *Out() const { return m_out; }
    void SetOut(char16_t *to) { m_out = to; }
    // Ends the text and answers where it ends in out.
    char16_t *Finish();

private:
    template<typename Unit> qsizetype feed(const Unit *in, qsizetype size, bool last);
    void put(unsigned code);

    char16_t *m_out;
    char16_t pendingHigh = 0; // a high surrogate waiting for its low half
    bool needsUtf8 = false;
};

} // namespace TextEscape
