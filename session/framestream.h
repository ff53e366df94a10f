#pragma once
#include <QString>
#include <QStringView>

// A large frame that its handler takes while it arrives, a part at a time, rather than whole once it
// is here. The pump opens one when a frame starts to be decoded as it arrives and its handler asks
// for it; the frame is finished in its turn among the frames, like any other.
class FrameStream
{
public:
    virtual ~FrameStream() = default;
    // The frame's text so far that was not taken before; answers how many of its units are taken
    // now (the rest comes again, with what follows it). Throws std::bad_alloc.
    virtual qsizetype Take(QStringView text) = 0;
    // Take for a stream that keeps what it takes: memory holds the text in its first length units
    // (it may be larger). Such a stream may keep memory itself rather than a copy of the units it
    // takes; it then leaves in memory's place memory at least as large, the units it did not take
    // moved to its start. Answers the units taken. By default the units are copied, as Take does.
    virtual qsizetype Keep(QString &memory, qsizetype length)
    {
        return Take(QStringView(memory).left(length));
    }
    // The frame is whole: the text that was not taken, which ends it.
    virtual void Finish(QStringView rest) = 0;
};
