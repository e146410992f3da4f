#include "app/src/win/app/command_handler.h"

#include <memory>
#include <string>

namespace mirvane_lib::app {

shell::host::CommandHandler make_command_handler(const AppHandle& app) {
    // Weak: the host, which keeps this handler, belongs to the app.
    return [weak = std::weak_ptr<App>(app)](
               const shell::host::CommandCall& call) -> std::optional<shell::host::CommandAnswer> {
        return shell::host::CommandAnswer("command " + call.name + " is not available yet");
    };
}

bool command_runs_on_main(std::string_view) { return false; }

shell::host::ShellHandler make_shell_handler(const AppHandle& app) {
    return [weak = std::weak_ptr<App>(app)](const shell::host::ShellCall& call) {
        return shell::host::CommandAnswer("operation " + call.operation + " is not available yet");
    };
}

}  // namespace mirvane_lib::app
