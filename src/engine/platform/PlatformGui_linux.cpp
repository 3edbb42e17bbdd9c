#include "engine/platform/PlatformGui.h"

namespace qv::platform {

} // namespace qv::platform
