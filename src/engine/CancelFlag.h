#pragma once

#include <atomic>

namespace qv {

/// The comparison's cancel flag may be null: nothing then cancels.
inline bool isCancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace qv
