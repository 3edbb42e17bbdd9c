#include "engine/platform/ThreadPriority.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace qv::platform {

void raiseCurrentThreadPriority()
{
    // One step above the thread's level, once per thread, so repeated scans
    // on a pooled thread do not keep climbing. Unprivileged users usually may
    // not do this at all; that is fine.
    thread_local bool raised = false;
    if (raised)
        return;
    raised = true;
    const id_t self = id_t(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, self);
    if (errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, self, current - 1);
}

} // namespace qv::platform
