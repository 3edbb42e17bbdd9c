#pragma once

#include <QtGlobal>

namespace qv::platform {

/// What the system can still give this process without swapping: the
/// memory it counts as available, within the limit of the process's control
/// group when it has one; 0 when unknown.
qint64 availableMemoryBytes();

/// While one lives, the allocator takes memory from the system in steps of
/// many megabytes instead of a few hundred kilobytes, so that threads that
/// build large structures at once seldom wait on each other for the
/// process's memory map. Pages it takes but does not touch cost nothing.
class LargeAllocations {
public:
    LargeAllocations();
    ~LargeAllocations();
    LargeAllocations(const LargeAllocations &) = delete;
    LargeAllocations &operator=(const LargeAllocations &) = delete;
};

} // namespace qv::platform
