/*
 * Decides whether two folders lie apart from their root-relative paths, and leaves the wording of
 * sizes to the platform layer.
 */
#include "engine/types/AnalysisTypes.h"

#include "engine/RelativePaths.h"
#include "engine/platform/Platform.h"

namespace qv {

bool FolderNode::isUnrelatedTo(const FolderNode &other) const
{
    return !isSameOrNested(relativePathFromRoot, other.relativePathFromRoot);
}

QString FolderNode::formattedTotalSize() const
{
    return platform::formatByteSize(totalByteSize);
}

} // namespace qv
