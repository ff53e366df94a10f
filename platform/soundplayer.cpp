#include "platform/soundplayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>
#include <cstring>

#include "core/debugnotes.h"

namespace {

// The shipped sounds are a few tens of kilobytes; anything this large is not one of them.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Once the samples have had time to reach the speaker, the device is let go, so that the sound
// server can put an idle card to sleep.
constexpr int kReleaseSlackMs = 500;

quint16 ReadU16(const char *at)
{
    return qFromLittleEndian<quint16>(at);
}

quint32 ReadU32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

// A chunk id as it may appear in a note: the file's bytes are not trusted to be text.
QString ChunkName(const char *at)
{
    QString name;
    for (int i = 0; i < 4; ++i)
        name += at[i] >= 0x20 && at[i] < 0x7f ? QChar::fromLatin1(at[i]) : QChar(u'?');
    return name;
}

// "qrc:/sounds/x.wav" is the resource ":/sounds/x.wav"; a "file:" URL is its local path.
QString LocalPath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return {};
}

} // namespace

struct SoundPlayer::Voice
{
    QAudioFormat format;
    // Holds the samples, read-only from the start; empty when the file could not be used.
    QBuffer samples;
    // Declared after the buffer it reads from, so that it goes first.
    std::unique_ptr<QAudioSink> sink;
    QTimer release;
    bool refusalNoted = false;
};

SoundPlayer::SoundPlayer(const QUrl &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{}

SoundPlayer::~SoundPlayer()
{
    for (Voice *voice : {chatRequest.get(), chatLine.get()}) {
        if (voice && voice->sink)
            voice->sink->stop();
    }
}

QString SoundPlayer::FileName(Sound sound)
{
    return sound == Sound::ChatRequest ? QStringLiteral("chatreq.wav") : QStringLiteral("chatline.wav");
}

bool SoundPlayer::ReadWave(const QByteArray &file, QAudioFormat *format, QByteArray *pcm, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const char *bytes = file.constData();
    const qint64 size = file.size();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail(QStringLiteral("not a RIFF/WAVE file"));
    const qint64 end = 8 + qint64(ReadU32(bytes + 4));
    if (end > size)
        return fail(QStringLiteral("the file is %1 bytes long, its header says %2").arg(size).arg(end));

    qint64 fmtAt = -1;
    qint64 fmtSize = 0;
    qint64 dataAt = -1;
    qint64 dataSize = 0;
    for (qint64 at = 12; end - at >= 8;) {
        const char *id = bytes + at;
        const qint64 chunkSize = ReadU32(bytes + at + 4);
        const qint64 body = at + 8;
        if (chunkSize > end - body)
            return fail(QStringLiteral("the \"%1\" chunk runs past the end of the file").arg(ChunkName(id)));
        if (std::memcmp(id, "fmt ", 4) == 0 && fmtAt < 0) {
            fmtAt = body;
            fmtSize = chunkSize;
        } else if (std::memcmp(id, "data", 4) == 0 && dataAt < 0) {
            dataAt = body;
            dataSize = chunkSize;
        }
        // Chunks of odd length carry a pad byte.
        at = body + chunkSize + (chunkSize & 1);
    }
    if (fmtAt < 0)
        return fail(QStringLiteral("no \"fmt \" chunk"));
    if (fmtSize < 16)
        return fail(QStringLiteral("the \"fmt \" chunk is too short"));
    const char *fmt = bytes + fmtAt;
    const quint16 tag = ReadU16(fmt);
    const int channels = ReadU16(fmt + 2);
    const quint32 rate = ReadU32(fmt + 4);
    const int frameBytes = ReadU16(fmt + 12);
    const int bits = ReadU16(fmt + 14);
    if (tag != 1)
        return fail(QStringLiteral("not plain PCM (format %1)").arg(tag));
    if (channels != 1 && channels != 2)
        return fail(QStringLiteral("%1 channels").arg(channels));
    if (bits != 8 && bits != 16)
        return fail(QStringLiteral("%1-bit samples").arg(bits));
    if (rate == 0 || rate > 384000)
        return fail(QStringLiteral("a rate of %1 Hz").arg(rate));
    if (frameBytes != channels * bits / 8)
        return fail(QStringLiteral("frames of %1 bytes for %2 channel(s) of %3 bits")
                        .arg(frameBytes)
                        .arg(channels)
                        .arg(bits));
    if (dataAt < 0)
        return fail(QStringLiteral("no \"data\" chunk"));
    // A last frame cut short is dropped rather than played as a click.
    const qint64 whole = dataSize - dataSize % frameBytes;
    if (whole == 0)
        return fail(QStringLiteral("no samples"));

    format->setSampleRate(int(rate));
    format->setChannelCount(channels);
    format->setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    *pcm = file.mid(dataAt, whole);
    return true;
}

void SoundPlayer::Load()
{
    if (loaded)
        return;
    loaded = true;
    chatRequest = std::make_unique<Voice>();
    LoadVoice(*chatRequest, Sound::ChatRequest);
    chatLine = std::make_unique<Voice>();
    LoadVoice(*chatLine, Sound::ChatLine);
}

void SoundPlayer::LoadVoice(Voice &voice, Sound sound)
{
    voice.release.setSingleShot(true);
    connect(&voice.release, &QTimer::timeout, this, [&voice] {
        if (!voice.sink)
            return;
        if (voice.sink->state() == QAudio::ActiveState)
            voice.release.start();
        else
            voice.sink->stop();
    });

    const QUrl url = m_folder.resolved(QUrl(FileName(sound)));
    const QString path = LocalPath(url);
    QString error;
    QByteArray bytes;
    if (path.isEmpty()) {
        error = QStringLiteral("neither a local file nor a resource");
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        else if (file.size() > kMaxFileBytes)
            error = QStringLiteral("%1 bytes, too large for a sound").arg(file.size());
        else
            bytes = file.readAll();
    }
    QByteArray pcm;
    if (error.isEmpty() && ReadWave(bytes, &voice.format, &pcm, &error)) {
        voice.samples.setData(pcm);
        voice.samples.open(QIODevice::ReadOnly);
        voice.release.setInterval(int(voice.format.durationForBytes(pcm.size()) / 1000) + kReleaseSlackMs);
        return;
    }
    DebugNotes::Record(QStringLiteral("The sound %1 was not loaded and stays silent: %2.")
                           .arg(url.toDisplayString(), error));
}

void SoundPlayer::Play(Sound sound)
{
    Load();
    Start(sound == Sound::ChatRequest ? *chatRequest : *chatLine);
    emit played(sound);
}

void SoundPlayer::Start(Voice &voice)
{
    if (!voice.samples.isOpen())
        return;
    if (!voice.sink) {
        // Asked on every Play until a sink exists, so that a headset plugged in later is heard.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        if (!device.isFormatSupported(voice.format)) {
            if (!voice.refusalNoted)
                DebugNotes::Record(QStringLiteral("The sound device %1 cannot play %2 Hz, %3 channel(s); "
                                                  "the sound stays silent.")
                                       .arg(device.description())
                                       .arg(voice.format.sampleRate())
                                       .arg(voice.format.channelCount()));
            voice.refusalNoted = true;
            return;
        }
        voice.sink = std::make_unique<QAudioSink>(device, voice.format);
    }
    // The same sound asked for again while it plays starts over.
    voice.release.stop();
    voice.sink->stop();
    voice.samples.seek(0);
    voice.sink->start(&voice.samples);
    if (voice.sink->error() != QAudio::NoError && voice.sink->error() != QAudio::UnderrunError) {
        // The device went away or refused the stream: try the default one afresh next time.
        voice.sink.reset();
        return;
    }
    voice.release.start();
}
