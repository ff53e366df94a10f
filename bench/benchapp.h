#pragma once
// The main of the benchmark programs that show windows.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace bench {

// Runs the benchmarks named on the command line under a widget application object: offscreen
// unless QT_QPA_PLATFORM says otherwise, with settings folders of their own. ready runs once the
// application object exists, done after the benchmarks, while it still exists.
inline int RunWithApplication(int argc, char **argv, const std::function<void()> &ready = {},
                              const std::function<void()> &done = {})
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (ready)
        ready();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (done)
        done();
    return 0;
}

} // namespace bench
