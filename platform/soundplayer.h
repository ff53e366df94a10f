#pragma once
// The client's two sounds: a chat request (also a transfer, a monitor request and a chat still
// waiting) and a new chat line. Loaded once and kept; a machine without a sound device stays
// silent, which is never an error.
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QSoundEffect;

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

signals:
    // Every Play, whether or not a device made it heard.
    void played(SoundPlayer::Sound sound);

private:
    QUrl folder;
    bool loaded = false;
    QSoundEffect *chatRequest = nullptr;
    QSoundEffect *chatLine = nullptr;
};
