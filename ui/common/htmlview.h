#pragma once
// The one HTML view of the client. Pages are built by the models as whole HTML texts and
// talk back to their window only through links: every link the page follows (a click on an
// anchor, or a call of window.open) reaches the view's cancel-load hook with the link text
// exactly as the page wrote it. Chromium would lower-case and reparse addresses such as
// "chat://12345" or "wrap://Sale Done", so the page reports them itself through a web channel
// instead of the view trusting the navigation's QUrl.
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <memory>

class QPrinter;
class QWebChannel;
class QWebEngineProfile;

class HtmlView : public QWebEngineView
{
    Q_OBJECT
public:
    // Given the address the page is about to follow; True cancels it.
    using CancelLoadHook = std::function<bool(const QString &url)>;

    // The view shows its pages in the given profile; nullptr is the application's default one.
    // Pages given as text and link reporting work the same in every profile.
    explicit HtmlView(QWidget *parent = nullptr, QWebEngineProfile *profile = nullptr);
    ~HtmlView() override;

    // An off-the-record profile of the application's own (no cookies or cache on disk), made on
    // first use and kept for the whole run; for views that show outside web pages.
    static QWebEngineProfile *PrivateProfile();

    void SetCancelLoad(CancelLoadHook hook);

    // Whether the pages' own scripts run (from the next page loaded on). Links reach the hook
    // either way.
    void SetPageScripts(bool on);
    // The desktop's sans-serif font: every view's standard and sans-serif font.
    static QString SansSerifFamily();

    // Shows an HTML page given as text, without a base location. Pages of any size load
    // (served through the view's own scheme, not as a data address).
    void LoadPage(const QString &html);
    // Loads a web address (http or https) in the view.
    void LoadURL(const QString &url);
    // Runs a script in the page. A script given while a page is still loading runs once that
    // page has loaded; a later LoadPage drops scripts meant for the page it replaces.
    void ExecuteJavaScript(const QString &script);

    // Prints the page, after the print dialog when asked to. A print that fails is told to the
    // operator in a box.
    void Print(bool showPrintDialog = true);
    // Prints to the printer given, which the view keeps until printFinished: the engine prints
    // from a thread of its own, after whoever started the print may have stopped waiting. While the
    // view's renderer is gone (it ended, and no page was given since) there is nothing to print:
    // printFinished(false) comes without the engine being asked.
    void PrintTo(std::unique_ptr<QPrinter> printer);

    // True while a page given to LoadPage or LoadURL is loading.
    bool IsLoading() const { return m_loading; }
    // Whether the view gave up its last page because no page process could be started for it: none
    // lived after the page was given, and the one the engine tried ended (a limit on the program's
    // address space, a page process that cannot run). A page process lives once it has shown
    // something of a page (its title, first the page's address); one that ends before, even though
    // the engine named its process, did not start. No page shows in the view until one lives again.
    bool PageProcessFailed() const { return m_pageProcessFailed; }
    // Page processes that end before they show anything, this many in a row over whatever pages
    // were given meanwhile, have the page loading given up at once: a page process that cannot
    // live is one that cannot start, and a page given anew for each end would never be given up.
    static constexpr int kEndedUnseenToGiveUp = 2;
    // Called each time a view gives up a page because no page process could be started for it,
    // while owner lives (the last owner set replaces the one before): the owner tells the operator.
    static void SetPageProcessNotice(QObject *owner, std::function<void()> notice);
    // The address of the page being loaded or shown: for a page given as text, its address in
    // the page store.
    QUrl PageAddress() const { return m_expected; }

    // The link text the page reported, before the hook decides; used by the bridge object.
    void LinkFromPage(const QString &url);
    // The page at that address has been parsed and its own scripts have run; used by the bridge.
    void PageReadyFromPage(const QString &url);

    // A page given as text is watched until it reports that it is ready. Every kCheckEveryMs the
    // view looks for a sign that the page is still getting on: its renderer answering (within
    // kAnswerWithinMs) that it is reading the page and the page has grown, the engine reporting
    // progress or working on the load it started, or a renderer that lives but is too busy to
    // answer (parsing a page of megabytes, running a long script, on a machine busy with other
    // work). A page that grows, or whose load the engine moves on, is never loaded again, however
    // long it takes; one that shows neither for kLongestLoadMs is. A page whose renderer ended is
    // served again at once; one whose renderer answers but shows no progress (it never began the
    // page, the page stopped growing, or it was read but not reported ready at two checks in a
    // row) is served again at the check. A page served again that still does not come within the
    // same bounds is given up, so that nothing waits for the view for ever.
    static constexpr int kCheckEveryMs = 5000;
    static constexpr int kAnswerWithinMs = 3000;
    static constexpr int kLongestLoadMs = 120000;
    // Other bounds, from the next check on; a page loading now has its longest wait from now.
    void SetReadyTimeouts(int checkEveryMs, int longestMs)
    {
        m_checkEveryMs = checkEveryMs;
        m_longestLoadMs = longestMs;
        m_stillFor.start();
    }

signals:
    // A load that LoadPage or LoadURL started has ended.
    void PageLoaded(bool ok);

private:
    class Page;
    friend class Page;

    bool NavigationRequested(const QUrl &url, bool mainFrame, bool ownLoad);
    void FollowLink(const QString &url);
    void OnLoadFinished(bool ok);
    bool OwnPageLoading() const;
    void ServePage(const QByteArray &html);
    void LoadAgain(const QString &why);
    void OnWatchdog();
    // The page gave a sign that it is getting on (progressed: it grew, or the engine moved its
    // load on): watched again at the next check, or served again once it has gone its longest
    // time without progress.
    void GettingOn(bool progressed);
    // Whether the engine has shown progress on the load since the watchdog last looked.
    bool EngineMoved();
    // Asks the page how far it has got; the answer comes to ProbeAnswered.
    void ProbePage();
    void ProbeAnswered(quint64 probe, const QVariant &answer);
    // The link-reporting script and its web channel, in that script world.
    void InstallLinkScript(quint32 world);
    // Keeps the engine from handing the view the focus, from when its renderer ends until a page
    // has loaded again.
    void HoldFocusBack(bool hold);
    // Hands m_printer's print to the engine, or fails it where the renderer is gone.
    void StartPrint();
    void TellPrintFailed();
    // The renderer has shown something of a page: it lives.
    void RendererShowed();

    CancelLoadHook m_hook;
    QWebChannel *m_channel = nullptr;
    QString m_pageId;
    QUrl m_expected;   // the address of the load this view started itself
    QByteArray m_html; // the page given as text that m_expected serves
    bool m_loading = false;
    int m_attempts = 0;
    bool m_engineStarted = false; // the engine has reported the start of the newest load
    QElapsedTimer m_stillFor;     // since the newest load was served or last showed progress
    QTimer m_watchdog;
    quint64 m_probe = 0;              // the newest question asked of the page
    bool m_probing = false;           // the watchdog waits for its answer
    qint64 m_nodesSeen = -1;          // how many elements our page had when it last answered
    bool m_readSeen = false;          // the last answer found the page read but not reported ready
    quint64 m_progressTicks = 0;      // the engine's progress reports so far
    quint64 m_progressSeen = 0;       // ... when the watchdog last looked
    bool m_rendererGone = false;      // the renderer ended and no new one has started
    bool m_rendererLived = false;     // a renderer has shown something since the newest LoadPage
    bool m_rendererShowed = false;    // the renderer now running has shown something
    int m_endedUnseen = 0;            // renderers in a row that ended before they showed anything
    bool m_pageProcessFailed = false; // the last page was given up for want of a renderer
    bool m_focusHeldBack = false;     // disabled by HoldFocusBack
    // Answers that come after the view is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    int m_checkEveryMs = kCheckEveryMs;
    int m_longestLoadMs = kLongestLoadMs;
    QStringList m_pendingScripts;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printAsked = false; // the operator asked for the print running (Print), not a caller
    QString m_printFailure;    // why the print running failed before the engine had it
};
