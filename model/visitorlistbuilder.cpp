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
    QString part;
    {
        const std::lock_guard lock(mutex);
        if (!spare.empty()) {
            part = std::move(spare.back());
            spare.pop_back();
        }
    }
    part.resize(0);
    part.append(records);
    {
        const std::lock_guard lock(mutex);
        parts.push_back(std::move(part));
    }
    wake.notify_one();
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
        QString part = std::move(parts.front());
        parts.pop_front();
        const bool building = !failed;
        lock.unlock();
        std::exception_ptr error;
        if (building) {
            try {
                list->AddListPart(part);
            } catch (...) {
                error = std::current_exception();
            }
        }
        part.resize(0);
        lock.lock();
        if (error)
            failed = error;
        spare.push_back(std::move(part));
    }
}
