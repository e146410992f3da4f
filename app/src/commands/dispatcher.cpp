/*
 * Finds commands by name, runs them and turns exceptions into answers. make_host_handlers moves
 * the services into one const dispatcher that its three handlers share, so it lives as long as a
 * copy of any handler, and commands, thread choice and image requests read the same services.
 */
#include "app/src/commands/dispatcher.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/src/image_routes/image_routes.h"

namespace mirvane_lib::commands {

using shell::host::CommandAnswer;
using shell::host::CommandCall;

std::optional<CommandAnswer> Dispatcher::handle(const CommandCall& call) const {
    const RegisteredCommand* command = find_command(services_.commands, call.name);
    if (command == nullptr) return std::nullopt;
    // A registered name without a body gets its own key, so it is not taken for an unknown
    // command.
    if (!command->body) return CommandAnswer(std::string(kUnavailableKey));
    // A body that throws still yields an answer, and nothing it throws reaches the host.
    try {
        return command->body(call);
    } catch (const std::exception&) {
        return CommandAnswer(std::string("error.unknown"));
    } catch (...) {
        return CommandAnswer(std::string("error.unknown"));
    }
}

HostHandlers make_host_handlers(Services services) {
    auto dispatcher = std::make_shared<const Dispatcher>(std::move(services));
    HostHandlers handlers;
    handlers.handle_command = [dispatcher](const CommandCall& call) {
        return dispatcher->handle(call);
    };
    handlers.runs_on_main = [dispatcher](std::string_view name) {
        return runs_on_main(dispatcher->services().commands, name);
    };
    handlers.serve_image = [dispatcher](std::string_view path) {
        return image_routes::serve_image_request(dispatcher->services(), path);
    };
    return handlers;
}

}  // namespace mirvane_lib::commands
