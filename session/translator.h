#pragma once
// The translation of the operator's text before it is sent, as the chat window asks for it. The
// answer comes later (or at once) through the callback, exactly once: ok with the translation
// ("" when the service has none), or not ok with the reason. TranslationService
// (session/translationservice.h) is the running client's; NoTranslator (session/notranslator.h)
// translates nothing.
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

    // The text as it goes out once the service has answered: the translation rides along in
    // "<translated>" markup only when there is one, it reports no failure of the service ("Error ["
    // in any letter case) and it says more than the text in another letter case.
    static QString WithTranslation(const QString &text, const QString &translation)
    {
        if (translation.isEmpty() || translation.startsWith(QLatin1String("Error ["), Qt::CaseInsensitive) ||
            translation.compare(text, Qt::CaseInsensitive) == 0)
            return text;
        return text + QStringLiteral("<translated>") + translation + QStringLiteral("</translated>");
    }
};
