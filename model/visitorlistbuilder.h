#pragma once
// A full visitor list built on a thread of its own while its records arrive: the thread that reads
// the connection hands each part over and goes on reading. The list in place stays as it was until
// the whole new one takes over from it (clsVisitors::TakeOver).
#include <QString>
#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class clsSites;
class clsVisitors;

class VisitorListBuilder
{
public:
    // The records are read against sites, which nothing may change until the list is finished.
    explicit VisitorListBuilder(std::shared_ptr<const clsSites> sites);
    // A list not finished is dropped once the part being built is done.
    ~VisitorListBuilder();
    VisitorListBuilder(const VisitorListBuilder &) = delete;
    VisitorListBuilder &operator=(const VisitorListBuilder &) = delete;

    // Whole records, each ended by the record separator; copied, so the text may go. Throws
    // std::bad_alloc.
    void Add(QStringView records);
    // The records from..to of part, which the builder keeps rather than copies.
    void Add(QString part, qsizetype from, qsizetype to);
    // The memory of a part already built, for more text to go in; empty when there is none.
    QString Spare();
    // The last records (the last one needs no separator). Waits until every part is built and
    // answers the list, for TakeOver. Throws what building threw (std::bad_alloc).
    std::shared_ptr<clsVisitors> Finish(QStringView rest);

    // When the calling thread is on processor cpu, moves it to another one it is allowed; it is
    // then allowed every processor it was before.
    static void StepAside(int cpu);

private:
    void run();

    std::shared_ptr<clsVisitors> list;
    std::mutex mutex;
    std::condition_variable wake;
    struct Part
    {
        QString text;
        qsizetype from = 0;
        qsizetype to = 0;
    };
    std::deque<Part> parts;
    // Parts already built: their memory serves the next ones.
    std::vector<QString> spare;
    bool finishing = false;
    bool stopping = false;
    std::exception_ptr failed;
    // The processor the reading thread handed the last part over on.
    std::atomic<int> readerCpu{-1};
    std::thread worker;
};
