/*
 * Registers the command that answers with the diagnostics report, gathered afresh at each call
 * through a copy of the services.
 */
#include "app/src/diagnostics/diagnostics_command.h"

#include <memory>

#include "app/src/diagnostics/diagnostics.h"

namespace mirvane_lib::diagnostics {

void add_diagnostics_command(commands::Services& services) {
    // The registered body shares ownership of this copy, so it does not depend on the caller's
    // record staying alive.
    auto read = std::make_shared<commands::Services>(services);
    read->commands.clear();  // the report reads none of them
    commands::add(services, {"diagnostics", commands::kMainThread},
                  [read](const shell::host::CommandCall&) -> shell::host::CommandAnswer {
                      return mv_core::json::OrderedTree(diagnostics_text(gather_facts(*read)));
                  });
}

}  // namespace mirvane_lib::diagnostics
