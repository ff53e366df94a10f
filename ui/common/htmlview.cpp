#include "ui/common/htmlview.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/debugnotes.h"
#include "ui/common/pagestore.h"
#include "ui/common/webrendering.h"
#include "ui/common/windowstacking.h"

// QT_LOGGING_RULES="brelvo.htmlview.debug=true" traces every load and ready report.
Q_LOGGING_CATEGORY(lcHtmlView, "brelvo.htmlview", QtWarningMsg)

namespace {

constexpr const char *kPageScheme = PageStore::kScheme;

// Reports every link the page follows, with the text as the page wrote it. Anchors are caught
// once the page's own handlers have had their say (a handler that cancels the click wins);
// in-page fragments stay with the page. A relative address is reported resolved, as a browser
// would follow it. window.open never opens anything itself.
const char kLinkScript[] = R"JS(
(function () {
    if (window.__brelvoLinks) return;
    window.__brelvoLinks = true;
    var bridge = null, waiting = [], readySent = false;
    function absolute(raw) {
        if (/^[A-Za-z][A-Za-z0-9+.\-]*:/.test(raw)) return raw;
        try { return new URL(raw, document.baseURI).href; } catch (e) { return raw; }
    }
    function report(raw) {
        var url = absolute(String(raw));
        if (bridge) bridge.linkActivated(url); else waiting.push(url);
    }
    // Tells the view that this document is parsed and its own scripts have run, naming the
    // document by its address: the view releases the scripts meant for that page on this report.
    function ready() {
        if (readySent || !bridge || document.readyState === 'loading') return;
        readySent = true;
        bridge.pageReady(location.href);
    }
    function connect() {
        if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 5); return; }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.brelvoLinks;
            var pending = waiting; waiting = [];
            pending.forEach(function (u) { bridge.linkActivated(u); });
            ready();
        });
    }
    document.addEventListener('DOMContentLoaded', ready);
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

// Who hears of a page given up for want of a page process.
struct PageProcessNotice
{
    QPointer<QObject> owner;
    std::function<void()> notice;
};

PageProcessNotice &pageProcessNotice()
{
    static PageProcessNotice hook;
    return hook;
}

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
    Q_INVOKABLE void pageReady(const QString &url) { m_view->PageReadyFromPage(url); }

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

namespace {

// The parent, once the way web views are drawn is chosen: before the first view starts the engine.
QWidget *withRenderingChosen(QWidget *parent)
{
    WebRendering::Choose();
    return parent;
}

} // namespace

HtmlView::HtmlView(QWidget *parent, QWebEngineProfile *profile)
    : QWebEngineView(withRenderingChosen(parent))
    , m_pageId(QString::number(++nextViewId))
{
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
    PageStore::ServeIn(profile);
    auto *page = new Page(profile, this);
    setPage(page);

    // The pages name "Helvetica Neue", which Linux desktops lack; a page then falls back to the
    // standard font, a serif one unless it is set.
    const QString sans = SansSerifFamily();
    page->settings()->setFontFamily(QWebEngineSettings::StandardFont, sans);
    page->settings()->setFontFamily(QWebEngineSettings::SansSerifFont, sans);

    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("brelvoLinks"), new LinkBridge(this));
    InstallLinkScript(QWebEngineScript::MainWorld);

    // The engine's loading signals are not to be trusted for loads that follow each other within
    // milliseconds: a load cut off by the next one may end with either address, and the end of
    // the newest may never be reported. A page given as text therefore counts as loaded when the
    // page itself reports that it is ready (PageReadyFromPage), or when the engine reports the
    // success of exactly that page; a web address when the engine reports its end.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        qCDebug(lcHtmlView) << m_pageId << "engine" << info.status() << info.url() << "expecting"
                            << m_expected << m_loading << info.errorCode() << "renderer"
                            << this->page()->renderProcessPid();
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            if (m_loading && info.url() == m_expected)
                m_engineStarted = true;
            return;
        }
        if (!m_loading)
            return;
        if (!OwnPageLoading()) {
            OnLoadFinished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
            return;
        }
        if (info.url() != m_expected)
            return;
        // A renderer that ends while it reads the page may come to the view only as the load's end
        // (the engine does not always report the end of a renderer it started for the page), and
        // the engine may report that end as a success: a page without a renderer is not shown.
        const bool rendererGone = m_rendererGone || this->page()->renderProcessPid() == 0;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !rendererGone)
            OnLoadFinished(true);
        else if (rendererGone)
            LoadAgain(QStringLiteral("its renderer ended while it was loading"));
        // The engine reports no start while a load runs, and may report the end of a run with the
        // newest address: a failure of a load it cut off (its error page still loading when the
        // newest began) comes with this page's address. Without the start of this very load the
        // failure is this page's only when the page is gone from the store; otherwise the watchdog
        // looks at the page.
        else if (m_engineStarted || !PageStore::Holds(m_expected.path()))
            LoadAgain(QStringLiteral("its load ended with status %1").arg(int(info.status())));
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this] { ++m_progressTicks; });
    // The engine may name a renderer's process and then report its end at once (a helper program
    // that cannot run, or is stopped as it starts): the process named is no sign that a page can
    // show. A renderer lives once it has shown something of a page, which its title tells first:
    // the page's address as the renderer takes the page on (each load has an address of its own),
    // then the title the page gives itself.
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
        if (pid != 0)
            m_rendererGone = false;
    });
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        qCDebug(lcHtmlView) << m_pageId << "title" << title;
        RendererShowed();
    });
    // A page whose renderer ended is served again at once, once the engine is done reporting the
    // end (a load failure it reports for the same page serves it again first). Where renderers end
    // one after the other before they show anything, whatever page loads then is given up.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                qCDebug(lcHtmlView) << m_pageId << "renderer ended" << status << code << "shown"
                                    << m_rendererShowed;
                m_rendererGone = true;
                if (!std::exchange(m_rendererShowed, false))
                    ++m_endedUnseen;
                HoldFocusBack(true);
                if (!OwnPageLoading())
                    return;
                QTimer::singleShot(0, this, [this, page = m_expected, status] {
                    if (OwnPageLoading() && (m_expected == page || m_endedUnseen >= kEndedUnseenToGiveUp))
                        LoadAgain(QStringLiteral("its renderer ended with status %1").arg(int(status)));
                });
            });
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &HtmlView::OnWatchdog);
    connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
        m_printer.reset();
        if (!ok && m_printAsked)
            TellPrintFailed();
        m_printAsked = false;
        m_printFailure.clear();
    });
}

QString HtmlView::SansSerifFamily()
{
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    return QFontInfo(font).family();
}

HtmlView::~HtmlView()
{
    PageStore::Remove(m_expected.path());
    // The engine prints on a thread of its own that nothing can stop or wait for from here, and it
    // writes through the printer to the end. A printer whose view goes first (the window closed
    // while it printed) is therefore kept for the rest of the run, past the exit's destructors.
    if (m_printer) {
        static auto *outlived = new std::vector<std::unique_ptr<QPrinter>>;
        outlived->push_back(std::move(m_printer));
    }
}

QWebEngineProfile *HtmlView::PrivateProfile()
{
    // Parented to the application, so that it outlives every view that uses it.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        WebRendering::Choose();
        profile = new QWebEngineProfile(qApp);
    }
    return profile;
}

void HtmlView::InstallLinkScript(quint32 world)
{
    QWebEngineScriptCollection &scripts = page()->scripts();
    for (const QWebEngineScript &old : scripts.find(QStringLiteral("brelvo-links")))
        scripts.remove(old);
    QWebEngineScript links;
    links.setName(QStringLiteral("brelvo-links"));
    links.setSourceCode(LinkScriptSource());
    links.setInjectionPoint(QWebEngineScript::DocumentCreation);
    links.setWorldId(world);
    links.setRunsOnSubFrames(false);
    scripts.insert(links);
    page()->setWebChannel(m_channel, world);
}

void HtmlView::SetPageScripts(bool on)
{
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
    // Switching scripts off applies to the page's own world only: the link reporting then runs in
    // a world of its own, where it still sees every click (from the next page loaded on).
    InstallLinkScript(on ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld);
}

void HtmlView::SetPageProcessNotice(QObject *owner, std::function<void()> notice)
{
    pageProcessNotice() = {owner, std::move(notice)};
}

void HtmlView::SetCancelLoad(CancelLoadHook hook)
{
    m_hook = std::move(hook);
}

void HtmlView::LoadPage(const QString &html)
{
    m_pendingScripts.clear();
    m_attempts = 0;
    m_loading = true;
    m_rendererLived = false;
    ServePage(html.toUtf8());
}

bool HtmlView::OwnPageLoading() const
{
    return m_loading && m_expected.scheme() == QLatin1String(kPageScheme);
}

void HtmlView::ServePage(const QByteArray &html)
{
    // Every load has an address of its own, so that nothing the engine still reports of an
    // earlier one can be taken for it.
    static quint64 generation = 0;
    if (m_expected.scheme() == QLatin1String(kPageScheme))
        PageStore::Remove(m_expected.path());
    const QString path = m_pageId + QLatin1Char('/') + QString::number(++generation);
    m_html = html;
    PageStore::Put(path, m_html);
    m_expected = QUrl(QLatin1String(kPageScheme) + QLatin1Char(':') + path);
    ++m_attempts;
    m_engineStarted = false;
    m_stillFor.start();
    m_probing = false;
    m_nodesSeen = -1;
    m_readSeen = false;
    m_progressSeen = m_progressTicks;
    // The engine starts a new renderer for the page when the last one ended.
    m_rendererGone = false;
    m_watchdog.start(m_checkEveryMs);
    page()->load(m_expected);
}

void HtmlView::OnWatchdog()
{
    if (!OwnPageLoading()) {
        m_probing = false;
        return;
    }
    if (!m_probing) {
        ProbePage();
        return;
    }
    m_probing = false;
    qCDebug(lcHtmlView) << m_pageId << "no answer" << m_rendererGone << page()->renderProcessPid();
    // The renderer answers only between the tasks of its page: one that says nothing is in the
    // middle of one (a page of megabytes being parsed, a long script, a machine busy with other
    // work), which is no reason to start the page again, or it is gone, which the engine reports.
    if (m_rendererGone) {
        LoadAgain(QStringLiteral("its renderer ended"));
        return;
    }
    GettingOn(EngineMoved());
}

void HtmlView::GettingOn(bool progressed)
{
    m_progressSeen = m_progressTicks;
    if (progressed)
        m_stillFor.start();
    if (m_stillFor.elapsed() >= m_longestLoadMs) {
        LoadAgain(QStringLiteral("it showed no progress for %1 ms").arg(m_longestLoadMs));
        return;
    }
    m_watchdog.start(m_checkEveryMs);
}

bool HtmlView::EngineMoved()
{
    return m_progressTicks != m_progressSeen;
}

void HtmlView::ProbePage()
{
    // Asked in a world of the view's own, which runs whether or not the page's scripts may.
    static const QString question = QStringLiteral("({href: location.href, state: document.readyState,"
                                                   " nodes: document.getElementsByTagName('*').length})");
    m_probing = true;
    const quint64 probe = ++m_probe;
    m_watchdog.start(std::min(kAnswerWithinMs, m_checkEveryMs));
    const std::weak_ptr<int> alive = m_alive;
    page()->runJavaScript(question, QWebEngineScript::ApplicationWorld,
                          [this, alive, probe](const QVariant &answer) {
                              if (!alive.expired())
                                  ProbeAnswered(probe, answer);
                          });
}

void HtmlView::ProbeAnswered(quint64 probe, const QVariant &answer)
{
    if (!m_probing || probe != m_probe || !OwnPageLoading())
        return;
    m_probing = false;
    m_watchdog.stop();
    const QVariantMap said = answer.toMap();
    const QUrl shown(said.value(QStringLiteral("href")).toString());
    const bool ours = shown.scheme() == m_expected.scheme() && shown.path() == m_expected.path();
    const bool reading = said.value(QStringLiteral("state")).toString() == QLatin1String("loading");
    const qint64 nodes = said.value(QStringLiteral("nodes")).toLongLong();
    qCDebug(lcHtmlView) << m_pageId << "probe" << said << "expecting" << m_expected << m_engineStarted
                        << EngineMoved();
    // Only our page's own answers count: the page it replaces answers until ours is begun, and its
    // size says nothing of how far ours has got.
    const bool grown = ours && nodes > m_nodesSeen;
    if (ours)
        m_nodesSeen = std::max(m_nodesSeen, nodes);
    const bool readOnce = ours && !reading && !std::exchange(m_readSeen, ours && !reading);
    // Not begun yet but started by the engine: the engine is still bringing it to the renderer.
    // Read but not reported ready: the report may be on its way, once.
    if ((ours && reading && (grown || EngineMoved())) || (!ours && (m_engineStarted || EngineMoved())) ||
        readOnce) {
        GettingOn((ours && reading && grown) || EngineMoved());
        return;
    }
    LoadAgain(!ours     ? QStringLiteral("its renderer had not begun it")
              : reading ? QStringLiteral("it stopped growing before it was ready")
                        : QStringLiteral("it was read but never reported ready"));
}

void HtmlView::LoadAgain(const QString &why)
{
    if (m_attempts >= 2 || m_endedUnseen >= kEndedUnseenToGiveUp) {
        // Loaded twice and still nothing, or renderers that end as they start: stop waiting, so
        // that nothing that waits for the view waits for ever; the next page starts afresh. Where
        // no renderer lived for either load and the one the engine tried is gone, no page can show
        // in this view: the operator hears of it.
        m_pageProcessFailed = !m_rendererLived && (m_rendererGone || page()->renderProcessPid() == 0);
        DebugNotes::Record(
            QStringLiteral("HTML view %1: the page did not load (%2); given up%3")
                .arg(objectName().isEmpty() ? m_pageId : objectName(), why,
                     m_pageProcessFailed ? QStringLiteral(": no page process could be started") : QString()));
        if (const PageProcessNotice hook = pageProcessNotice();
            m_pageProcessFailed && hook.owner && hook.notice)
            hook.notice();
        OnLoadFinished(false);
        return;
    }
    DebugNotes::Record(QStringLiteral("HTML view %1: the page is loaded again (%2)")
                           .arg(objectName().isEmpty() ? m_pageId : objectName(), why));
    ServePage(m_html);
}

void HtmlView::PageReadyFromPage(const QString &url)
{
    qCDebug(lcHtmlView) << m_pageId << "ready" << url << "expecting" << m_expected << m_loading;
    if (!OwnPageLoading())
        return;
    const QUrl reported(url);
    if (reported.scheme() == m_expected.scheme() && reported.path() == m_expected.path())
        OnLoadFinished(true);
}

void HtmlView::LoadURL(const QString &url)
{
    if (!IsWebAddress(url))
        return;
    m_watchdog.stop();
    m_probing = false;
    if (m_expected.scheme() == QLatin1String(kPageScheme))
        PageStore::Remove(m_expected.path());
    m_html.clear();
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

void HtmlView::HoldFocusBack(bool hold)
{
    // The engine gives the keyboard focus to a view whose renderer ended, and activates its window,
    // as soon as the view loads a page again: an operator typing in another window would find his
    // keys in a page that may never show. A disabled view it leaves alone; and while its renderer is
    // gone there is nothing in it to click or type into.
    if (hold == m_focusHeldBack)
        return;
    m_focusHeldBack = hold;
    setEnabled(!hold);
}

void HtmlView::RendererShowed()
{
    m_rendererShowed = true;
    m_rendererLived = true;
    m_endedUnseen = 0;
    m_pageProcessFailed = false;
}

void HtmlView::OnLoadFinished(bool ok)
{
    m_watchdog.stop();
    m_probing = false;
    m_loading = false;
    if (ok)
        HoldFocusBack(false);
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
        m_printAsked = true;
        StartPrint();
        return;
    }
    auto *dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result != QDialog::Accepted) {
            m_printer.reset();
            return;
        }
        m_printAsked = true;
        StartPrint();
    });
    dialog->open();
}

void HtmlView::PrintTo(std::unique_ptr<QPrinter> printer)
{
    m_printer = std::move(printer);
    m_printAsked = false;
    StartPrint();
}

void HtmlView::StartPrint()
{
    // The engine takes a print of a page whose renderer ended (and no page given since) for one
    // that came out empty, and its print thread then reads that nothing and brings the whole
    // program down. Such a print fails here, reported as the engine reports one that failed.
    if (m_rendererGone) {
        m_printFailure = QStringLiteral("its page process ended");
        DebugNotes::Record(QStringLiteral("HTML view %1: not printed (%2)")
                               .arg(objectName().isEmpty() ? m_pageId : objectName(), m_printFailure));
        QTimer::singleShot(0, this, [this] { emit printFinished(false); });
        return;
    }
    print(m_printer.get());
}

void HtmlView::TellPrintFailed()
{
    const QString why = m_printFailure.isEmpty() ? QString() : QStringLiteral(": ") + m_printFailure;
    modGlobals::OpenBoxInFront(window(), [why](QWidget *parent) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Print"),
                                    QStringLiteral("The page could not be printed%1.").arg(why),
                                    QMessageBox::Ok, parent);
        box->setObjectName(QStringLiteral("PrintFailed"));
        box->setTextFormat(Qt::PlainText);
        return box;
    });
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
    // The page this view is loading is its own, whatever the engine calls the navigation (a
    // load given again may come as a reload).
    if (url.scheme() == QLatin1String(kPageScheme))
        return url == m_expected;
    // A navigation the page started without a link the script saw (a form, a script setting
    // the location): the hook still decides, from Chromium's form of the address.
    const QString text = url.toString();
    if (m_hook && m_hook(text))
        return false;
    return IsWebAddress(text);
}

#include "htmlview.moc"
