#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

/// The main function of a benchmark that needs a GUI application, on the
/// offscreen platform unless another one is set, so that nothing is shown.
/// `registerMore` (may be empty) registers benchmarks once the application
/// exists; `beforeExit` (may be empty) frees what must go before it does.
inline int runGuiBenchmarks(int argc, char **argv, const std::function<void()> &registerMore = {},
                            const std::function<void()> &beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (registerMore)
        registerMore();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}
