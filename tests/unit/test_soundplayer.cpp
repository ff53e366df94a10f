/*
 * Checks how SoundPlayer reads wave files and what it does with sounds it cannot read. The
 * builders at the top assemble files in memory: chunk() wraps a body, fmt() builds the format
 * chunk and riff() adds the outer header, with odd arguments giving broken files. The table test
 * runs these through ReadWave and compares the error text, format and samples. The other tests
 * read files from disk or try to, and the last one counts the notes in DebugNotes, which is
 * reached through static calls and so has to be cleared first.
 */
#include <QAudioFormat>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include "core/debugnotes.h"
#include "platform/soundplayer.h"
#include "support/testmain.h"

namespace {

// RIFF numbers are little-endian, so the byte order is fixed here whatever machine runs the test.
QByteArray u16(quint16 v)
{
    QByteArray out(2, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray u32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// A chunk whose size field says `claimed` bytes (its real length unless given).
QByteArray chunk(const char *id, const QByteArray &body, qint64 claimed = -1)
{
    // Four bytes of id are copied without looking at its length, so the literal must hold at least
    // four; "fmt " needs its trailing blank.
    QByteArray out = QByteArray(id, 4) + u32(quint32(claimed < 0 ? body.size() : claimed)) + body;
    // The pad byte puts the next chunk at an even offset and is not counted in the size field:
    // "abc" is written with size 3 and takes four bytes. A chunk with a claimed size gets no pad.
    if (claimed < 0 && body.size() % 2)
        out += '\0';
    return out;
}

QByteArray fmt(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    // Bytes for one sample of every channel: stereo 16-bit gives 2 * 16 / 8 = 4.
    const quint16 frame = quint16(channels * bits / 8);
    return chunk("fmt ", u16(tag) + u16(channels) + u32(rate) + u32(rate * frame) + u16(frame) + u16(bits));
}

QByteArray riff(const QByteArray &chunks)
{
    // The size field leaves out "RIFF" and itself but counts the four bytes of "WAVE".
    return "RIFF" + u32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Eight bytes divide evenly into four mono 16-bit samples or four stereo 8-bit frames, so nothing
// is dropped unless a row shortens them.
const QByteArray kSamples = QByteArray::fromHex("0102030405060708");

} // namespace

class TestSoundPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheWaveHeader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error"); // empty: read
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleFormat");
        QTest::addColumn<QByteArray>("pcm");

        const int int16 = QAudioFormat::Int16;
        const int uint8 = QAudioFormat::UInt8;
        const QByteArray data = chunk("data", kSamples);

        QTest::newRow("mono 16-bit") << riff(fmt(1, 1, 22050, 16) + data) << "" << 22050 << 1 << int16
                                     << kSamples;
        // An odd-sized chunk before "fmt " carries a pad byte the reader must step over.
        QTest::newRow("stereo 8-bit after other chunks")
            << riff(chunk("LIST", "abc") + fmt(1, 2, 8000, 8) + chunk("fact", u32(4)) + data) << "" << 8000
            << 2 << uint8 << kSamples;
        QTest::newRow("data before fmt")
            << riff(data + fmt(1, 1, 44100, 16)) << "" << 44100 << 1 << int16 << kSamples;
        // A frame is 4 bytes here, so 6 bytes hold one whole frame and the last 2 go.
        QTest::newRow("half a frame at the end dropped")
            << riff(fmt(1, 2, 48000, 16) + chunk("data", kSamples.left(6))) << "" << 48000 << 2 << int16
            << kSamples.left(4);

        // riff() counts the real bytes, so the outer size agrees with the file and the error has
        // to come from the chunk's own size.
        QTest::newRow("truncated data")
            << riff(fmt(1, 1, 22050, 16) + chunk("data", kSamples, 4000))
            << "the \"data\" chunk runs past the end of the file" << 0 << 0 << 0 << QByteArray();
        // 12 header bytes, 24 for "fmt " and 16 for "data" make 52; the cut at 40 falls inside the
        // header of the data chunk.
        QTest::newRow("file cut short")
            << riff(fmt(1, 1, 22050, 16) + data).left(40) << "the file is 40 bytes long, its header says 52"
            << 0 << 0 << 0 << QByteArray();
        // The body starts at offset 20, and 20 + 0xfffffff0 wraps to 4 in 32 bits, which would
        // seem to fit; the end has to be worked out in a wider type.
        QTest::newRow("chunk size past the end")
            << riff(chunk("LIST", "ab", 0xfffffff0u) + fmt(1, 1, 22050, 16) + data)
            << "the \"LIST\" chunk runs past the end of the file" << 0 << 0 << 0 << QByteArray();
        // The control character appears as "?" in the message, and the rest of the ID stays as it
        // is.
        QTest::newRow("unprintable chunk id")
            << riff(chunk("\x01<b>", "ab", 100)) << "the \"?<b>\" chunk runs past the end of the file" << 0
            << 0 << 0 << QByteArray();
        QTest::newRow("missing fmt") << riff(data) << "no \"fmt \" chunk" << 0 << 0 << 0 << QByteArray();
        // The body has 4 bytes where fmt() writes 16.
        QTest::newRow("short fmt") << riff(chunk("fmt ", u16(1) + u16(1)) + data)
                                   << "the \"fmt \" chunk is too short" << 0 << 0 << 0 << QByteArray();
        QTest::newRow("missing data")
            << riff(fmt(1, 1, 22050, 16)) << "no \"data\" chunk" << 0 << 0 << 0 << QByteArray();
        QTest::newRow("empty data") << riff(fmt(1, 1, 22050, 16) + chunk("data", {})) << "no samples" << 0
                                    << 0 << 0 << QByteArray();
        QTest::newRow("float samples")
            << riff(fmt(3, 1, 22050, 32) + data) << "not plain PCM (format 3)" << 0 << 0 << 0 << QByteArray();
        QTest::newRow("extensible header") << riff(fmt(0xfffe, 1, 22050, 16) + data)
                                           << "not plain PCM (format 65534)" << 0 << 0 << 0 << QByteArray();
        QTest::newRow("24-bit") << riff(fmt(1, 1, 22050, 24) + data) << "24-bit samples" << 0 << 0 << 0
                                << QByteArray();
        QTest::newRow("six channels")
            << riff(fmt(1, 6, 22050, 16) + data) << "6 channels" << 0 << 0 << 0 << QByteArray();
        QTest::newRow("no rate") << riff(fmt(1, 1, 0, 16) + data) << "a rate of 0 Hz" << 0 << 0 << 0
                                 << QByteArray();
        // The length is given because the literal contains zero bytes and would otherwise end at
        // the first of them.
        QTest::newRow("not a wave") << QByteArray("RIFF\x04\0\0\0AVI ", 12) << "not a RIFF/WAVE file" << 0
                                    << 0 << 0 << QByteArray();
        QTest::newRow("empty file") << QByteArray() << "not a RIFF/WAVE file" << 0 << 0 << 0 << QByteArray();
    }

    void readsTheWaveHeader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, sampleFormat);
        QFETCH(QByteArray, pcm);

        QAudioFormat format;
        QByteArray samples;
        QString why;
        const bool read = SoundPlayer::ReadWave(file, &format, &samples, &why);
        QCOMPARE(why, error);
        QCOMPARE(read, error.isEmpty());
        // After a failure the format must still look like a fresh one, so a caller never sees
        // values from a half-read header.
        QCOMPARE(format.sampleRate(), read ? rate : QAudioFormat().sampleRate());
        QCOMPARE(format.channelCount(), read ? channels : QAudioFormat().channelCount());
        if (read)
            QCOMPARE(int(format.sampleFormat()), sampleFormat);
        QCOMPARE(samples, pcm);
    }

    // The program's own sounds, as resources/make_sounds.py writes them.
    void readsTheShippedSounds()
    {
        // The variable has to name the source folder; when it is unset the path starts at
        // /resources and opening the file fails.
        const QString folder =
            qEnvironmentVariable("BRELVO_SOURCE_DIR") + QStringLiteral("/resources/sounds/");
        for (auto sound : {SoundPlayer::Sound::ChatRequest, SoundPlayer::Sound::ChatLine}) {
            QFile file(folder + SoundPlayer::FileName(sound));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QAudioFormat format;
            QByteArray pcm;
            QString error;
            QVERIFY2(SoundPlayer::ReadWave(file.readAll(), &format, &pcm, &error), qPrintable(error));
            QCOMPARE(format.sampleRate(), 22050);
            QCOMPARE(format.channelCount(), 1);
            QCOMPARE(format.sampleFormat(), QAudioFormat::Int16);
            // 1000 bytes are 500 samples, about 23 ms at this rate, so an almost empty sound
            // fails.
            QVERIFY(pcm.size() > 1000);
        }
    }

    // A bad or missing file is a debug note, read once; playing it is silent and still reported.
    void badFilesAreNotedAndPlaySilently()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile bad(dir.filePath(SoundPlayer::FileName(SoundPlayer::Sound::ChatRequest)));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(riff(fmt(1, 1, 22050, 16) + chunk("data", kSamples, 99999)));
        bad.close();

        DebugNotes::Clear();
        {
            // The folder URL ends in a slash, as does the remote one below.
            SoundPlayer player(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
            QSignalSpy played(&player, &SoundPlayer::played);
            player.Play(SoundPlayer::Sound::ChatRequest);
            // No file was written for this sound, so it stands for the missing one.
            player.Play(SoundPlayer::Sound::ChatLine);
            player.Play(SoundPlayer::Sound::ChatRequest);
            player.Load();
            // The signals are counted without running an event loop, so they must arrive during
            // the calls; Load() adds none to the three plays.
            QCOMPARE(played.size(), 3);
        }
        const QStringList notes = DebugNotes::Recent();
        // One note for each sound: neither the repeated Play nor the later Load reads a failed
        // file again.
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes.at(0).contains(QStringLiteral("chatreq.wav")) &&
                     notes.at(0).contains(QStringLiteral("\"data\" chunk runs past the end")),
                 qPrintable(notes.at(0)));
        QVERIFY2(notes.at(1).contains(QStringLiteral("chatline.wav")), qPrintable(notes.at(1)));

        DebugNotes::Clear();
        // A web address is refused by its kind, with one note for each of the two sounds.
        SoundPlayer remote(QUrl(QStringLiteral("https://example.com/sounds/")));
        remote.Load();
        QCOMPARE(DebugNotes::Recent().size(), 2);
        QVERIFY(DebugNotes::Recent().first().contains(QStringLiteral("neither a local file nor a resource")));
    }
};

BRELVO_TEST_MAIN(TestSoundPlayer)
#include "test_soundplayer.moc"
