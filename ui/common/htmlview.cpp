#include "ui/common/htmlview.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <utility>

namespace {

// Pages are served from memory under this scheme: a page given as text becomes an address of
// the form "brelvo-page:<view>/<generation>". setHtml would turn it into a data address, which
// Chromium refuses beyond 2 MB.
constexpr char kPageScheme[] = "brelvo-page";

// The scheme must be known before the application object exists; static start-up is the one
// moment that is always early enough, in the program and in every test that shows a page.
struct PageSchemeRegistrar
{
    PageSchemeRegistrar()
    {
        QWebEngineUrlScheme scheme(kPageScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
};
const PageSchemeRegistrar registrar;

// The pages given as text, shared by the handlers of every profile that shows them.
class PageStore : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Serves the pages in that profile from now on (once per profile).
    static void ServeIn(QWebEngineProfile *profile)
    {
        if (!profile->urlSchemeHandler(kPageScheme))
            profile->installUrlSchemeHandler(kPageScheme, new PageStore(profile));
    }

    static void Put(const QString &path, const QByteArray &html) { pages().insert(path, html); }
    static void Remove(const QString &path) { pages().remove(path); }

    void requestStarted(QWebEngineUrlRequestJob *job) override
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

private:
    static QHash<QString, QByteArray> &pages()
    {
        static QHash<QString, QByteArray> stored;
        return stored;
    }
};

// Reports every link the page follows, with the text as the page wrote it. Anchors are caught
// once the page's own handlers have had their say (a handler that cancels the click wins);
// in-page fragments stay with the page. A relative address is reported resolved, as a browser
// would follow it. window.open never opens anything itself.
const char kLinkScript[] = R"JS(
(function () {
    if (window.__brelvoLinks) return;
    window.__brelvoLinks = true;
    var bridge = null, waiting = [];
    function absolute(raw) {
        if (/^[A-Za-z][A-Za-z0-9+.\-]*:/.test(raw)) return raw;
        try { return new URL(raw, document.baseURI).href; } catch (e) { return raw; }
    }
    function report(raw) {
        var url = absolute(String(raw));
        if (bridge) bridge.linkActivated(url); else waiting.push(url);
    }
    function connect() {
        if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 5); return; }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.brelvoLinks;
            var pending = waiting; waiting = [];
            pending.forEach(function (u) { bridge.linkActivated(u); });
        });
    }
    connect();
    window.open = function (url) {
        if (url !== undefined && url !== null && String(url) !== '') report(url);
        return null;
    };
    window.addEventListener('click', function (e) {
        if (e.defaultPrevented || e.button !== 0) return;
        var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;
        if (!a) return;
        var raw = a.getAttribute('href');
        if (raw.charAt(0) === '#') return;
        e.preventDefault();
        report(raw);
    }, false);
})();
)JS";

QString LinkScriptSource()
{
    static const QString source = [] {
        QFile api(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        api.open(QIODevice::ReadOnly);
        return QString::fromUtf8(api.readAll()) + QString::fromUtf8(kLinkScript);
    }();
    return source;
}

bool IsWebAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

int nextViewId = 0;

} // namespace

class LinkBridge : public QObject
{
    Q_OBJECT
public:
    explicit LinkBridge(HtmlView *view)
        : QObject(view)
        , m_view(view)
    {}
    Q_INVOKABLE void linkActivated(const QString &url) { m_view->LinkFromPage(url); }

private:
    HtmlView *m_view;
};

class HtmlView::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, HtmlView *view)
        : QWebEnginePage(profile, view)
        , m_view(view)
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_view->NavigationRequested(url, isMainFrame, type == NavigationTypeTyped);
    }
    // Links meant for another window were reported by the page already.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    HtmlView *m_view;
};

HtmlView::HtmlView(QWidget *parent, QWebEngineProfile *profile)
    : QWebEngineView(parent)
    , m_pageId(QString::number(++nextViewId))
{
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
    PageStore::ServeIn(profile);
    auto *page = new Page(profile, this);
    setPage(page);

    QWebEngineScript links;
    links.setName(QStringLiteral("brelvo-links"));
    links.setSourceCode(LinkScriptSource());
    links.setInjectionPoint(QWebEngineScript::DocumentCreation);
    links.setWorldId(QWebEngineScript::MainWorld);
    links.setRunsOnSubFrames(false);
    page->scripts().insert(links);

    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("brelvoLinks"), new LinkBridge(this));
    page->setWebChannel(m_channel);

    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || !m_loading)
            return;
        // Only the end of the load this view started counts; an earlier page that is cut off
        // by a new one ends too, and must not release the scripts meant for the new one.
        if (m_expected.scheme() == QLatin1String(kPageScheme) && info.url() != m_expected)
            return;
        OnLoadFinished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    });
    connect(this, &QWebEngineView::printFinished, this, [this](bool) { m_printer.reset(); });
}

HtmlView::~HtmlView()
{
    PageStore::Remove(m_expected.path());
}

QWebEngineProfile *HtmlView::PrivateProfile()
{
    // Parented to the application, so that it outlives every view that uses it.
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
        profile = new QWebEngineProfile(qApp);
    return profile;
}

void HtmlView::SetCancelLoad(CancelLoadHook hook)
{
    m_hook = std::move(hook);
}

void HtmlView::LoadPage(const QString &html)
{
    static quint64 generation = 0;
    if (m_expected.scheme() == QLatin1String(kPageScheme))
        PageStore::Remove(m_expected.path());
    const QString path = m_pageId + QLatin1Char('/') + QString::number(++generation);
    PageStore::Put(path, html.toUtf8());
    m_expected = QUrl(QLatin1String(kPageScheme) + QLatin1Char(':') + path);
    m_loading = true;
    m_pendingScripts.clear();
    page()->load(m_expected);
}

void HtmlView::LoadURL(const QString &url)
{
    if (!IsWebAddress(url))
        return;
    m_expected = QUrl(url);
    m_loading = true;
    m_pendingScripts.clear();
    page()->load(m_expected);
}

void HtmlView::ExecuteJavaScript(const QString &script)
{
    if (m_loading) {
        m_pendingScripts.append(script);
        return;
    }
    page()->runJavaScript(script);
}

void HtmlView::OnLoadFinished(bool ok)
{
    m_loading = false;
    const QStringList scripts = std::exchange(m_pendingScripts, {});
    if (ok) {
        for (const QString &script : scripts)
            page()->runJavaScript(script);
    }
    emit PageLoaded(ok);
}

void HtmlView::Print(bool showPrintDialog)
{
    if (m_printer)
        return; // the printer of a print still running must live until it ends
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!showPrintDialog) {
        print(m_printer.get());
        return;
    }
    auto *dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            print(m_printer.get());
        else
            m_printer.reset();
    });
    dialog->open();
}

void HtmlView::PrintTo(QPrinter *printer)
{
    print(printer);
}

void HtmlView::LinkFromPage(const QString &url)
{
    // The hook may close the window that holds this view.
    const QPointer<HtmlView> self(this);
    const bool cancelled = m_hook && m_hook(url);
    if (self && !cancelled)
        FollowLink(url);
}

void HtmlView::FollowLink(const QString &url)
{
    // Only web addresses are followed; any other scheme stays inside the client and is
    // never handed to the desktop.
    if (IsWebAddress(url))
        LoadURL(url);
}

bool HtmlView::NavigationRequested(const QUrl &url, bool mainFrame, bool ownLoad)
{
    if (!mainFrame || ownLoad)
        return true;
    // A navigation the page started without a link the script saw (a form, a script setting
    // the location): the hook still decides, from Chromium's form of the address.
    const QString text = url.toString();
    if (m_hook && m_hook(text))
        return false;
    return IsWebAddress(text);
}

#include "htmlview.moc"
