#include "ui/common/pagestore.h"

#include <QBuffer>
#include <QHash>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

// The scheme must be known before the application object exists; static start-up is the one
// moment that is always early enough, in the program and in every test that shows a page.
struct PageSchemeRegistrar
{
    PageSchemeRegistrar()
    {
        QWebEngineUrlScheme scheme(PageStore::kScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
};
const PageSchemeRegistrar registrar;

// Shared by the handlers of every profile that shows the pages.
QHash<QString, QByteArray> &pages()
{
    static QHash<QString, QByteArray> stored;
    return stored;
}

} // namespace

void PageStore::ServeIn(QWebEngineProfile *profile)
{
    if (!profile->urlSchemeHandler(kScheme))
        profile->installUrlSchemeHandler(kScheme, new PageStore(profile));
}

void PageStore::Put(const QString &path, const QByteArray &html)
{
    pages().insert(path, html);
}

void PageStore::Remove(const QString &path)
{
    pages().remove(path);
}

bool PageStore::Holds(const QString &path)
{
    return pages().contains(path);
}

void PageStore::requestStarted(QWebEngineUrlRequestJob *job)
{
    const auto it = pages().constFind(job->requestUrl().path());
    if (it == pages().constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(it.value());
    buffer->open(QIODevice::ReadOnly);
    job->reply("text/html;charset=utf-8", buffer);
}
