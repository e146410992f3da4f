#pragma once

#include "app/src/commands/services.h"
#include "app/src/exports/export_system.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::exports {

// Registers the export commands in the services: history_copy_files,
// history_export_folder, history_export_pdf, collection_export and
// history_bug_report. `state` must outlive the bodies. Each body answers an
// error key on failure; running out of memory answers "error.tooLarge".
void add_export_commands(commands::Services& services, state::AppState& state, ExportSystem system);

}  // namespace mirvane_lib::exports
