#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <csignal>
#include <functional>
#include <optional>

#include "core/debugnotes.h"
#include "support/pagescript.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/pagestore.h"

namespace {

// The chats board's own script: a box opens its link in the same view.
const QString kBoardScript =
    QStringLiteral("<script lang='javascript'>function showChat(id){window.open(id,'_self');}</script>");

bool LoadAndWait(HtmlView &view, const QString &html)
{
    QSignalSpy loaded(&view, &HtmlView::PageLoaded);
    view.LoadPage(html);
    // A new view's first page starts a renderer for it.
    return loaded.wait(kStuckMs) && loaded.first().first().toBool();
}

// Tests that print do so at this resolution.
constexpr int kPrintDpi = 150;

// A printer that writes a PDF file.
std::unique_ptr<QPrinter> PdfPrinter(const QString &file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The engine draws every page at the printer's resolution: at 1200 dots an inch a page takes
    // seconds, and minutes on a loaded machine, for nothing these tests look at.
    printer->setResolution(kPrintDpi);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

bool IsPdf(const QString &file)
{
    QFile out(file);
    return out.open(QIODevice::ReadOnly) && out.read(4) == "%PDF";
}

// A real mouse click in the middle of the element with the given id.
void ClickElement(HtmlView &view, const QString &id)
{
    const QVariantList box =
        RunScript(view,
                  QStringLiteral("(function(){var r=document.getElementById('%1')"
                                 ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                      .arg(id))
            .toList();
    QCOMPARE(box.size(), 2);
    const QPoint at(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
    QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

// Asks the page with a wait too short for its answer, from a frame of its own that is gone by the
// time the answer comes.
[[gnu::noinline]] QVariant AskBriefly(HtmlView &view, const QString &script)
{
    return RunScript(view, script, QWebEngineScript::ApplicationWorld, 50);
}

// Runs action with a known pattern on the stack just below the caller's, where the frame of a
// function the caller has returned from was; false when something wrote into it meanwhile.
[[gnu::noinline]] bool StackUntouchedDuring(const std::function<void()> &action)
{
    volatile unsigned char pattern[64 * 1024];
    for (volatile unsigned char &b : pattern)
        b = 0x5a;
    action();
    for (const volatile unsigned char &b : pattern)
        if (b != 0x5a)
            return false;
    return true;
}

// Serves the views' pages as the page store does, each a while after the engine asked for it, and
// holds a script that pages may ask for (at "held/part") before it serves it empty: a
// page on its way to the renderer, then a page whose reading waits for a part of it.
class HoldingStore : public QWebEngineUrlSchemeHandler
{
public:
    static constexpr char kPart[] = "held/part";
    int pageHeldMs = 0;
    int partHeldMs = 0;

    // Of the part's requests from now on, only the next is held; later ones are served at once.
    void HoldNextPartOnly() { m_partsToHold = 1; }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QPointer<QWebEngineUrlRequestJob> held(job);
        const bool part = job->requestUrl().path().endsWith(QLatin1Char('/') + QLatin1String(kPart));
        int heldMs = pageHeldMs;
        if (part) {
            heldMs = m_partsToHold != 0 ? partHeldMs : 0;
            if (m_partsToHold > 0)
                --m_partsToHold;
        }
        QTimer::singleShot(heldMs, this, [this, held, part] {
            if (!held)
                return;
            if (!part) {
                m_store.requestStarted(held);
                return;
            }
            auto *buffer = new QBuffer(held);
            buffer->open(QIODevice::ReadOnly);
            held->reply("text/javascript", buffer);
        });
    }

private:
    PageStore m_store;
    int m_partsToHold = -1; // every one
};

// A view in a profile of its own, whose pages the holding store serves, shown.
struct HeldView
{
    HeldView()
    {
        view.resize(400, 300);
        view.show();
    }
    QWebEngineProfile profile;
    // Installed before the view is made, which would install the page store itself.
    HoldingStore *store = [this] {
        auto *held = new HoldingStore;
        held->setParent(&profile);
        profile.installUrlSchemeHandler(PageStore::kScheme, held);
        return held;
    }();
    HtmlView view{nullptr, &profile};
};

// How far the engine is with the page before when the next page comes.
enum Before { BeforeDone, BeforeJustRead, BeforeFinishesLate };

} // namespace

class TestHtmlView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<HtmlView>();
        m_view->resize(800, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_heard.clear();
        m_cancel = true;
        m_view->SetCancelLoad([this](const QString &url) {
            m_heard << url;
            return m_cancel;
        });
    }
    void cleanup() { m_view.reset(); }

    void linksReachTheHookAsWritten_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chat link") << "<a id='t' href='chat://12345'>Take</a>"
                                   << "chat://12345";
        QTest::newRow("wrap-up with blanks and ampersand")
            << "<a id='t' href='wrap://Sale Done &amp; more'>Done</a>"
            << "wrap://Sale Done & more";
        QTest::newRow("keyword with blank") << "<a id='t' href='kw://Two Words'>Two Words</a>"
                                            << "kw://Two Words";
        QTest::newRow("board box through window.open")
            << "<div id='t' onclick=\"showChat('chat://12345')\">Waiting</div>"
            << "chat://12345";
        QTest::newRow("wrap-up button through window.open")
            << "<button id='t' onclick=\"window.open('wrap://Call%20Back','_self')\">Call Back</button>"
            << "wrap://Call%20Back";
        QTest::newRow("response link keeps its form") << "<a id='t' href='http://resp5'>Use</a>"
                                                      << "http://resp5";
        QTest::newRow("text inside a link") << "<a href='chat://7'><b id='t'>Bold</b></a>"
                                            << "chat://7";
        QTest::newRow("link meant for a new window")
            << "<a id='t' target='_blank' href='kw://New Window'>x</a>"
            << "kw://New Window";
    }
    void linksReachTheHookAsWritten()
    {
        QFETCH(QString, element);
        QFETCH(QString, expected);
        const QString page = QStringLiteral("<html><head>") + kBoardScript +
                             QStringLiteral("<style>#t{font-size:40px;display:inline-block;padding:10px}"
                                            "</style></head><body>") +
                             element + QStringLiteral("</body></html>");
        QVERIFY(LoadAndWait(*m_view, page));
        ClickElement(*m_view, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(m_heard, QStringList{expected}, 10000);
        // Cancelled: the view still shows its own page.
        QCOMPARE(RunScript(*m_view, QStringLiteral("document.getElementById('t') !== null")).toBool(), true);
    }

    void ownPageLoadIsNeverOfferedToTheHook()
    {
        QVERIFY(LoadAndWait(*m_view,
                            QStringLiteral("<html><head><title>Board</title></head><body>x</body></html>")));
        QCOMPARE(m_view->title(), QStringLiteral("Board"));
        QVERIFY(m_heard.isEmpty());
        // The same page loaded twice is a new load, not a no-op.
        QVERIFY(LoadAndWait(*m_view,
                            QStringLiteral("<html><head><title>Board</title></head><body>x</body></html>")));
        QVERIFY(m_heard.isEmpty());
    }

    void scriptLinksAreReportedNotRun()
    {
        QVERIFY(LoadAndWait(
            *m_view,
            QStringLiteral("<html><head><title>Kept</title></head><body>"
                           "<a id='t' style='font-size:40px' href='javascript:document.title=\"ran\"'>"
                           "x</a></body></html>")));
        ClickElement(*m_view, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(m_heard.size(), 1, 10000);
        QCOMPARE(m_heard.first(), QStringLiteral("javascript:document.title=\"ran\""));
        QCOMPARE(RunScript(*m_view, QStringLiteral("document.title")).toString(), QStringLiteral("Kept"));
    }

    void linkNotCancelledOutsideTheWebStaysInTheView()
    {
        m_cancel = false;
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body><a id='t' style='font-size:40px' "
                                                    "href='mailto:a@b.example'>mail</a></body></html>")));
        const QUrl shown = m_view->url();
        QSignalSpy started(m_view->page(), &QWebEnginePage::loadStarted);
        ClickElement(*m_view, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(m_heard, QStringList{QStringLiteral("mailto:a@b.example")}, 10000);
        QTest::qWait(200);
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_view->url(), shown);
    }

    void webLinkNotCancelledLoadsInTheView()
    {
        // A one-page web server on the loopback address.
        QTcpServer web;
        QVERIFY(web.listen(QHostAddress::LocalHost));
        connect(&web, &QTcpServer::newConnection, &web, [&web] {
            QTcpSocket *socket = web.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                              "<html><head><title>Visitor Page</title></head><body>page</body></html>");
                socket->disconnectFromHost();
            });
        });
        m_cancel = false;
        const QString address = QStringLiteral("http://127.0.0.1:%1/shop?a=1").arg(web.serverPort());
        QVERIFY(LoadAndWait(*m_view,
                            QStringLiteral("<html><body><a id='t' style='font-size:40px' href='%1'>shop</a>"
                                           "</body></html>")
                                .arg(address)));
        QSignalSpy loaded(m_view.get(), &HtmlView::PageLoaded);
        ClickElement(*m_view, QStringLiteral("t"));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(m_heard, QStringList{address});
        QCOMPARE(m_view->title(), QStringLiteral("Visitor Page"));
    }

    // The pages name only "Helvetica Neue"; without it on the desktop they must read in the
    // desktop's sans-serif font, not in the serif one that the engine falls back to by default.
    void pagesFallBackToTheDesktopsSansSerif()
    {
        const QString text = QStringLiteral("Wide and narrow: WWW iii 0123");
        QVERIFY(LoadAndWait(*m_view,
                            QStringLiteral("<html><body style='font-size:16px'>"
                                           "<span id='page' style='font-family:Helvetica Neue'>%1</span><br>"
                                           "<span id='plain'>%1</span><br>"
                                           "<span id='sans' style='font-family:sans-serif'>%1</span><br>"
                                           "<span id='serif' style='font-family:serif'>%1</span>"
                                           "</body></html>")
                                .arg(text)));
        const auto width = [this](const char *id) {
            return RunScript(*m_view,
                             QStringLiteral("document.getElementById('%1').getBoundingClientRect().width")
                                 .arg(QLatin1String(id)))
                .toDouble();
        };
        QCOMPARE(width("page"), width("sans"));
        QCOMPARE(width("plain"), width("sans"));
        if (width("serif") != width("sans"))
            QVERIFY(width("page") != width("serif"));
        QCOMPARE(m_view->page()->settings()->fontFamily(QWebEngineSettings::StandardFont),
                 HtmlView::SansSerifFamily());
    }

    void scriptsWaitForThePageTheyAreMeantFor()
    {
        QSignalSpy loaded(m_view.get(), &HtmlView::PageLoaded);
        m_view->LoadPage(QStringLiteral("<html><body><p id='p'>old</p></body></html>"));
        m_view->ExecuteJavaScript(QStringLiteral("document.getElementById('p').textContent='set'"));
        QVERIFY(loaded.wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(*m_view, QStringLiteral("document.getElementById('p').textContent")).toString(),
            QStringLiteral("set"), 5000);

        // A script for a page that a new one replaces before it has loaded is dropped.
        m_view->LoadPage(QStringLiteral("<html><body><p id='p'>first</p></body></html>"));
        m_view->ExecuteJavaScript(QStringLiteral("document.body.setAttribute('data-x','stale')"));
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body><p id='p'>second</p></body></html>")));
        QCOMPARE(RunScript(*m_view, QStringLiteral("document.getElementById('p').textContent")).toString(),
                 QStringLiteral("second"));
        QVERIFY(RunScript(*m_view, QStringLiteral("document.body.getAttribute('data-x')")).isNull());
    }

    // Pages given within a millisecond of each other, with scripts between them, as a chat window
    // does when a line, a switch and a wrap-up arrive together: the view ends up showing the newest
    // page with exactly the scripts given after it, whatever the engine reports of the loads it
    // cut off.
    void newestOfQuickLoadsIsShownWithItsScripts_data()
    {
        QTest::addColumn<int>("pageMs");        // how long each page's own script keeps the engine busy
        QTest::addColumn<bool>("engineSilent"); // the engine never reports the end of a load
        QTest::addColumn<bool>("storeDropped"); // the newest page leaves the store before it is read
        QTest::newRow("fast engine") << 0 << false << false;
        QTest::newRow("slow engine") << 300 << false << false;
        QTest::newRow("end of load never reported") << 0 << true << false;
        QTest::newRow("slow engine, end never reported") << 300 << true << false;
        QTest::newRow("page gone from the store while loading") << 0 << false << true;
    }
    void newestOfQuickLoadsIsShownWithItsScripts()
    {
        QFETCH(int, pageMs);
        QFETCH(bool, engineSilent);
        QFETCH(bool, storeDropped);
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body>warm</body></html>")));
        if (engineSilent)
            disconnect(m_view->page(), &QWebEnginePage::loadingChanged, m_view.get(), nullptr);
        const auto page = [pageMs](const QString &text) {
            return QStringLiteral("<html><head><script>var t=Date.now();while(Date.now()-t<%1){}</script>"
                                  "</head><body><p id='p'>%2</p><p id='runs'></p></body></html>")
                .arg(pageMs)
                .arg(text);
        };
        m_view->LoadPage(page(QStringLiteral("first")));
        m_view->ExecuteJavaScript(QStringLiteral("document.body.setAttribute('data-one','stale')"));
        m_view->LoadPage(page(QStringLiteral("second")));
        m_view->ExecuteJavaScript(QStringLiteral("document.body.setAttribute('data-two','stale')"));
        m_view->LoadPage(page(QStringLiteral("third")));
        const QUrl third = m_view->PageAddress();
        if (storeDropped)
            PageStore::Remove(third.path());
        m_view->ExecuteJavaScript(QStringLiteral("document.body.setAttribute('data-three','set')"));
        m_view->ExecuteJavaScript(QStringLiteral("document.getElementById('runs').textContent+='+'"));

        // The engine fails a page that is not there with an error page, which takes a renderer of its
        // own, slow to start on a loaded machine; the page is shown in its own time once served again.
        if (storeDropped)
            QTRY_VERIFY_WITH_TIMEOUT(m_view->PageAddress() != third, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->IsLoading(), 10000);
        const auto read = [this](const QString &script) { return RunScript(*m_view, script).toString(); };
        QTRY_COMPARE_WITH_TIMEOUT(read(QStringLiteral("document.getElementById('runs').textContent")),
                                  QStringLiteral("+"), 5000);
        QCOMPARE(read(QStringLiteral("document.getElementById('p').textContent")), QStringLiteral("third"));
        QCOMPARE(read(QStringLiteral("document.body.getAttribute('data-three')")), QStringLiteral("set"));
        QVERIFY(RunScript(*m_view, QStringLiteral("document.body.getAttribute('data-one')")).isNull());
        QVERIFY(RunScript(*m_view, QStringLiteral("document.body.getAttribute('data-two')")).isNull());
        // Later scripts go straight to the page shown.
        m_view->ExecuteJavaScript(QStringLiteral("document.getElementById('runs').textContent+='+'"));
        QTRY_COMPARE_WITH_TIMEOUT(read(QStringLiteral("document.getElementById('runs').textContent")),
                                  QStringLiteral("++"), 5000);
    }

    // A page that never comes is loaded once more and then given up, with notes for the debug
    // window: whatever waits for the view is not kept waiting for ever.
    void pageThatNeverComesIsGivenUp()
    {
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body>warm</body></html>")));
        disconnect(m_view->page(), &QWebEnginePage::loadingChanged, m_view.get(), nullptr);
        DebugNotes::Clear();
        QObject owner;
        int told = 0;
        HtmlView::SetPageProcessNotice(&owner, [&told] { ++told; });
        QSignalSpy loaded(m_view.get(), &HtmlView::PageLoaded);
        // The page's own script keeps it from becoming ready for longer than the view waits.
        m_view->SetReadyTimeouts(300, 600);
        m_view->LoadPage(QStringLiteral("<html><body><p>x</p><script>var t=Date.now();"
                                        "while(Date.now()-t<3000){}</script></body></html>"));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(loaded.first().first().toBool(), false);
        QVERIFY(!m_view->IsLoading());
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(notes.contains(QLatin1String("loaded again")), qPrintable(notes));
        QVERIFY2(notes.contains(QLatin1String("given up")), qPrintable(notes));
        // Its renderer ran all along: pages can be shown, and nobody is told otherwise.
        QVERIFY(!m_view->PageProcessFailed());
        QCOMPARE(told, 0);
    }

    // A page whose renderer is too busy to answer the view (held here by a script for longer than
    // the view checks on it, as parsing a page of megabytes holds it on a loaded machine) is waited
    // for, never loaded again; one whose renderer ends is served again at once. Either way the page
    // is shown with the scripts meant for it, with every signal of the engine heard.
    void busyRendererIsWaitedForEndedOneReplaced_data()
    {
        QTest::addColumn<bool>("heldBefore"); // the renderer is held from before the page comes
        QTest::addColumn<bool>("killed");     // the renderer is killed while the page holds it
        QTest::newRow("held from before the page comes") << true << false;
        QTest::newRow("held by the page while it is read") << false << false;
        QTest::newRow("killed while the page holds it") << false << true;
    }
    void busyRendererIsWaitedForEndedOneReplaced()
    {
        QFETCH(bool, heldBefore);
        QFETCH(bool, killed);
        // The engine done with the page before, as it is in a window that has been open a while.
        bool started = false;
        bool finished = false;
        // The engine's signals reach these locals only while this test runs.
        QObject listening;
        connect(m_view->page(), &QWebEnginePage::loadingChanged, &listening,
                [&](const QWebEngineLoadingInfo &info) {
                    const bool ours = info.url() == m_view->PageAddress();
                    started = started || (ours && info.status() == QWebEngineLoadingInfo::LoadStartedStatus);
                    finished = ours && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                });
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body>warm</body></html>")));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
        started = false;
        DebugNotes::Clear();
        QSignalSpy loaded(m_view.get(), &HtmlView::PageLoaded);
        // The view checks on the page many times while the renderer is held.
        constexpr int kCheckEveryMs = 400;
        constexpr int kHeldMs = 6000;
        m_view->SetReadyTimeouts(kCheckEveryMs, HtmlView::kLongestLoadMs);
        // Held until a moment on the clock, so that a page served again is not held longer. The page
        // whose renderer is killed is held from when its script starts (a renderer started for it
        // takes seconds of a loaded machine), so that it still holds when the test finds it.
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + kHeldMs;
        const QString hold = killed ? QStringLiteral("var t=Date.now();while(Date.now()-t<%1){}").arg(kHeldMs)
                                    : QStringLiteral("while(Date.now()<%1){}").arg(until);
        // Asked in the same world as the view asks the page how far it has got, this script is run
        // before the view's question, and the new page cannot begin before it ends.
        if (heldBefore)
            m_view->page()->runJavaScript(hold, QWebEngineScript::ApplicationWorld);
        m_view->LoadPage(QStringLiteral("<html><head><title>held</title></head><body><p id='p'>page</p>"
                                        "<script>%1</script><p>rest</p>"
                                        "</body></html>")
                             .arg(hold));
        m_view->ExecuteJavaScript(
            QStringLiteral("document.getElementById('p').textContent='held script ran'"));
        const QUrl first = m_view->PageAddress();

        if (killed) {
            // The renderer that holds the page: the engine may begin a page in a new renderer, so
            // the one that showed the page before is not it. The page's title reaches the view
            // before its script holds the renderer.
            QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QStringLiteral("held"), kStuckMs);
            const qint64 renderer = m_view->page()->renderProcessPid();
            QVERIFY(renderer > 0);
            QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
            QTRY_VERIFY_WITH_TIMEOUT(m_view->PageAddress() != first, 5000);
            QVERIFY(m_view->IsLoading());
        }
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kHeldMs + kStuckMs);
        QCOMPARE(loaded.first().first().toBool(), true);
        QVERIFY(started);
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(*m_view, QStringLiteral("document.getElementById('p').textContent")).toString(),
            QStringLiteral("held script ran"), 5000);
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        if (killed) {
            QVERIFY2(notes.contains(QLatin1String("renderer ended")), qPrintable(notes));
        } else {
            QCOMPARE(m_view->PageAddress(), first);
            QVERIFY2(!notes.contains(QLatin1String("loaded again")), qPrintable(notes));
        }
    }

    // A page of ours that is read slowly (waiting for a part of it while its own script adds to it)
    // is waited for as long as it grows, however many elements the page it replaces had: that page
    // answers the view's checks while ours is on its way, and its size says nothing of how far ours
    // has got.
    void pageReadSlowlyIsWaitedForWhateverCameBefore_data()
    {
        QTest::addColumn<int>("previousElements");
        QTest::addColumn<int>("onItsWayChecks"); // the page is held this many checks on its way
        QTest::addColumn<int>("longestChecks");  // the view's longest wait without progress; 0: its own
        QTest::newRow("after a small page") << 1 << 4 << 0;
        QTest::newRow("after a page of many elements") << 20000 << 4 << 0;
        QTest::newRow("read for longer than the view waits without progress") << 1 << 0 << 8;
    }
    void pageReadSlowlyIsWaitedForWhateverCameBefore()
    {
        QFETCH(int, previousElements);
        QFETCH(int, onItsWayChecks);
        QFETCH(int, longestChecks);
        HeldView held;
        HtmlView &view = held.view;
        HoldingStore *store = held.store;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The engine done with the page before, so that it reports the start of the next.
        QSignalSpy engineDone(view.page(), &QWebEnginePage::loadFinished);
        QVERIFY(LoadAndWait(view, QStringLiteral("<html><body>") +
                                      QStringLiteral("<i></i>").repeated(previousElements) +
                                      QStringLiteral("</body></html>")));
        QTRY_VERIFY_WITH_TIMEOUT(!engineDone.isEmpty(), kStuckMs);

        DebugNotes::Clear();
        QSignalSpy loaded(&view, &HtmlView::PageLoaded);
        // The view checks on the page several times while it is on its way and while it is read.
        constexpr int kCheckEveryMs = 300;
        const int longestMs = longestChecks > 0 ? longestChecks * kCheckEveryMs : HtmlView::kLongestLoadMs;
        store->pageHeldMs = onItsWayChecks * kCheckEveryMs;
        store->partHeldMs = std::max(10 * kCheckEveryMs, 3 * longestChecks * kCheckEveryMs);
        // The page's way to its renderer (one started for it, slow on a loaded machine) is waited for
        // up to the stuck bound; the row's longest wait without progress holds once the page is read.
        view.SetReadyTimeouts(kCheckEveryMs, std::max(longestMs, kStuckMs));
        view.LoadPage(
            QStringLiteral("<html><head><script>setInterval(function(){"
                           "document.documentElement.appendChild(document.createElement('b'));},50);"
                           "</script><script src='%1'></script></head><body><p id='p'>page</p>"
                           "</body></html>")
                .arg(QLatin1String(HoldingStore::kPart)));
        view.ExecuteJavaScript(QStringLiteral("document.getElementById('p').textContent='script ran'"));
        const QUrl first = view.PageAddress();
        if (longestMs < kStuckMs) {
            QTRY_COMPARE_WITH_TIMEOUT(
                QUrl(RunScript(view, QStringLiteral("location.href")).toString()).path(), first.path(),
                kStuckMs);
            view.SetReadyTimeouts(kCheckEveryMs, longestMs);
        }
        QVERIFY(loaded.wait(store->pageHeldMs + store->partHeldMs + kStuckMs));
        QCOMPARE(loaded.first().first().toBool(), true);
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(!notes.contains(QLatin1String("loaded again")), qPrintable(notes));
        QCOMPARE(view.PageAddress(), first);
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(view, QStringLiteral("document.getElementById('p').textContent")).toString(),
            QStringLiteral("script ran"), 5000);
    }

    // A page whose renderer ends while the page is read is served again at once, not at the view's
    // next check on it, however the engine reports that end: as the renderer's and as a failed load
    // of the page; as the renderer's and as a success, of the page before (which finished loading
    // after the engine had taken up the page) or, on a loaded machine, of the page itself when the
    // page before had only just been read; or only as the renderer's (the engine does not always
    // report the end of a load).
    void endedRendererIsServedAgainAtOnce_data()
    {
        QTest::addColumn<int>("before");        // how far the engine is with the page before
        QTest::addColumn<bool>("loadEndHeard"); // the view hears the engine report the load's end
        QTest::newRow("the renderer's end and the failed load reported") << int(BeforeDone) << true;
        QTest::newRow("the page before just read") << int(BeforeJustRead) << true;
        QTest::newRow("the renderer's end and the success of the page before reported")
            << int(BeforeFinishesLate) << true;
        QTest::newRow("only the renderer's end reported") << int(BeforeDone) << false;
    }
    void endedRendererIsServedAgainAtOnce()
    {
        QFETCH(int, before);
        QFETCH(bool, loadEndHeard);
        HeldView held;
        HtmlView &view = held.view;
        HoldingStore *store = held.store;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The page before is reported ready once it is read; an image it shows keeps the engine
        // loading it a while longer, while the page is on its way.
        constexpr int kBeforeFinishesMs = 1000;
        store->partHeldMs = kBeforeFinishesMs;
        QSignalSpy engineDone(view.page(), &QWebEnginePage::loadFinished);
        QVERIFY(LoadAndWait(
            view, QStringLiteral("<html><body>warm%1</body></html>")
                      .arg(before == BeforeFinishesLate
                               ? QStringLiteral("<img src='%1'>").arg(QLatin1String(HoldingStore::kPart))
                               : QString())));
        if (before == BeforeFinishesLate)
            store->pageHeldMs = 3 * kBeforeFinishesMs;
        else if (before == BeforeDone)
            QTRY_VERIFY_WITH_TIMEOUT(!engineDone.isEmpty(), kStuckMs);
        if (!loadEndHeard)
            disconnect(view.page(), &QWebEnginePage::loadingChanged, &view, nullptr);

        DebugNotes::Clear();
        QSignalSpy loaded(&view, &HtmlView::PageLoaded);
        // The view's next check comes long after this test has stopped waiting for the page: the
        // page's renderer found at most kStuckMs after the page was served, ended there, and its
        // new one given kStuckMs to start and show the page.
        constexpr int kNextCheckMs = 3 * kStuckMs;
        view.SetReadyTimeouts(kNextCheckMs, kNextCheckMs);
        // The page's first renderer waits for a part of it that never comes; the renderer of the
        // page served again gets it at once.
        store->partHeldMs = 2 * kNextCheckMs;
        store->HoldNextPartOnly();
        view.LoadPage(QStringLiteral("<html><head><title>held</title><script src='%1'></script></head>"
                                     "<body><p id='p'>page</p></body></html>")
                          .arg(QLatin1String(HoldingStore::kPart)));
        view.ExecuteJavaScript(QStringLiteral("document.getElementById('p').textContent='script ran'"));
        const QUrl first = view.PageAddress();
        // The renderer that reads the page (the engine may begin it in a new one): its title comes
        // to the view before the page asks for the part.
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("held"), kStuckMs);
        QVERIFY(view.IsLoading());
        const qint64 renderer = view.page()->renderProcessPid();
        QVERIFY(renderer > 0);
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);

        const bool came = pagescript::WaitRunning([&loaded] { return !loaded.isEmpty(); }, kStuckMs);
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(came, qPrintable(QStringLiteral("the page was not shown within %1 s of its renderer's end "
                                                 "(loading %2, address %3, first %4); notes: %5")
                                      .arg(kStuckMs / 1000)
                                      .arg(view.IsLoading())
                                      .arg(view.PageAddress().toString(), first.toString(), notes)));
        QCOMPARE(loaded.first().first().toBool(), true);
        QVERIFY(view.PageAddress() != first);
        QVERIFY2(notes.contains(QLatin1String("renderer ended")), qPrintable(notes));
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(view, QStringLiteral("document.getElementById('p').textContent")).toString(),
            QStringLiteral("script ran"), 5000);
    }

    // A page whose renderer ends twice while it is read is given up as ever, yet pages can be shown:
    // a renderer started for it each time. Nobody is told otherwise.
    void rendererEndingTwiceIsNoFailedPageProcess()
    {
        HeldView held;
        HtmlView &view = held.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(LoadAndWait(view, QStringLiteral("<html><body>warm</body></html>")));
        QObject owner;
        int told = 0;
        HtmlView::SetPageProcessNotice(&owner, [&told] { ++told; });
        DebugNotes::Clear();
        // Every renderer that reads the page waits for a part of it for longer than the test.
        held.store->partHeldMs = 10 * kStuckMs;
        QSignalSpy loaded(&view, &HtmlView::PageLoaded);
        view.LoadPage(QStringLiteral("<html><head><title>held</title><script src='%1'></script></head>"
                                     "<body>page</body></html>")
                          .arg(QLatin1String(HoldingStore::kPart)));
        qint64 renderer = 0;
        for (int end = 0; end < 2; ++end) {
            // The renderer reading this load: its title comes before the page asks for the part.
            QTRY_VERIFY_WITH_TIMEOUT(view.page()->renderProcessPid() > 0 &&
                                         view.page()->renderProcessPid() != renderer &&
                                         view.title() == QLatin1String("held"),
                                     kStuckMs);
            renderer = view.page()->renderProcessPid();
            QSignalSpy ended(view.page(), &QWebEnginePage::renderProcessTerminated);
            QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
        QCOMPARE(loaded.first().first().toBool(), false);
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(notes.contains(QLatin1String("given up")), qPrintable(notes));
        QVERIFY2(!notes.contains(QLatin1String("no page process")), qPrintable(notes));
        QVERIFY(!view.PageProcessFailed());
        QCOMPARE(told, 0);
    }

    // The engine may report the end of a load whose renderer has just ended as the success of that
    // very page (its report and the renderer's end cross on a loaded machine). Here the report is
    // the engine's own, of the same page read whole in another page of the profile, handed to the
    // view just after it heard of its renderer's end: the page is served again and counts as loaded
    // only once a renderer shows it, never while none is left.
    void successReportedAfterTheRendererEndedIsNoLoad()
    {
        HeldView held;
        HtmlView &view = held.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(LoadAndWait(view, QStringLiteral("<html><body>warm</body></html>")));
        // The view's renderer waits for a part of the page for longer than the test; a later reader
        // of the page gets the part at once.
        held.store->partHeldMs = 10 * kStuckMs;
        held.store->HoldNextPartOnly();
        view.LoadPage(QStringLiteral("<html><head><title>held</title><script src='%1'></script></head>"
                                     "<body><p id='p'>page</p></body></html>")
                          .arg(QLatin1String(HoldingStore::kPart)));
        const QUrl first = view.PageAddress();
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("held"), kStuckMs);

        QWebEnginePage elsewhere(&held.profile);
        auto success = std::make_shared<std::optional<QWebEngineLoadingInfo>>();
        connect(&elsewhere, &QWebEnginePage::loadingChanged, this,
                [success](const QWebEngineLoadingInfo &info) {
                    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                        *success = info;
                });
        elsewhere.load(first);
        QTRY_VERIFY_WITH_TIMEOUT(success->has_value(), kStuckMs);
        QCOMPARE((*success)->url(), first);

        // What the view has when it reports the page loaded: the page's address and its renderer.
        QList<QPair<QUrl, qint64>> loaded;
        connect(&view, &HtmlView::PageLoaded, this, [&loaded, &view](bool ok) {
            loaded.append({ok ? view.PageAddress() : QUrl(), view.page()->renderProcessPid()});
        });
        bool reported = false;
        connect(view.page(), &QWebEnginePage::renderProcessTerminated, this, [&reported, &view, success] {
            if (!std::exchange(reported, true))
                emit view.page()->loadingChanged(**success);
        });
        QVERIFY(view.IsLoading());
        QCOMPARE(view.PageAddress(), first);
        const qint64 renderer = view.page()->renderProcessPid();
        QVERIFY(renderer > 0);
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(reported, 10000);

        QVERIFY2(pagescript::WaitRunning([&loaded] { return !loaded.isEmpty(); }, kStuckMs),
                 "the page was not shown again after its renderer ended");
        QVERIFY2(loaded.first().first != first,
                 "the page counted as loaded with no renderer left to show it");
        QVERIFY(loaded.first().first.isValid());
        QVERIFY(loaded.first().second > 0);
        QVERIFY2(DebugNotes::Recent().join(QLatin1Char('\n')).contains(QLatin1String("renderer ended")),
                 qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(view, QStringLiteral("document.getElementById('p').textContent")).toString(),
            QStringLiteral("page"), 5000);
    }

    // The engine hands a view whose renderer ended the keyboard focus, and activates its window, as
    // soon as the view loads a page again, whether the view loads the page on its own or is given a
    // new one. The operator typing in another window keeps his keys there; the page, once shown,
    // takes his clicks again.
    void aViewWhoseRendererEndedTakesNoFocus_data()
    {
        QTest::addColumn<bool>("whileLoading"); // the renderer ends while the view loads a page
        QTest::newRow("a new page after the renderer's end") << false;
        QTest::newRow("the page served again by the view") << true;
    }
    void aViewWhoseRendererEndedTakesNoFocus()
    {
        QFETCH(bool, whileLoading);
        HeldView held;
        HtmlView &view = held.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(LoadAndWait(view, QStringLiteral("<html><body>warm</body></html>")));
        QString heard;
        view.SetCancelLoad([&heard](const QString &url) {
            heard = url;
            return true;
        });
        QWidget other;
        auto *input = new QLineEdit(&other);
        other.resize(300, 100);
        other.show();
        other.activateWindow();
        input->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow() && input->hasFocus(), 5000);

        const QString page =
            QStringLiteral("<html><head><title>held</title><script src='%1'></script></head><body>"
                           "<a id='a' href='https://example.com/a'>a link</a></body></html>")
                .arg(QLatin1String(HoldingStore::kPart));
        QSignalSpy loaded(&view, &HtmlView::PageLoaded);
        if (whileLoading) {
            // The renderer reading the page waits for a part of it; its successor gets it at once.
            held.store->partHeldMs = 10 * kStuckMs;
            held.store->HoldNextPartOnly();
            view.LoadPage(page);
            // The renderer that reads the page: its title comes to the view before the page asks
            // for the part.
            QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("held"), kStuckMs);
        }
        QSignalSpy ended(view.page(), &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(pid_t(view.page()->renderProcessPid()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        if (!whileLoading)
            view.LoadPage(page);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QVERIFY(pagescript::WaitRunning([&loaded] { return !loaded.isEmpty(); }, kStuckMs));
        QVERIFY2(loaded.first().first().toBool(), qPrintable(DebugNotes::Recent().join(QLatin1Char('\n'))));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" on"));

        QCOMPARE(QApplication::activeWindow(), &other);
        QCOMPARE(input->text(), QStringLiteral("typed on"));
        ClickElement(view, QStringLiteral("a"));
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringLiteral("https://example.com/a"), 5000);
    }

    void privateProfileShowsPagesAndReportsLinks()
    {
        QWebEngineProfile *profile = HtmlView::PrivateProfile();
        QVERIFY(profile->isOffTheRecord());
        QCOMPARE(HtmlView::PrivateProfile(), profile);
        HtmlView view(nullptr, profile);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.page()->profile(), profile);
        QStringList heard;
        view.SetCancelLoad([&heard](const QString &url) {
            heard << url;
            return true;
        });
        QVERIFY(
            LoadAndWait(view, QStringLiteral("<html><head><title>Private</title></head><body>"
                                             "<a id='t' style='font-size:40px' href='wrap://Sale Done'>x</a>"
                                             "</body></html>")));
        QCOMPARE(view.title(), QStringLiteral("Private"));
        ClickElement(view, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{QStringLiteral("wrap://Sale Done")}, 10000);
    }

    void linksAreReportedWithPageScriptsOff()
    {
        m_view->SetPageScripts(false);
        QVERIFY(LoadAndWait(*m_view,
                            QStringLiteral("<html><head><title>Detail</title>"
                                           "<script>document.title='ran';</script></head><body>"
                                           "<a id='t' style='font-size:40px' href='https://ref.example/a'>"
                                           "referrer</a></body></html>")));
        QCOMPARE(m_view->title(), QStringLiteral("Detail"));
        ClickElement(*m_view, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(m_heard, QStringList{QStringLiteral("https://ref.example/a")}, 10000);
        // On again: the page's scripts run and links are still reported.
        m_heard.clear();
        m_view->SetPageScripts(true);
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><head><title>Detail</title>"
                                                    "<script>document.title='ran';</script></head><body>"
                                                    "<a id='t' style='font-size:40px' href='kw://x'>x</a>"
                                                    "</body></html>")));
        QCOMPARE(m_view->title(), QStringLiteral("ran"));
        ClickElement(*m_view, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(m_heard, QStringList{QStringLiteral("kw://x")}, 10000);
    }

    void printsThePage()
    {
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body><h1>Transcript</h1></body></html>")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        QSignalSpy finished(m_view.get(), &QWebEngineView::printFinished);
        m_view->PrintTo(PdfPrinter(file));
        // Printing runs in the WebEngine process; on a loaded machine it can take most of a minute.
        QVERIFY(finished.wait(90000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(IsPdf(file));
    }

    // A view whose renderer ended has nothing to print until a page is given to it again. Its print
    // fails, as the engine reports a failed one, and the operator who asked for it is told; the
    // program goes on, and the page given again prints.
    void printWithoutRendererFails_data()
    {
        QTest::addColumn<bool>("operatorAsked"); // through the print dialog; else a caller's PrintTo
        QTest::newRow("a caller's print") << false;
        QTest::newRow("the operator's print") << true;
    }
    void printWithoutRendererFails()
    {
        QFETCH(bool, operatorAsked);
        const QString page = QStringLiteral("<html><body><h1>Transcript</h1></body></html>");
        QVERIFY(LoadAndWait(*m_view, page));
        QSignalSpy ended(m_view->page(), &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(pid_t(m_view->page()->renderProcessPid()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);

        DebugNotes::Clear();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        QSignalSpy finished(m_view.get(), &QWebEngineView::printFinished);
        if (operatorAsked) {
            m_view->Print(true);
            QPrintDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_view->findChild<QPrintDialog *>()));
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(file);
            dialog->done(QDialog::Accepted);
        } else {
            m_view->PrintTo(PdfPrinter(file));
        }
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!QFile::exists(file));
        const QString notes = DebugNotes::Recent().join(QLatin1Char('\n'));
        QVERIFY2(notes.contains(QLatin1String("not printed (its page process ended)")), qPrintable(notes));
        const auto told = [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QLatin1String("PrintFailed") && window->isVisible())
                    return qobject_cast<QMessageBox *>(window);
            }
            return static_cast<QMessageBox *>(nullptr);
        };
        if (operatorAsked) {
            QTRY_VERIFY(told());
            QCOMPARE(told()->text(),
                     QStringLiteral("The page could not be printed: its page process ended."));
            told()->close();
        } else {
            QApplication::processEvents();
            QVERIFY(!told());
        }

        QVERIFY(LoadAndWait(*m_view, page));
        m_view->PrintTo(PdfPrinter(file));
        // A page at kPrintDpi is written within seconds, on a loaded machine too.
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(1).first().toBool(), true);
        QVERIFY(IsPdf(file));
    }

    // The window of a transcript closed while its print is being written: the engine's print
    // thread goes on writing through the printer, which must still be there.
    void printOutlivesItsView()
    {
        QString body;
        for (int i = 0; i < 100; ++i)
            body += QStringLiteral("<p>Line %1 of a long transcript, printed over many pages.</p>").arg(i);
        QVERIFY(
            LoadAndWait(*m_view, QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        m_view->Print(true);
        QPrintDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_view->findChild<QPrintDialog *>()));
        dialog->printer()->setResolution(kPrintDpi);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        dialog->done(QDialog::Accepted);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, 90000);
        m_view.reset();
        // Whole: the file ends as a PDF does, however long the thread took after the view went.
        const auto ends = [&file] {
            QFile out(file);
            return out.open(QIODevice::ReadOnly) && out.seek(std::max<qint64>(0, out.size() - 16)) &&
                   out.readAll().trimmed().endsWith("%%EOF");
        };
        QTRY_VERIFY_WITH_TIMEOUT(ends(), 90000);
    }

    // A script's answer that comes after the test stopped waiting for it, or only when its view is
    // deleted, is kept by the helper that asked, never written into the stack where that helper's
    // frame was.
    void lateScriptAnswersStayWithTheirAsker_data()
    {
        QTest::addColumn<bool>("deleteView");
        QTest::newRow("the page answers late") << false;
        QTest::newRow("the view is deleted first") << true;
    }
    void lateScriptAnswersStayWithTheirAsker()
    {
        QFETCH(bool, deleteView);
        QVERIFY(LoadAndWait(*m_view, QStringLiteral("<html><body>x</body></html>")));
        // The renderer is busy with the script for ten times the wait.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not answer")));
        QVERIFY(!AskBriefly(*m_view, QStringLiteral("(function(){var t=Date.now();"
                                                    "while(Date.now()-t<500);return 'late';})()"))
                     .isValid());
        QVERIFY(StackUntouchedDuring([this, deleteView] {
            if (deleteView) {
                m_view.reset();
                return;
            }
            // Answers come in turn: this one comes after the late one.
            QCOMPARE(RunScript(*m_view, QStringLiteral("'next'")).toString(), QStringLiteral("next"));
        }));
    }

private:
    std::unique_ptr<HtmlView> m_view;
    QStringList m_heard;
    bool m_cancel = true;
};

BRELVO_WIDGET_TEST_MAIN(TestHtmlView)
#include "test_htmlview.moc"
