#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/src/shell/host/host.h"

namespace mirvane_lib::commands {

struct Services;

// Where a command runs. The short ones run on the main thread, which
// delivers every call and also runs the event loop; everything that may
// take long (files, the clipboard, the library, recognition, exports) runs
// on the host's task pool and answers from there.
enum class RunsOn : bool { MainThread, TaskPool };

inline constexpr RunsOn kMainThread = RunsOn::MainThread;
inline constexpr RunsOn kTaskPool = RunsOn::TaskPool;

using CommandBody = std::function<shell::host::CommandAnswer(const shell::host::CommandCall& call)>;

// A command's name as the pages call it and the thread it runs on.
struct CommandSpec {
    std::string_view name;
    RunsOn runs_on;
};

struct RegisteredCommand {
    RunsOn runs_on;
    CommandBody body;
};

// Every command the pages may call, by its exact name.
using Registry = std::map<std::string, RegisteredCommand, std::less<>>;

// Registers `body` under the command's name and thread; a second registration
// of a name replaces the first.
void add(Services& services, CommandSpec spec, CommandBody body);

// The command registered under `name`, matched exactly (case and blanks
// count); null for a name that is no command.
const RegisteredCommand* find_command(const Registry& registry, std::string_view name);

// Whether `name` is a command that runs on the main thread; false for the
// pool's commands and for unknown names (which the host answers itself).
bool runs_on_main(const Registry& registry, std::string_view name);

}  // namespace mirvane_lib::commands
