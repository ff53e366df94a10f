#pragma once
// The client's two sounds: a chat request (also a transfer, a monitor request and a chat still
// waiting) and a new chat line. Loaded once and kept; a machine without a sound device stays
// silent, which is never an error.
//
// The sounds are read and decoded here and handed to the audio device as raw samples. Qt's own
// sound effect decodes on a thread of a process-wide cache whose teardown at exit can deadlock
// against a decode still running, freezing the client as it quits.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QAudioFormat;

class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Sound { ChatRequest, ChatLine };

    // folder holds "chatreq.wav" and "chatline.wav" ("qrc:/sounds/" in the program).
    explicit SoundPlayer(const QUrl &folder, QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Reads both sounds; later calls do nothing. Play loads them first if nobody has.
    void Load();
    void Play(Sound sound);

    static QString FileName(Sound sound);

    // Reads a RIFF/WAVE file of uncompressed PCM (8 or 16 bits, one or two channels). On failure
    // returns false with a one-line reason in *error and leaves *format and *pcm alone.
    static bool ReadWave(const QByteArray &file, QAudioFormat *format, QByteArray *pcm, QString *error);

signals:
    // Every Play, whether or not a device made it heard.
    void played(SoundPlayer::Sound sound);

private:
    struct Voice;
    void LoadVoice(Voice &voice, Sound sound);
    void Start(Voice &voice);

    QUrl m_folder;
    bool loaded = false;
    std::unique_ptr<Voice> chatRequest;
    std::unique_ptr<Voice> chatLine;
};
