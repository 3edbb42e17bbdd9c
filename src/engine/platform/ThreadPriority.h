#pragma once

namespace qv::platform {

/// Best effort; the priority is never lowered again.
void raiseCurrentThreadPriority();

} // namespace qv::platform
