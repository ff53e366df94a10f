// Small frames while the client holds big lists: the real main window (offscreen) logged in to the
// fake server, which runs in its own thread, with 100,000 visitors, 100,000 waiting chats, 100,000
// operators and 100,000 skills held, against the same window holding none of them.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_heldlists_ui
//
// Each run times, from the server's first write to the client's answer the server reads:
// - CV: a one-visitor "@CV" until "@STARTEVENTS";
// - SITES: a "@SITES" of four sites until "@GETSKILLS";
// - Split: three "@SITES" and a one-visitor "@CV" written a byte at a time (about 600 writes) until
//   "@STARTEVENTS";
// - CEV: a "@CEV" that changes one waiting chat's department, and an empty "@SITES" behind it,
//   until "@GETSKILLS".
// Before each held run the 100,000 visitors are sent again (the one-visitor "@CV" replaced them),
// untimed. A table of medians and of the held / none ratio ends the output; the per-frame work
// should not grow with the lists, so the ratio should stay near 1.
//
// The chats-only view (the board) is timed apart, in a client of its own holding 1, 10,000 and
// then 100,000 waiting chats (run it alone with --benchmark_filter=Board): from the server's first
// write until the board's page has drawn the change (the engine has run two animation frames since
// the page showed it), for
// - CEV: a "@CEV" that changes the department of the chat whose box is first on the board;
// - CV: a one-visitor "@CV", which changes no chat: the page stays as it is.
// The visitors view (the window's lists) is timed the same way in a client of its own
// (--benchmark_filter=VisitorsView), until the client has answered the frame and the list has
// painted the change (its viewport's first paint after its model told of the change), for
// - CEV: a "@CEV" that changes the department of the chat in the chats list's first row;
// - CV: a one-visitor "@CV" on the selected site, another visitor each time: the visitor grid's row.
// Each view's table gives the medians and each count's ratio to the one-chat figure.
//
// The board where no page can be shown (--benchmark_filter=BoardWithoutPages, with the program
// started with --without-pages, which limits its address space to 20 GB before the web engine
// starts, so that no page process can start; or with --pages-die, which has every page process
// end as it starts, as a helper program that cannot run does): from the server's first write until
// the client has answered the "@CEV" or the "@CV", the board noting its boxes without a page.
#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <benchmark/benchmark.h>

#include "benchapp.h"
#include "benchserver.h"
#include "benchsupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/site.h"
#include "model/skills.h"
#include "model/visitors.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainwindow.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

const QChar ESC(27);
constexpr int kSites = 4;
constexpr int kHeld = 100000;
// Longer than the stuck bound the hostile-server test allows a frame, so a slow run is still timed.
constexpr int kAnswerMs = 180000;

using bench::Clock;
using bench::Median;
using bench::MsBetween;
using bench::ServerThread;
using bench::SpinFor;
using bench::SpinUntil;

std::map<std::string, std::vector<double>> &samples()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// ---------------------------------------------------------------- generated lists

QString join(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

QString visitorRecord(int i)
{
    QStringList f(23);
    f[0] = QStringLiteral("%1:10.%2.%3.%4")
               .arg(1 + i % kSites)
               .arg((i >> 16) & 255)
               .arg((i >> 8) & 255)
               .arg(i & 255);
    f[1] = QString::number(1000000 + i);
    f[2] = QStringLiteral("1");
    f[3] = QStringLiteral("0");
    f[4] = QString::number(1 + i % 30);
    f[5] = QStringLiteral("200");
    f[6] = QStringLiteral("host-%1.example.net").arg(i);
    f[7] = QStringLiteral("example.net");
    f[9] = QStringLiteral("/shop/item-%1<title>Item %1</title>").arg(i % 300);
    f[11] = QStringLiteral("2026-12-14 09:10:%1").arg(10 + i % 50);
    f[12] = QStringLiteral("Firefox 133.0");
    f[13] = QStringLiteral("Linux");
    f[14] = QStringLiteral("nnnnnnnnnnnnnnn");
    f[19] = QStringLiteral("Norway - Oslo");
    f[21] = QStringLiteral("2026-12-14 09:00:%1").arg(10 + i % 50);
    f[22] = QStringLiteral("0");
    return join(f);
}

QString visitorList(int count)
{
    QStringList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << visitorRecord(i);
    return QStringLiteral("@CV:") + records.join(ESC);
}

// A chat waiting for an operator: nobody talks to it yet.
QString chatRecord(int i, const QString &department = QStringLiteral("Sales"))
{
    QStringList f(13);
    f[0] = QString::number(500000 + i);
    f[1] = QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250);
    f[2] = QStringLiteral("Visitor %1").arg(i);
    f[3] = QStringLiteral("%1").arg(1 + i % kSites);
    f[4] = QString::number(i % 600);
    f[5] = QStringLiteral("0");
    f[6] = department;
    f[7] = QStringLiteral("en");
    f[8] = QStringLiteral("0");
    f[9] = QStringLiteral("chat-%1").arg(i);
    return join(f);
}

QString waitingChats(int count)
{
    QStringList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << chatRecord(i);
    return QStringLiteral("@VISITORS:") + records.join(ESC);
}

QString operatorRecord(int connection, const QString &name, int status)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[4] = QString::number(status);
    return join(f);
}

QString operators(int count)
{
    QStringList records;
    records.reserve(count + 1);
    records << operatorRecord(7, QStringLiteral("Me"), 0);
    for (int i = 0; i < count - 1; ++i)
        records << operatorRecord(1000 + i, QStringLiteral("Operator %1").arg(i), i % 3);
    return QStringLiteral("@CLIENTS:") + records.join(ESC);
}

QString skills(int count)
{
    QStringList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << join({QString::number(1 + i), QString::number(i % 100), QStringLiteral("Skill %1").arg(i),
                         QStringLiteral("What skill %1 covers").arg(i), QStringLiteral("admin"), QString(),
                         QStringLiteral("word%1").arg(i)});
    return QStringLiteral("@SKILLS:") + records.join(ESC);
}

QString siteRecord(int key)
{
    QStringList site(30);
    site[0] = QString::number(key);
    site[1] = QStringLiteral("Garden Shop %1").arg(key);
    site[2] = QStringLiteral("shop%1.example").arg(key);
    return join(site);
}

QString sitesFrame()
{
    QStringList keys;
    for (int s = 1; s <= kSites; ++s)
        keys << QString::number(s);
    return QStringLiteral("@SITES:") + keys.join(QLatin1Char(';')) + QLatin1Char(';');
}

QString oneVisitor()
{
    return QStringLiteral("@CV:") + visitorRecord(kHeld + 7);
}

FakeScript sessionScript()
{
    QStringList siteKeys;
    for (int s = 1; s <= kSites; ++s)
        siteKeys << QString::number(s);
    FakeScript script = FakeScript::FullLogin(siteKeys);
    script.Expect(QStringLiteral("@GETSD:%1").arg(kSites));
    QStringList opening;
    for (int s = 1; s <= kSites; ++s)
        opening << QStringLiteral("@SD:") + siteRecord(s);
    opening << QStringLiteral("@CLIENTS:") + operatorRecord(7, QStringLiteral("Me"), 0);
    script.Send(opening);
    return script;
}

// ---------------------------------------------------------------- the client

struct Client
{
    ServerThread server{sessionScript(), QStringLiteral("@GETSD:%1").arg(kSites)};
    std::unique_ptr<MainWindow> window;

    explicit Client(bool board = false)
    {
        modGlobals::CreateObjects();
        clsGlobals &g = *modGlobals::Globals;
        g.FocusOnChats = board;
        g.AppName = QStringLiteral("Brelvo");
        g.CurrentGroupBy = 4;
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUseSSL = false;
        g.ServerPort = server.port;
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;
        window = std::make_unique<MainWindow>();
        auto timings = window->TheClient().Session().CurrentTimings();
        timings.startPeriodMs = 10;
        window->TheClient().Session().SetTimings(timings);
        window->resize(1400, 900);
        window->SetupWindow();
        window->show();
        if (!SpinUntil(
                [&] { return server.logins.load() >= 1 && window->TheClient().Session().IsConnected(); }))
            qFatal("the client did not log in");
        SpinFor(300);
    }

    ~Client()
    {
        window->close();
        window.reset();
    }

    // The frames, then the time until the answer counted by counter arrives.
    double Answer(const QStringList &frames, bool split, std::atomic<int> &counter, std::atomic<qint64> &at)
    {
        QByteArray wire;
        for (const QString &f : frames)
            wire += Framing::EncodeCommand(f, true);
        const int before = counter.load();
        server.Write(wire, split);
        if (!SpinUntil([&] { return counter.load() > before; }, kAnswerMs))
            qFatal("no answer in %d ms", kAnswerMs);
        return MsBetween(server.WrittenAt(), Clock::time_point{Clock::duration(at.load())});
    }

    // The big lists; the visitors alone again when only they were replaced.
    void Hold(bool everything)
    {
        QStringList frames;
        if (everything)
            frames << operators(kHeld) << skills(kHeld) << waitingChats(kHeld);
        frames << visitorList(kHeld);
        Answer(frames, false, server.startEvents, server.startEventsAt);
        SpinFor(500);
        if (modGlobals::Visitors->ListCount() != kHeld || modGlobals::ChattingVisitors->ListCount() != kHeld)
            qFatal("the lists are not held");
    }
};

// One client for every run: the held lists are sent once.
std::unique_ptr<Client> &theClient()
{
    static std::unique_ptr<Client> c;
    return c;
}

Client &client()
{
    if (!theClient())
        theClient() = std::make_unique<Client>();
    return *theClient();
}

enum Case { kCV, kSITES, kSplit, kCEV };
const char *const kCaseNames[] = {"CV", "SITES", "Split", "CEV"};

void BM_SmallFrames(benchmark::State &state)
{
    const auto which = Case(state.range(0));
    const bool held = state.range(1) != 0;
    Client &c = client();
    static bool everythingHeld = false;
    for (auto _ : state) {
        if (held) {
            c.Hold(!everythingHeld);
            everythingHeld = true;
        }
        double ms = 0;
        switch (which) {
        case kCV:
            ms = c.Answer({oneVisitor()}, false, c.server.startEvents, c.server.startEventsAt);
            break;
        case kSITES:
            ms = c.Answer({sitesFrame()}, false, c.server.getSkills, c.server.getSkillsAt);
            break;
        case kCEV: {
            // One chat's department changes; the "@SITES" behind it is answered once it is handled.
            static int round = 0;
            const QString department = ++round % 2 ? QStringLiteral("Support") : QStringLiteral("Sales");
            ms = c.Answer({QStringLiteral("@CEV:") + chatRecord(17, department), QStringLiteral("@SITES:")},
                          false, c.server.getSkills, c.server.getSkillsAt);
            break;
        }
        case kSplit:
            ms = c.Answer({sitesFrame(), sitesFrame(), sitesFrame(), oneVisitor()}, true,
                          c.server.startEvents, c.server.startEventsAt);
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        samples()[std::string(kCaseNames[which]) + (held ? "/held" : "/none")].push_back(ms);
        SpinFor(100);
    }
}
// The runs without lists first: the held lists stay once they have been sent.
BENCHMARK(BM_SmallFrames)
    ->ArgsProduct({{kCV, kSITES, kSplit, kCEV}, {0}})
    ->ArgNames({"case", "held"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFrames)
    ->ArgsProduct({{kCV, kSITES, kSplit, kCEV}, {1}})
    ->ArgNames({"case", "held"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the views holding waiting chats

// How a view shows the held chats and draws a change, as the benchmark of either view waits for it.
class ViewProbe
{
public:
    virtual ~ViewProbe() = default;
    // Waits until the view shows all the held chats.
    virtual void Shown(int held) = 0;
    // Just before the server writes: what the view drew before does not count.
    virtual void Arm() = 0;
    // A chat the view shows, whose change it must draw.
    virtual int ChatShown() = 0;
    // A one-visitor "@CV" whose change the view must draw (if it draws visitors at all).
    virtual QString Visitor() = 0;
    // When the view has drawn the chat's new department.
    virtual Clock::time_point DepartmentDrawn(int chat, const QString &department) = 0;
    // When the view has drawn what the "@CV" changed.
    virtual Clock::time_point VisitorsDrawn(int held) = 0;
};

// The views timed with waiting chats held: the visitors view, the board, and the board of a
// program that can show no page.
enum View { kVisitorsView, kBoardView, kBoardWithoutPages, kViews };

// Whether the program was started with --without-pages or --pages-die.
bool &withoutPages()
{
    static bool limited = false;
    return limited;
}

// A client of its own, in one view, with the waiting chats it holds.
struct ViewClient
{
    Client client;
    std::unique_ptr<ViewProbe> probe;
    int held = 0;

    explicit ViewClient(View view)
        : client(view != kVisitorsView)
    {}
};

std::unique_ptr<ViewClient> &theViewClient(View view)
{
    static std::unique_ptr<ViewClient> clients[kViews];
    return clients[view];
}

// The time at which the board's page, once loaded, first answers that check holds and that two
// animation frames have run since it did (the engine has drawn it).
Clock::time_point BoardDrawn(HtmlView &view, const QString &check)
{
    if (!SpinUntil([&view] { return !view.IsLoading(); }, kAnswerMs))
        qFatal("the board did not load in %d ms", kAnswerMs);
    const QString probe =
        QStringLiteral("(function(){if(window.benchDrawn===undefined&&(%1)){window.benchDrawn=0;"
                       "requestAnimationFrame(function(){requestAnimationFrame(function(){"
                       "window.benchDrawn=1;});});}return window.benchDrawn===1;})()")
            .arg(check);
    const auto until = Clock::now() + std::chrono::milliseconds(kAnswerMs);
    while (Clock::now() < until) {
        auto answer = std::make_shared<int>(-1);
        view.page()->runJavaScript(probe, QWebEngineScript::MainWorld,
                                   [answer](const QVariant &v) { *answer = v.toBool() ? 1 : 0; });
        if (!SpinUntil([answer] { return *answer >= 0; }, kAnswerMs))
            break;
        if (*answer == 1)
            return Clock::now();
    }
    qFatal("the board did not show the change in %d ms", kAnswerMs);
}

// Runs a script in the board's page and waits for it.
void InBoard(HtmlView &view, const QString &script)
{
    auto done = std::make_shared<bool>(false);
    view.page()->runJavaScript(script, QWebEngineScript::MainWorld,
                               [done](const QVariant &) { *done = true; });
    SpinUntil([done] { return *done; }, kAnswerMs);
}

// The board: its page has drawn a change when the engine has run two animation frames since the
// page showed it. A "@CV" changes no chat: the page stays as it is.
class BoardProbe : public ViewProbe
{
public:
    explicit BoardProbe(HtmlView &view)
        : m_view(view)
    {}

    void Shown(int held) override
    {
        Arm();
        BoardDrawn(m_view, AllShown(held));
    }
    void Arm() override { InBoard(m_view, QStringLiteral("window.benchDrawn=undefined;")); }
    // The chat whose box is first on the board.
    int ChatShown() override { return 0; }
    QString Visitor() override { return oneVisitor(); }
    Clock::time_point DepartmentDrawn(int chat, const QString &department) override
    {
        return BoardDrawn(m_view, QStringLiteral("(function(e){return !!e&&e.innerText.indexOf('%1')>=0;})"
                                                 "(document.getElementById('chat%2'))")
                                      .arg(department)
                                      .arg(500000 + chat));
    }
    Clock::time_point VisitorsDrawn(int held) override { return BoardDrawn(m_view, AllShown(held)); }

private:
    static QString AllShown(int held)
    {
        return QStringLiteral("window.boxData&&boxData.length===%1&&document.getElementById("
                              "'chat500000')&&document.readyState==='complete'")
            .arg(held);
    }

    HtmlView &m_view;
};

// The board without pages: nothing is drawn, the change is done once the client has answered.
class BoardWithoutPagesProbe : public ViewProbe
{
public:
    explicit BoardWithoutPagesProbe(HtmlView &view)
        : m_view(view)
    {}

    // The board's page given up: no page process could start for it.
    void Shown(int) override
    {
        if (!SpinUntil([this] { return m_view.PageProcessFailed() && !m_view.IsLoading(); }, kAnswerMs))
            qFatal("the board still has a page: start the program with --without-pages or --pages-die");
    }
    void Arm() override {}
    int ChatShown() override { return 0; }
    QString Visitor() override { return oneVisitor(); }
    Clock::time_point DepartmentDrawn(int, const QString &) override { return {}; }
    Clock::time_point VisitorsDrawn(int) override { return {}; }

private:
    HtmlView &m_view;
};

// The visitors view: a list has drawn a change when its viewport has painted after its model last
// told of one. The chats list draws a chat's change, the visitor grid a "@CV".
class ListsProbe : public QObject, public ViewProbe
{
public:
    explicit ListsProbe(MainWindow &window)
        : m_window(window)
        , m_chats(*window.ListChats())
        , m_grid(*window.VisitorGrid().List())
    {
        for (ListBox *list : {&m_chats, &m_grid}) {
            Drawn &drawn = list == &m_chats ? m_chatsDrawn : m_gridDrawn;
            list->viewport()->installEventFilter(this);
            m_viewports[list->viewport()] = &drawn;
            QAbstractItemModel *model = list->model();
            const auto changed = [&drawn] {
                drawn.pending = true;
                drawn.at = {};
            };
            connect(model, &QAbstractItemModel::dataChanged, this, changed);
            connect(model, &QAbstractItemModel::rowsInserted, this, changed);
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
            connect(model, &QAbstractItemModel::rowsMoved, this, changed);
            connect(model, &QAbstractItemModel::modelReset, this, changed);
            connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        }
    }

    void Shown(int) override
    {
        if (!SpinUntil([this] { return m_chats.isVisible() && m_chats.model()->rowCount() > 0; }, kAnswerMs))
            qFatal("the chats list did not show the chats in %d ms", kAnswerMs);
        // The grid shows the selected site's visitors: the first site, as an operator would pick it.
        if (!modGlobals::Globals->CurrentSite)
            m_window.Sites().SelectSiteRow(0);
        if (!SpinUntil([] { return modGlobals::Globals->CurrentSite != nullptr; }, kAnswerMs))
            qFatal("no site is selected: the visitor grid shows nothing");
    }
    void Arm() override
    {
        m_chatsDrawn = {};
        m_gridDrawn = {};
    }
    // The chat in the list's first row.
    int ChatShown() override
    {
        for (QModelIndex row = m_chats.indexAt(QPoint(2, 2)); row.isValid(); row = m_chats.indexBelow(row)) {
            const QString name = row.siblingAtColumn(0).data().toString();
            if (name.startsWith(QLatin1String("Visitor ")))
                return name.mid(8).toInt();
        }
        qFatal("the chats list shows no chat");
    }
    // One visitor on the selected site, another each time: the grid's row changes.
    QString Visitor() override
    {
        const int site = modGlobals::Globals->CurrentSite->SiteKey.toInt();
        int i = kHeld + 7 + (++m_round % 2) * kSites;
        while (1 + i % kSites != site)
            ++i;
        return QStringLiteral("@CV:") + visitorRecord(i);
    }
    Clock::time_point DepartmentDrawn(int, const QString &) override { return WhenDrawn(m_chatsDrawn); }
    Clock::time_point VisitorsDrawn(int) override { return WhenDrawn(m_gridDrawn); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            Drawn *drawn = m_viewports.value(watched);
            if (drawn && drawn->pending) {
                drawn->pending = false;
                drawn->at = Clock::now();
            }
        }
        return false;
    }

private:
    struct Drawn
    {
        bool pending = false;
        Clock::time_point at{};
    };

    static Clock::time_point WhenDrawn(const Drawn &drawn)
    {
        if (!SpinUntil([&drawn] { return !drawn.pending && drawn.at != Clock::time_point{}; }, kAnswerMs))
            qFatal("the list did not draw the change in %d ms", kAnswerMs);
        return drawn.at;
    }

    MainWindow &m_window;
    ListBox &m_chats;
    ListBox &m_grid;
    QHash<QObject *, Drawn *> m_viewports;
    Drawn m_chatsDrawn;
    Drawn m_gridDrawn;
    int m_round = 0;
};

// The client of that view, the only one alive: each holds the application's lists.
ViewClient &viewClient(View view)
{
    theClient().reset();
    for (int other = 0; other < kViews; ++other) {
        if (other != view)
            theViewClient(View(other)).reset();
    }
    std::unique_ptr<ViewClient> &c = theViewClient(view);
    if (!c) {
        c = std::make_unique<ViewClient>(view);
        MainWindow &window = *c->client.window;
        if (view == kBoardView)
            c->probe = std::make_unique<BoardProbe>(*window.HTMLChatsList()->View());
        else if (view == kBoardWithoutPages)
            c->probe = std::make_unique<BoardWithoutPagesProbe>(*window.HTMLChatsList()->View());
        else
            c->probe = std::make_unique<ListsProbe>(window);
        // Until its first "@STARTEVENTS" the session takes every frame at once: out of the opening,
        // small frames wait for the pump's delay as they do in a running session.
        c->client.Answer({oneVisitor()}, false, c->client.server.startEvents, c->client.server.startEventsAt);
    }
    return *c;
}

const char *viewName(View view)
{
    static const char *const names[] = {"visitors", "board", "board without pages"};
    return names[view];
}

// From the server's first write until the client has answered the frame and the view has drawn
// the change, with the view's client holding range(1) waiting chats.
void HeldChatsView(benchmark::State &state, View view)
{
    if ((view == kBoardWithoutPages) != withoutPages()) {
        state.SkipWithError(view == kBoardWithoutPages ? "runs only with --without-pages or --pages-die"
                                                       : "runs only without --without-pages and --pages-die");
        return;
    }
    const auto which = Case(state.range(0));
    const int held = int(state.range(1));
    ViewClient &v = viewClient(view);
    Client &c = v.client;
    if (v.held != held) {
        // More chats: the first ones again and the new ones after them.
        c.Answer({waitingChats(held), QStringLiteral("@SITES:")}, false, c.server.getSkills,
                 c.server.getSkillsAt);
        if (modGlobals::ChattingVisitors->ListCount() != held)
            qFatal("the chats are not held");
        v.probe->Shown(held);
        v.held = held;
        SpinFor(1000);
    }
    static int round = 0;
    for (auto _ : state) {
        double answered = 0;
        Clock::time_point drawn;
        if (which == kCEV) {
            const int chat = v.probe->ChatShown();
            const QString department = QStringLiteral("Dept%1").arg(++round);
            v.probe->Arm();
            answered =
                c.Answer({QStringLiteral("@CEV:") + chatRecord(chat, department), QStringLiteral("@SITES:")},
                         false, c.server.getSkills, c.server.getSkillsAt);
            drawn = v.probe->DepartmentDrawn(chat, department);
        } else {
            const QString visitor = v.probe->Visitor();
            v.probe->Arm();
            answered = c.Answer({visitor}, false, c.server.startEvents, c.server.startEventsAt);
            drawn = v.probe->VisitorsDrawn(held);
        }
        const double ms = std::max(answered, MsBetween(c.server.WrittenAt(), drawn));
        state.SetIterationTime(ms / 1000.0);
        samples()[std::string(viewName(view)) + "/" + kCaseNames[which] + "/" + std::to_string(held)]
            .push_back(ms);
        SpinFor(200);
    }
}

void BM_Board(benchmark::State &state)
{
    HeldChatsView(state, kBoardView);
}

void BM_VisitorsView(benchmark::State &state)
{
    HeldChatsView(state, kVisitorsView);
}

void BM_BoardWithoutPages(benchmark::State &state)
{
    HeldChatsView(state, kBoardWithoutPages);
}

// Both cases at each count, the counts growing: the chats sent stay held.
void HeldChatsCounts(benchmark::internal::Benchmark *b)
{
    for (const int held : {1, 10000, 100000})
        b->Args({kCEV, held})->Args({kCV, held});
    b->ArgNames({"case", "held"})->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Board)->Apply(HeldChatsCounts);
BENCHMARK(BM_VisitorsView)->Apply(HeldChatsCounts);
BENCHMARK(BM_BoardWithoutPages)->Apply(HeldChatsCounts);

} // namespace

int main(int argc, char **argv)
{
    // Before the web engine starts: the page processes it starts take the limit with them, and
    // none can start under it; or each is started through a program that ends at once.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--pages-die") == 0) {
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                    qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --renderer-cmd-prefix=/bin/false");
        } else if (qstrcmp(argv[i], "--without-pages") == 0) {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(20) << 30;
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                qFatal("the address space cannot be limited");
        } else {
            continue;
        }
        withoutPages() = true;
        std::copy(argv + i + 1, argv + argc + 1, argv + i); // with the closing null
        --argc;
        break;
    }
    return bench::RunWithApplication(argc, argv, {}, [] {
        if (!samples()["CV/none"].empty())
            std::printf("\n%-44s %10s %10s %8s\n", "figure (median, ms)", "none", "held", "held/none");
        const char *const labels[] = {"one-visitor @CV -> @STARTEVENTS", "@SITES -> @GETSKILLS",
                                      "3 @SITES + @CV, a byte a write -> answer",
                                      "one-chat @CEV (+ @SITES) -> @GETSKILLS"};
        for (int i = 0; i < 4; ++i) {
            if (samples()[std::string(kCaseNames[i]) + "/none"].empty())
                continue;
            const double none = Median(samples()[std::string(kCaseNames[i]) + "/none"]);
            const double held = Median(samples()[std::string(kCaseNames[i]) + "/held"]);
            std::printf("%-44s %10.1f %10.1f %8.2f\n", labels[i], none, held, none > 0 ? held / none : -1);
        }
        for (const View shown : {kBoardView, kBoardWithoutPages, kVisitorsView}) {
            const std::string view = viewName(shown);
            const auto median = [&view](Case which, const char *held) {
                return Median(samples()[view + "/" + kCaseNames[which] + "/" + held]);
            };
            if (median(kCEV, "1") < 0 && median(kCV, "1") < 0)
                continue;
            std::printf("\n%-44s %10s %10s %10s %8s %8s\n", (view + " view (median, ms)").c_str(), "1",
                        "10,000", "100,000", "10k/1", "100k/1");
            for (const Case which : {kCEV, kCV}) {
                const double one = median(which, "1"), ten = median(which, "10000"),
                             hundred = median(which, "100000");
                if (one < 0)
                    continue;
                const bool drawn = shown != kBoardWithoutPages;
                std::printf("%-44s %10.1f %10.1f %10.1f %8.2f %8.2f\n",
                            which == kCEV
                                ? (drawn ? "one-chat @CEV -> drawn" : "one-chat @CEV -> answered")
                                : (drawn ? "one-visitor @CV -> drawn" : "one-visitor @CV -> answered"),
                            one, ten, hundred, one > 0 ? ten / one : -1, one > 0 ? hundred / one : -1);
            }
        }
        theClient().reset();
        for (int view = 0; view < kViews; ++view)
            theViewClient(View(view)).reset();
    });
}
