/*
 * Registers the start-up payload's command over its own copy of the services, taken before the
 * command is added, so a hook replaced later in the original does not reach it.
 */
#include "app/src/bootstrap/bootstrap_command.h"

#include <memory>

#include "app/src/bootstrap/bootstrap.h"

namespace mirvane_lib::bootstrap {

void add_bootstrap_command(commands::Services& services) {
    auto read = std::make_shared<commands::Services>(services);
    read->commands.clear();  // the payload reads none of them
    commands::add(services, {"get_bootstrap", commands::kMainThread},
                  [read](const shell::host::CommandCall&) -> shell::host::CommandAnswer {
                      return to_json(bootstrap(*read));
                  });
}

}  // namespace mirvane_lib::bootstrap
