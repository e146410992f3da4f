#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/src/shell/host/host.h"

namespace mirvane_lib::commands {

struct Services;

using shell::host::RunsOn;
inline constexpr RunsOn kMainThread = RunsOn::MainThread;
inline constexpr RunsOn kTaskPool = RunsOn::TaskPool;

using CommandBody = std::function<shell::host::CommandAnswer(const shell::host::CommandCall& call)>;

// The answer of a command registered without a body.
inline constexpr const char* kUnavailableKey = "error.unavailable";

// A command's name as the pages call it and the thread it runs on.
struct CommandSpec {
    std::string_view name;
    RunsOn runs_on;
};

// Every command the pages may call, by its exact name, as the page host
// runs it.
using Registry = std::map<std::string, shell::host::CommandRoute, std::less<>>;

// Registers `body` under the command's name and thread; a second
// registration of a name replaces the first. A body that throws answers
// "error.unknown"; a missing body answers kUnavailableKey.
void add(Services& services, CommandSpec spec, CommandBody body);

// A table of commands whose bodies share one context.
template <typename Context>
struct SharedCommand {
    CommandSpec spec;
    shell::host::CommandAnswer (*body)(const Context& context,
                                       const shell::host::CommandCall& call);
};

// Registers each command of `table` with a body that runs over `context`.
template <typename Context>
void add_all(Services& services, const std::shared_ptr<const Context>& context,
             std::span<const SharedCommand<Context>> table) {
    for (const auto& [spec, body] : table) {
        add(services, spec,
            [context, body](const shell::host::CommandCall& call) { return body(*context, call); });
    }
}

// The command registered under `name`, matched exactly (case and blanks
// count); null for a name that is no command.
const shell::host::CommandRoute* find_command(const Registry& registry, std::string_view name);

}  // namespace mirvane_lib::commands
