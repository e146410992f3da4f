/*
 * Turns the arguments of save_config into a typed settings document by handing Config's own
 * deserializer to the shared argument reader.
 */
#include "app/src/settings/save_config_args.h"

#include "app/src/commands/args.h"

namespace mirvane_lib::settings {

mv_core::Result<mv_core::config::Config, std::string> read_save_config_args(
    const mv_core::json::Tree& args) {
    using mv_core::config::Config;
    return commands::read_command_arg<Config>(
        args, "save_config", "config",
        [](mv_core::json::Source& source) { return Config::deserialize(source); });
}

}  // namespace mirvane_lib::settings
