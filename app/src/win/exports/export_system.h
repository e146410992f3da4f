#pragma once

#include <filesystem>

#include "app/src/commands/services.h"
#include "app/src/exports/export_system.h"
#include "app/src/shell/path_grants.h"

namespace mirvane_lib::win::exports {

// The exports' reach into Windows: targets only as the dialogs granted
// them and never inside the capture library in `library_dir`, the system
// clipboard, and the displays, version and clock of `services`. `grants`
// must outlive the record.
mirvane_lib::exports::ExportSystem export_system(mirvane_lib::shell::PathGrants& grants,
                                                 const std::filesystem::path& library_dir,
                                                 const mirvane_lib::commands::Services& services);

}  // namespace mirvane_lib::win::exports
