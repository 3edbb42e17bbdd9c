#pragma once

#include "engine/types/AnalysisTypes.h"

namespace qv::ui {

struct SampleVerificationCounts {
    int verified = 0;
    int mismatches = 0;
    int unreadable = 0;
};

/// Reads the sampled head and tail of up to 50 of the match's identical
/// files on both sides, as they are on disk now, and counts how many agree.
/// Each side is hashed with its own current size; two different sizes are a
/// mismatch. A file that is gone, is no longer a regular file or cannot be
/// read is unreadable, and so is an entry whose relative path is absolute or
/// climbs out of its folder: such a path is never opened. Touches nothing
/// but the disk, so it may run on any thread.
SampleVerificationCounts runSampleVerification(const FolderMatch &match);

} // namespace qv::ui
