#pragma once

namespace qv {

// Qt's own locks (the pool's queue, futures, posted events) are invisible to
// ThreadSanitizer. These mark the hand-offs that go through them, so that
// its runs report only real races; they do nothing in other builds.

/// Everything this thread did before is seen by the thread that next takes
/// over `token`.
void handOver(const void *token);
/// Sees what the thread that last handed over `token` did before.
void takeOver(const void *token);

} // namespace qv
