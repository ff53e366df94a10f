#pragma once
// The pages that views were given as text, served to the web engine from memory under the
// "brelvo-page" scheme: a page becomes an address of the form "brelvo-page:<view>/<generation>".
// setHtml would turn it into a data address, which Chromium refuses beyond 2 MB.
#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

class PageStore : public QWebEngineUrlSchemeHandler
{
public:
    static constexpr char kScheme[] = "brelvo-page";

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Serves the stored pages in that profile from now on (once per profile).
    static void ServeIn(QWebEngineProfile *profile);

    // A path that is not stored is answered "not found": the load fails, as it would for a page
    // the engine asks for after its view replaced it.
    static void Put(const QString &path, const QByteArray &html);
    static void Remove(const QString &path);
    static bool Holds(const QString &path);

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
