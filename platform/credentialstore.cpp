/*
 * Holds passwords by key, either in a hash in memory or through asynchronous QtKeychain jobs that
 * a nested event loop makes look synchronous. Successful reads and finished writes record in
 * confirmed what the backend was seen to hold, and the keychain's Holds answers from that alone. A
 * timeout in Read or Write, or a read error other than a missing entry, sets unavailable, after
 * which both return at once. Flush waits for the jobs still listed in pendingWrites.
 */
#include "platform/credentialstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

CredentialStore::ReadResult MemoryCredentialStore::Read(const QString &key, QString *value)
{
    if (!m_available)
        return ReadResult::Unavailable;
    const auto it = entries.constFind(key);
    if (it == entries.cend())
        return ReadResult::NotFound;
    if (value)
        *value = *it;
    return ReadResult::Found;
}

bool MemoryCredentialStore::Write(const QString &key, const QString &value)
{
    if (!m_available)
        return false;
    if (value.isEmpty())
        entries.remove(key);
    else
        entries.insert(key, value);
    return true;
}

bool MemoryCredentialStore::Holds(const QString &key, const QString &value)
{
    const auto it = entries.constFind(key);
    // While unavailable the store confirms nothing, even for entries it still has.
    return m_available && it != entries.cend() && *it == value;
}

KeychainCredentialStore::KeychainCredentialStore(const QString &service, int readTimeoutMs,
                                                 int writeTimeoutMs)
    : m_writeTimeoutMs(writeTimeoutMs)
    , m_service(service)
    , m_readTimeoutMs(readTimeoutMs)
{}

void KeychainCredentialStore::WaitFor(int ms, const std::function<bool()> &done,
                                      const std::function<void(QEventLoop *)> &arm)
{
    if (done())
        return;
    // A deadline of Forever reports -1, so ms alone applies; with ms 3000 and 1200 left the wait
    // is 1200, and an expired deadline gives 0 and no wait.
    const qint64 left =
        std::min<qint64>(ms, waitDeadline.remainingTime() < 0 ? ms : waitDeadline.remainingTime());
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
    arm(&loop);
    // A quit that comes before exec has no effect, so without this check the loop could run until
    // the timer.
    if (!done())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

CredentialStore::ReadResult KeychainCredentialStore::Read(const QString &key, QString *value)
{
    if (unavailable)
        return ReadResult::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);

    QEventLoop loop;
    bool finished = false;
    ReadResult result = ReadResult::Unavailable;
    // The handler writes to locals of this call by reference, so it is bound to loop and cannot
    // run once Read has returned.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        finished = true;
        if (job->error() == QKeychain::NoError) {
            result = ReadResult::Found;
            confirmed.insert(key, job->textData());
            if (value)
                *value = job->textData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            result = ReadResult::NotFound;
        }
        loop.quit();
    });
    QTimer::singleShot(m_readTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The job still owns a pending D-Bus call; it deletes itself when that ends.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        unavailable = true;
    } else if (result == ReadResult::Unavailable) {
        unavailable = true;
    }
    return result;
}

bool KeychainCredentialStore::Write(const QString &key, const QString &value)
{
    if (unavailable)
        return false;
    QKeychain::Job *job = nullptr;
    if (value.isEmpty()) {
        auto *del = new QKeychain::DeletePasswordJob(m_service);
        del->setKey(key);
        job = del;
    } else {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        write->setKey(key);
        write->setTextData(value);
        job = write;
    }
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    pendingWrites.removeAll(nullptr);
    pendingWrites.append(job);
    // Forgotten before the job starts, so Holds cannot answer from the old value while the new one
    // is on its way.
    confirmed.remove(key);
    // Shared rather than a plain local, because the handler can run after Write has timed out and
    // returned; a late success still fills confirmed.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [this, job, key, value, finished] {
        *finished = true;
        pendingWrites.removeAll(job);
        // Deleting an entry that was not there counts as done, and Holds then answers true for an
        // empty value.
        if (job->error() == QKeychain::NoError ||
            (value.isEmpty() && job->error() == QKeychain::EntryNotFound))
            confirmed.insert(key, value);
        else
            qWarning("The password store did not keep the entry %s: %s", qPrintable(key),
                     qPrintable(job->errorString()));
    });
    job->start();
    // Until the store answers, the password is in neither place that outlives the run; waiting a
    // little here lets the caller know whether it was kept.
    WaitFor(
        m_writeTimeoutMs, [finished] { return *finished; },
        [job](QEventLoop *loop) {
            QObject::connect(job, &QKeychain::Job::finished, loop, &QEventLoop::quit);
        });
    if (!*finished) {
        qWarning("The password store did not answer in time; passwords are kept for this run only.");
        unavailable = true;
    }
    // True says only that the job was started, even after an error or a timeout; Holds tells
    // whether the value was kept.
    return true;
}

bool KeychainCredentialStore::Holds(const QString &key, const QString &value)
{
    const auto it = confirmed.constFind(key);
    return it != confirmed.cend() && *it == value;
}

void KeychainCredentialStore::Flush(int timeoutMs)
{
    pendingWrites.removeAll(nullptr);
    if (pendingWrites.isEmpty())
        return;
    WaitFor(
        timeoutMs,
        [this] {
            pendingWrites.removeAll(nullptr);
            return pendingWrites.isEmpty();
        },
        [this](QEventLoop *loop) {
            for (const QPointer<QObject> &job : std::as_const(pendingWrites))
                QObject::connect(static_cast<QKeychain::Job *>(job.data()), &QKeychain::Job::finished, loop,
                                 [this, loop] {
                                     // Write's handler was connected first, so it has already
                                     // taken this job off the list; the QPointer alone would not
                                     // be null yet, as the job is deleted only after finished.
                                     pendingWrites.removeAll(nullptr);
                                     if (pendingWrites.isEmpty())
                                         loop->quit();
                                 });
        });
    // Jobs that missed the timeout are not cancelled, but a later Flush will not wait for them.
    pendingWrites.clear();
}
