#include "engine/types/AnalysisTypes.h"

#include "engine/platform/Platform.h"

namespace qv {

QString FolderNode::formattedTotalSize() const
{
    return platform::formatByteSize(totalByteSize);
}

} // namespace qv
