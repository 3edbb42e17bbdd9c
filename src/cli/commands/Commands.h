#pragma once

#include "cli/CommandTypes.h"

// The built-in commands, one source file each. The registry registers them in
// this order.
namespace qv::agent {

CommandDescriptor scanSingleCommand();
CommandDescriptor scanCompareCommand();
CommandDescriptor sessionInspectCommand();
CommandDescriptor reportExportCommand();
CommandDescriptor planScriptCommand();
CommandDescriptor sessionDeleteCommand();

} // namespace qv::agent
