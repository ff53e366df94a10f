#pragma once
// The passwords the client keeps (server, SMTP, error-report account) live here, never in the
// settings file. The system store is the Secret Service through QtKeychain; tests use the memory
// store, and so does the client for the run when no system store answers.
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QEventLoop;

class CredentialStore
{
public:
    enum class ReadResult { Found, NotFound, Unavailable };

    virtual ~CredentialStore() = default;
    virtual ReadResult Read(const QString &key, QString *value) = 0;
    // Stores the value; an empty value removes the entry. False when the store is not available.
    virtual bool Write(const QString &key, const QString &value) = 0;
    // Waits (at most timeoutMs) for writes still on their way; called at quit, when the event loop
    // that would finish them is about to stop.
    virtual void Flush(int timeoutMs) { Q_UNUSED(timeoutMs); }
    // From now on no wait of the store (a write's confirmation, Flush) lasts past the deadline;
    // set at quit so that a store that does not answer cannot keep the process alive.
    virtual void LimitWaits(QDeadlineTimer deadline) { Q_UNUSED(deadline); }
    // True once the store has confirmed that it holds this value under the key: read back, or
    // written and reported done. A write only started confirms nothing.
    virtual bool Holds(const QString &key, const QString &value) = 0;
};

class MemoryCredentialStore : public CredentialStore
{
public:
    ReadResult Read(const QString &key, QString *value) override;
    bool Write(const QString &key, const QString &value) override;
    bool Holds(const QString &key, const QString &value) override;

    // For tests: make the store behave as an absent system store.
    void SetAvailable(bool available) { m_available = available; }
    QHash<QString, QString> Entries() const { return entries; }

private:
    QHash<QString, QString> entries;
    bool m_available = true;
};

// QtKeychain under the service name "BrelvoClient". Reads wait for the answer (with a time limit);
// they happen once at start, before the main window exists. Writes wait for the store's answer for
// at most writeTimeoutMs: a write still unanswered then counts as not kept (Holds stays false), and
// the store is not asked again in this run.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("BrelvoClient"),
                                     int readTimeoutMs = 5000, int writeTimeoutMs = 3000);
    ReadResult Read(const QString &key, QString *value) override;
    bool Write(const QString &key, const QString &value) override;
    void Flush(int timeoutMs) override;
    void LimitWaits(QDeadlineTimer deadline) override { waitDeadline = deadline; }
    bool Holds(const QString &key, const QString &value) override;

private:
    // Runs the event loop (no user input) until done() or ms have passed, whichever is first, and
    // never past waitDeadline.
    void WaitFor(int ms, const std::function<bool()> &done, const std::function<void(QEventLoop *)> &arm);
    QDeadlineTimer waitDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    int m_writeTimeoutMs;
    QList<QPointer<QObject>> pendingWrites;
    QHash<QString, QString> confirmed; // what a read or a finished write showed the store holds
    QString m_service;
    int m_readTimeoutMs;
    bool unavailable = false; // once the backend failed, stop asking for the rest of the run
};
