#pragma once
// The translation of the operator's text before it is sent, as the chat window asks for it. The
// answer comes later (or at once) through the callback, exactly once: ok with the translation
// ("" when the service has none), or not ok with the reason. The chat window's translation fills
// this; until then the stand-in below translates nothing.
#include <QString>
#include <functional>

class Translator
{
public:
    struct Request
    {
        QString text;
        QString fromLanguage;
        QString toLanguage;
        QString userName;
        QString password;
    };
    using Done = std::function<void(bool ok, const QString &translationOrReason)>;

    virtual ~Translator() = default;
    virtual void Translate(const Request &request, Done done) = 0;
};

// Translates nothing: every text goes out as written.
class NoTranslator : public Translator
{
public:
    void Translate(const Request &, Done done) override { done(true, QString()); }
};
