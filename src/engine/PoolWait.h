#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>

namespace qv {

/// Waits for work started on the global pool. Called from a task of that
/// pool, the waiting thread is handed back to it meanwhile, so the work
/// waited for can always start.
template<typename T> void waitOnGlobalPool(QFuture<T> future)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const bool onPoolThread = pool->contains(QThread::currentThread());
    if (onPoolThread)
        pool->releaseThread();
    future.waitForFinished();
    if (onPoolThread)
        pool->reserveThread();
}

} // namespace qv
