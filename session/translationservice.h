#pragma once
// The translation web service the chat window sends the operator's text through while a chat is
// translated: one SOAP 1.1 POST per text, over HTTPS with Qt's own certificate verification and
// nothing else, to "https://" + TranslationHost + "/dkvtranslationservices.asmx".
//
// Every call answers exactly once, from the event loop, never inside Translate: with the
// translation ("" when the service gave none) or with a failure whose reason is shown to the
// operator. A failure is also recorded in the debug notes, by its kind alone: the text, the
// credentials and the service's answer are never written anywhere.
#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <optional>

#include "session/translator.h"

class QNetworkReply;

class TranslationService : public QObject, public Translator
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;

    explicit TranslationService(QObject *parent = nullptr);
    ~TranslationService() override;

    void Translate(const Request &request, Done done) override;

    // The whole-request limit (connect, TLS, transfer together).
    void SetTimeoutMs(int ms) { timeoutMs = ms; }
    // The TLS settings of every request; tests hand in one that trusts their own certificate.
    void SetSslConfiguration(const QSslConfiguration &configuration) { ssl = configuration; }

    // Whether a translation can be asked for at all: TranslationHost is set.
    static bool Available();
    // "http://" + TranslationNamespaceHost (or TranslationHost without its port) + "/dkvtranslate/".
    static QString Namespace();
    // The request body for that text and those credentials and languages.
    static QByteArray Envelope(const Request &request);

    // The translation in a 200 answer: the text of the first TranslateResult element, "" when there
    // is none, decoded from the client's hex form. Nothing when the answer is a SOAP fault or is not
    // readable XML through to its end.
    static std::optional<QString> ReadAnswer(const QByteArray &body);

    // Ends every call in flight; their callers hear of it as a failure.
    void CancelAll();
    int Pending() const { return int(inFlight.size()); }

private:
    void Fail(const QString &reason, Done done);

    QNetworkAccessManager network;
    std::optional<QSslConfiguration> ssl;
    int timeoutMs = kTimeoutMs;
    QList<QPointer<QNetworkReply>> inFlight;
};
