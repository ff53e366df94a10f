#include "platform/soundplayer.h"

#include <QSoundEffect>

SoundPlayer::SoundPlayer(const QUrl &folder, QObject *parent)
    : QObject(parent)
    , folder(folder)
{}

SoundPlayer::~SoundPlayer() = default;

QString SoundPlayer::FileName(Sound sound)
{
    return sound == Sound::ChatRequest ? QStringLiteral("chatreq.wav") : QStringLiteral("chatline.wav");
}

void SoundPlayer::Load()
{
    if (loaded)
        return;
    loaded = true;
    chatRequest = new QSoundEffect(this);
    chatRequest->setSource(folder.resolved(QUrl(FileName(Sound::ChatRequest))));
    chatLine = new QSoundEffect(this);
    chatLine->setSource(folder.resolved(QUrl(FileName(Sound::ChatLine))));
}

void SoundPlayer::Play(Sound sound)
{
    Load();
    QSoundEffect *effect = sound == Sound::ChatRequest ? chatRequest : chatLine;
    // A sound still loading, or one with no device to play on, is simply not heard.
    effect->play();
    emit played(sound);
}
