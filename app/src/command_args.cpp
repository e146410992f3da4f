/*
 * Builds the two argument-error texts; read_command_arg uses the second as the reason inside the
 * first when the named member is missing.
 */
#include "app/src/command_args.h"

namespace mirvane_lib {

std::string invalid_args(std::string_view arg, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(arg) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

std::string missing_required_key(std::string_view command, std::string_view arg) {
    return "command " + std::string(command) + " missing required key " + std::string(arg);
}

}  // namespace mirvane_lib
