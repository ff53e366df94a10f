#pragma once
// The fake chat server (tests/support/fakeserver.h) in a thread of its own, for the benchmarks that
// time the running main window from the server's first write to the client's answer: the server's
// clock reads the answer as soon as it arrives, whatever the client's thread is doing.
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "benchsupport.h"
#include "support/fakeserver.h"

namespace bench {

class ServerThread
{
public:
    // Plays script on its first connection; a command that starts with loggedIn counts a login.
    ServerThread(const FakeScript &script, const QString &loggedIn)
    {
        thread.start();
        context = new QObject;
        context->moveToThread(&thread);
        Run([this, script, loggedIn] {
            server = new FakeServer;
            server->SetScript(script);
            if (!server->ListenPlain())
                qFatal("the fake server does not listen");
            port = server->Port();
            QObject::connect(server, &FakeServer::commandReceived, server,
                             [this, loggedIn](int, const QString &command) {
                                 const qint64 now = Clock::now().time_since_epoch().count();
                                 if (command.startsWith(QLatin1String("@STARTEVENTS"))) {
                                     startEventsAt.store(now);
                                     ++startEvents;
                                 }
                                 if (command.startsWith(QLatin1String("@GETSKILLS"))) {
                                     getSkillsAt.store(now);
                                     ++getSkills;
                                 }
                                 if (command.startsWith(loggedIn))
                                     ++logins;
                             });
        });
    }

    ~ServerThread()
    {
        Run([this] { delete server; });
        delete context;
        thread.quit();
        thread.wait();
    }

    void Run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
    }

    // Writes the bytes to the connection from the server's thread: in one write, or one byte a
    // write, each flushed, the next from the server's event loop as the fake server splits frames.
    void Write(const QByteArray &bytes, bool split)
    {
        writeStartedAt = 0;
        QMetaObject::invokeMethod(
            context,
            [this, bytes, split] {
                writeStartedAt.store(Clock::now().time_since_epoch().count());
                if (server->ConnectionCount() == 0)
                    return;
                QTcpSocket *socket = server->ConnectionAt(server->ConnectionCount() - 1).socket;
                if (!socket)
                    return;
                if (!split) {
                    socket->write(bytes);
                    return;
                }
                auto next = std::make_shared<std::function<void(qsizetype)>>();
                *next = [socket, bytes, next](qsizetype at) {
                    if (at >= bytes.size()) {
                        *next = nullptr; // breaks the cycle
                        return;
                    }
                    socket->write(bytes.constData() + at, 1);
                    socket->flush();
                    QTimer::singleShot(0, socket, [next, at] {
                        if (*next)
                            (*next)(at + 1);
                    });
                };
                (*next)(0);
            },
            Qt::QueuedConnection);
    }

    Clock::time_point WrittenAt()
    {
        if (!SpinUntil([this] { return writeStartedAt.load() != 0; }))
            qFatal("the server did not write");
        return Clock::time_point{Clock::duration(writeStartedAt.load())};
    }

    // Every command the server has read so far.
    QStringList Received()
    {
        QStringList all;
        Run([this, &all] { all = server->AllReceived(); });
        return all;
    }

    quint16 port = 0;
    std::atomic<qint64> startEventsAt{0};
    std::atomic<int> startEvents{0};
    std::atomic<qint64> getSkillsAt{0};
    std::atomic<int> getSkills{0};
    std::atomic<int> logins{0};
    std::atomic<qint64> writeStartedAt{0};

private:
    QThread thread;
    QObject *context = nullptr;
    FakeServer *server = nullptr;
};

} // namespace bench
