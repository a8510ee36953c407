// The main of the benchmark programs that build widgets: the offscreen platform, so that no display
// is needed, and a support folder of their own, removed at the end, so that no user's settings are
// read or written.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace tx::bench {

inline int runOffscreenBenchmarks(int& argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir support;
    qputenv("TX_SUPPORT_DIR", support.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tx::bench
