/*
 * Registers the lookup of a single recording's view, which parses the id and passes it to a
 * function taken from the services.
 */
#include "app/src/gif/info_command.h"

#include <utility>

#include "app/src/commands/args.h"

namespace mirvane_lib::gif {

void add_info_command(commands::Services& services) {
    // That function is copied into the body here, so it must be set before this call; a later
    // replacement goes unseen.
    commands::add(services, {"gif_info", commands::kMainThread},
                  [gif_result = services.gif_result](
                      const shell::host::CommandCall& call) -> shell::host::CommandAnswer {
                      auto id = commands::u64_arg(call, "id");
                      if (!id) return std::move(id).error();
                      auto result = gif_result(*id);
                      // An unknown id is answered with an empty value, not an error.
                      return result ? std::move(*result) : mv_core::json::OrderedTree();
                  });
}

}  // namespace mirvane_lib::gif
