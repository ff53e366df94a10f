// Many chats reaching the operator at once: the real main window (offscreen, or on a desktop when
// QT_QPA_PLATFORM says so) logged in to the fake server, which runs in its own thread, with the chat
// window open on one chat of his that waits for his first line. The server then gives him N more
// chats in one write and a "@SITES" behind them:
// - Accepted: for each chat a "@CEV" that makes it his and the "@CHATACCEPTED" of his take;
// - Given: for each chat a "@CEV" that makes it his and an "@ACCEPTCHAT" (the server routes it to him).
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_chatburst_ui
//
// Each run times, from the server's first write, until the client has answered the "@SITES" (its
// "@GETSKILLS" read by the server) and shows what the burst changed: the chat window's title and
// the main window's count every chat waiting for him (N + 1). Between runs the chats go to another
// operator and end, untimed, so that every burst meets the window holding only the first chat.
// A table of medians and of the cost per chat ends the output; the cost per chat should not grow
// with N.
#include <QApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

#include "benchapp.h"
#include "benchserver.h"
#include "benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/main/mainwindow.h"

namespace {

// Longer than any burst has taken, so that a slow run is still timed.
constexpr int kAnswerMs = 180000;
constexpr int kMe = 7;
constexpr int kOther = 9;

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

QString siteRecord()
{
    QStringList site(30);
    site[0] = QStringLiteral("1");
    site[1] = QStringLiteral("Garden Shop");
    site[2] = QStringLiteral("shop.example");
    return site.join(QLatin1Char('\t'));
}

// A chat of site 1 talking to operator talkingTo (0: waiting for one).
QString chatRecord(qint64 connection, const QString &uid, qint64 talkingTo)
{
    QStringList f(13);
    f[0] = QString::number(connection);
    f[1] = QStringLiteral("10.9.%1.%2").arg((connection >> 8) & 255).arg(connection & 255);
    f[2] = QStringLiteral("Visitor %1").arg(connection);
    f[3] = QStringLiteral("shop.example");
    f[4] = QStringLiteral("3");
    f[5] = QString::number(talkingTo);
    f[6] = QStringLiteral("Sales");
    f[7] = QStringLiteral("en");
    f[8] = QStringLiteral("False");
    f[9] = uid;
    return QStringLiteral("@CEV:") + f.join(QLatin1Char('\t'));
}

QString oneVisitor()
{
    QStringList f(23);
    f[0] = QStringLiteral("1:10.1.1.1");
    f[1] = QStringLiteral("1000001");
    f[2] = QStringLiteral("1");
    f[3] = QStringLiteral("0");
    f[9] = QStringLiteral("/shop<title>Shop</title>");
    f[14] = QStringLiteral("nnnnnnnnnnnnnnn");
    return QStringLiteral("@CV:") + f.join(QLatin1Char('\t'));
}

FakeScript sessionScript()
{
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")}, QStringLiteral("18.0.5"), kMe);
    QStringList me(12);
    me[0] = QString::number(kMe);
    me[2] = QStringLiteral("Me");
    QStringList other(12);
    other[0] = QString::number(kOther);
    other[2] = QStringLiteral("Other");
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send({QStringLiteral("@SD:") + siteRecord(), QStringLiteral("@CLIENTS:") +
                                                          me.join(QLatin1Char('\t')) + QChar(27) +
                                                          other.join(QLatin1Char('\t'))});
    return script;
}

enum Case { kAccepted, kGiven };
const char *const kCaseNames[] = {"Accepted", "Given"};

// When a window's title first read as expected since it was armed.
class TitleWatch : public QObject
{
public:
    void Arm(QWidget *window, const QString &expected, bool startsWith)
    {
        if (m_window != window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            m_window->installEventFilter(this);
        }
        m_expected = expected;
        m_startsWith = startsWith;
        m_at = {};
        Check();
    }
    bool Seen() const { return m_at != Clock::time_point{}; }
    Clock::time_point At() const { return m_at; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            Check();
        return false;
    }

private:
    void Check()
    {
        const QString title = m_window->windowTitle();
        if (m_at == Clock::time_point{} &&
            (m_startsWith ? title.startsWith(m_expected) : title == m_expected))
            m_at = Clock::now();
    }

    QWidget *m_window = nullptr;
    QString m_expected;
    bool m_startsWith = false;
    Clock::time_point m_at{};
};

struct Client
{
    ServerThread server{sessionScript(), QStringLiteral("@GETSD:1")};
    std::unique_ptr<MainWindow> window;
    TitleWatch chatTitle;
    TitleWatch mainTitle;
    int round = 0;

    Client()
    {
        modGlobals::CreateObjects();
        clsGlobals &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        g.MyName = QStringLiteral("Me");
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUseSSL = false;
        g.ServerPort = server.port;
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;
        // An operator who wants to hear of his chats.
        g.NotificationChat = true;
        g.NotificationChat30 = true;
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
        // Out of the opening: from its first "@STARTEVENTS" on, small frames wait for the pump's delay.
        Answer({oneVisitor()}, server.startEvents, server.startEventsAt);
        // His first chat, shown in the chat window, which he has not answered yet.
        Answer({chatRecord(100, QStringLiteral("FIRST"), kMe), QStringLiteral("@CHATACCEPTED:FIRST"),
                QStringLiteral("@SITES:")},
               server.getSkills, server.getSkillsAt);
        if (!SpinUntil([] { return WindowChats::Instance() && WindowChats::Instance()->isVisible(); },
                       kAnswerMs))
            qFatal("the chat window did not open");
        SpinFor(2000);
    }

    ~Client()
    {
        window->close();
        window.reset();
    }

    // The frames in one write, then the time until the answer counted by counter arrives.
    double Answer(const QStringList &frames, std::atomic<int> &counter, std::atomic<qint64> &at)
    {
        QByteArray wire;
        for (const QString &f : frames)
            wire += Framing::EncodeCommand(f, true);
        const int before = counter.load();
        server.Write(wire, false);
        if (!SpinUntil([&] { return counter.load() > before; }, kAnswerMs))
            qFatal("no answer in %d ms", kAnswerMs);
        return MsBetween(server.WrittenAt(), Clock::time_point{Clock::duration(at.load())});
    }

    // N chats reach him in one write; the time until both windows count them.
    double Burst(Case which, int n)
    {
        ++round;
        QStringList frames;
        for (int i = 0; i < n; ++i) {
            const qint64 connection = 1000 + qint64(round % 50) * 2000 + i;
            const QString uid = QStringLiteral("R%1-%2").arg(round).arg(i);
            frames << chatRecord(connection, uid, kMe);
            frames << (which == kAccepted
                           ? QStringLiteral("@CHATACCEPTED:") + uid
                           : QStringLiteral("@ACCEPTCHAT:%1:shop.example:Visitor %1:").arg(connection));
        }
        frames << QStringLiteral("@SITES:");
        WindowChats *chats = WindowChats::Instance();
        chatTitle.Arm(chats, QStringLiteral("(%1) Chats").arg(n + 1), false);
        mainTitle.Arm(window.get(), QStringLiteral("(%1) ").arg(n + 1), true);
        const double answered = Answer(frames, server.getSkills, server.getSkillsAt);
        if (!SpinUntil([this] { return chatTitle.Seen() && mainTitle.Seen(); }, kAnswerMs))
            qFatal("the titles do not count the chats: \"%s\", \"%s\"", qPrintable(chats->windowTitle()),
                   qPrintable(window->windowTitle()));
        if (chats->ListChats()->ListCount() != n + 1)
            qFatal("the chat window lists %d chats, not %d", chats->ListChats()->ListCount(), n + 1);
        const Clock::time_point written = server.WrittenAt();
        const double ms =
            std::max({answered, MsBetween(written, chatTitle.At()), MsBetween(written, mainTitle.At())});
        // The chats go to another operator and end: the window holds the first chat alone again.
        QStringList away;
        for (int i = 0; i < n; ++i) {
            const qint64 connection = 1000 + qint64(round % 50) * 2000 + i;
            const QString uid = QStringLiteral("R%1-%2").arg(round).arg(i);
            away << chatRecord(connection, uid, kOther) << QStringLiteral("@CEND:") + uid;
        }
        away << QStringLiteral("@SITES:");
        Answer(away, server.getSkills, server.getSkillsAt);
        if (!SpinUntil([chats] { return chats->ListChats()->ListCount() == 1; }, kAnswerMs))
            qFatal("the chats did not go");
        SpinFor(300);
        return ms;
    }
};

// One client for every run; it goes before the application object does.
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

void BM_Burst(benchmark::State &state)
{
    const auto which = Case(state.range(0));
    const int n = int(state.range(1));
    Client &c = client();
    for (auto _ : state) {
        const double ms = c.Burst(which, n);
        state.SetIterationTime(ms / 1000.0);
        samples()[std::string(kCaseNames[which]) + "/" + std::to_string(n)].push_back(ms);
    }
}
BENCHMARK(BM_Burst)
    ->ArgsProduct({{kAccepted, kGiven}, {100, 300, 1000}})
    ->ArgNames({"case", "chats"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWithApplication(argc, argv, {}, [] {
        std::printf("\n%-40s %10s %10s %10s %12s\n", "burst (median, ms)", "100", "300", "1,000",
                    "1,000 per chat / 100 per chat");
        for (const Case which : {kAccepted, kGiven}) {
            const auto median = [which](int n) {
                return Median(samples()[std::string(kCaseNames[which]) + "/" + std::to_string(n)]);
            };
            if (median(100) < 0 && median(1000) < 0)
                continue;
            std::printf("%-40s %10.1f %10.1f %10.1f %12.2f\n",
                        which == kAccepted ? "@CEV + @CHATACCEPTED each -> shown"
                                           : "@CEV + @ACCEPTCHAT each -> shown",
                        median(100), median(300), median(1000),
                        median(100) > 0 ? (median(1000) / 1000) / (median(100) / 100) : -1);
        }
        std::fflush(stdout);
        theClient().reset();
    });
}
