#include "model/visitorlistbuilder.h"

#include "model/visitors.h"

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
        spare.push_back(std::move(part.text));
    }
}
