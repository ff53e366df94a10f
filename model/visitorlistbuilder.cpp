#include "model/visitorlistbuilder.h"

#include "model/visitors.h"

#include <pthread.h>
#include <sched.h>

VisitorListBuilder::VisitorListBuilder(std::shared_ptr<const clsSites> sites)
    : list(clsVisitors::BuildApart(std::move(sites)))
    , worker([this] { run(); })
{}

VisitorListBuilder::~VisitorListBuilder()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (worker.joinable())
        worker.join();
}

void VisitorListBuilder::Add(QStringView records)
{
    if (records.isEmpty())
        return;
    QString part = Spare();
    part.resize(0);
    part.append(records);
    Add(std::move(part), 0, records.size());
}

void VisitorListBuilder::Add(QString part, qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    {
        const std::lock_guard lock(mutex);
        parts.push_back({std::move(part), from, to});
    }
    readerCpu.store(sched_getcpu(), std::memory_order_relaxed);
    wake.notify_one();
}

QString VisitorListBuilder::Spare()
{
    const std::lock_guard lock(mutex);
    if (spare.empty())
        return QString();
    QString part = std::move(spare.back());
    spare.pop_back();
    return part;
}

std::shared_ptr<clsVisitors> VisitorListBuilder::Finish(QStringView rest)
{
    Add(rest);
    {
        const std::lock_guard lock(mutex);
        finishing = true;
    }
    wake.notify_one();
    worker.join();
    if (failed)
        std::rethrow_exception(failed);
    return std::move(list);
}

void VisitorListBuilder::run()
{
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || finishing || !parts.empty(); });
        if (stopping || parts.empty())
            return;
        Part part = std::move(parts.front());
        parts.pop_front();
        const bool building = !failed;
        lock.unlock();
        StepAside(readerCpu.load(std::memory_order_relaxed));
        std::exception_ptr error;
        if (building) {
            try {
                list->AddListPart(QStringView(part.text).sliced(part.from, part.to - part.from));
            } catch (...) {
                error = std::current_exception();
            }
        }
        lock.lock();
        if (error)
            failed = error;
        // Nothing may leave the thread: a part whose memory finds no room among the spare ones
        // is let go.
        try {
            spare.push_back(std::move(part.text));
        } catch (const std::bad_alloc &) {
        }
    }
}

// Woken by the reading thread, this one is often put on the reader's own processor (always, where
// the system knows of no cache the processors share, as on many virtual machines), and the two
// then take turns on it while others idle: the list arrives at the pace of one processor shared.
// Allowed every processor but that one for a moment, the thread moves to another, where its next
// wakings find it.
void VisitorListBuilder::StepAside(int cpu)
{
    const int here = sched_getcpu();
    if (here < 0 || here != cpu)
        return;
    cpu_set_t allowed;
    if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t others = allowed;
    CPU_CLR(here, &others);
    if (CPU_COUNT(&others) > 0 && pthread_setaffinity_np(pthread_self(), sizeof others, &others) == 0)
        pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}
