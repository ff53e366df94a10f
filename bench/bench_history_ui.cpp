// The history windows fed what a misbehaving server can send, until they are painted: a chats list
// of 100,000 records, one whose visitor name is 10 MB, a past chat ("@PREVCHAT") of 100,000 lines,
// and the ticket form of a site whose only category is a megabyte long.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_history_ui
//
// Target: each under 500 ms (they froze the client for 3 to 16 s). Measured on the shared build
// machine: 10 MB name 47 ms, 100,000 lines 464 ms, megabyte category 75 ms; 100,000 records still
// 9.6 s, most of it in the local-time conversion of each row's start and end (a time-zone file
// lookup per conversion).
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchapp.h"

#include "model/chattingvisitor.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "ui/history/chatslistview.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/tickets/windowaddticket.h"

namespace {

const QChar ESC(27);

QString record(int n, const QString &name)
{
    QStringList f(17);
    f[1] = QStringLiteral("host.example.net");
    f[4] = QStringLiteral("C-%1").arg(n);
    f[5] = n % 3 ? QStringLiteral("Ann") : QString();
    f[7] = QStringLiteral("2016-12-05 10:15:00");
    f[8] = QStringLiteral("2016-12-05 10:30:12");
    f[9] = name;
    f[10] = QStringLiteral("42");
    return f.join(QLatin1Char('\t'));
}

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    modGlobals::CreateObjects();
    QStringList site(30);
    site[0] = QStringLiteral("12");
    site[1] = QStringLiteral("Shop");
    site[2] = QStringLiteral("shop.example");
    site[21] = QStringLiteral("true");
    site[22] = QString(1 << 20, QLatin1Char('c'));
    modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
}

// Kind 0: 100,000 records; kind 1: one record whose name is 10 MB.
void BM_ChatsListDayShown(benchmark::State &state)
{
    setUp();
    QString data;
    if (state.range(0) == 0) {
        for (int i = 0; i < 100'000; ++i)
            data += record(i, QStringLiteral("Visitor %1").arg(i)) + ESC;
    } else {
        data = record(1, QString(10'000'000, QLatin1Char('n'))) + ESC;
    }
    for (auto _ : state) {
        WindowChatsList *w = WindowChatsList::Instance([](const QString &) {});
        w->SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        w->RequestData();
        w->DataReceived(QStringLiteral("12:2016-12-05"), data);
        w->ListChats()->viewport()->repaint();
        QCoreApplication::processEvents();

        state.PauseTiming();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChatsListDayShown)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PreviousChatOf100kLines(benchmark::State &state)
{
    setUp();
    QString data = QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2016-12-05 10:15:00\t\t") + ESC;
    for (int i = 0; i < 100'000; ++i)
        data += QStringLiteral("2016-12-05 10:15:05\t%1\tLine number %2").arg(i % 2).arg(i) + ESC;
    data += ESC;
    QWidget owner;
    for (auto _ : state) {
        WindowPreviousChat *w = WindowPreviousChat::ShowWithin(&owner, nullptr);
        w->Update(QStringLiteral("12:C-1"), data);
        w->repaint();
        QCoreApplication::processEvents();

        state.PauseTiming();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviousChatOf100kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TicketFormWithAMegabyteCategory(benchmark::State &state)
{
    setUp();
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2016-12-05 10:15:00") +
                                ESC + ESC + ESC + ESC);
    QWidget owner;
    for (auto _ : state) {
        WindowAddTicket *form = WindowAddTicket::Get([](const QString &) { return true; }, &owner);
        form->SetThisChat(chat);
        form->Fill();
        form->show();
        form->repaint();
        QCoreApplication::processEvents();

        state.PauseTiming();
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TicketFormWithAMegabyteCategory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWithApplication(
        argc, argv, [] { HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); });
}
