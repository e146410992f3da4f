/*
 * Keeps each command's body in the services' map behind a guard and finds its route again by exact
 * name. The guard goes on once, at registration, so whoever calls a stored route gets an error key
 * as the answer when the body throws.
 */
#include "app/src/commands/registry.h"

#include <exception>
#include <utility>

#include "app/src/commands/services.h"

namespace mirvane_lib::commands {

using shell::host::CommandAnswer;
using shell::host::CommandCall;

namespace {

// What reaches the page is the error key, never the exception's text.
CommandBody guarded(CommandBody body) {
    // Calling an empty function would throw and answer "error.unknown"; testing for it here keeps
    // the missing body's own key.
    if (!body) {
        return [](const CommandCall&) { return CommandAnswer(std::string(kUnavailableKey)); };
    }
    return [body = std::move(body)](const CommandCall& call) -> CommandAnswer {
        try {
            return body(call);
        } catch (...) {
            return CommandAnswer(std::string("error.unknown"));
        }
    };
}

}  // namespace

void add(Services& services, CommandSpec spec, CommandBody body) {
    services.commands.insert_or_assign(
        std::string(spec.name), shell::host::CommandRoute{spec.runs_on, guarded(std::move(body))});
}

// The pointer leads into the map: adding other names leaves it valid, and registering the same
// name again changes the route it points to.
const shell::host::CommandRoute* find_command(const Registry& registry, std::string_view name) {
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : &it->second;
}

}  // namespace mirvane_lib::commands
