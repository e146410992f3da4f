#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace mirvane_lib::commands {

// Where a command runs. The short ones run on the main thread, which
// delivers every call and also runs the event loop; everything that may
// take long (files, the clipboard, the library, recognition, exports) runs
// on the host's task pool and answers from there.
enum class RunsOn : bool { MainThread, TaskPool };

struct CommandEntry {
    std::string_view name;
    RunsOn runs_on;
};

inline constexpr std::size_t kCommandCount = 69;

// Every command the pages may call, each once.
std::span<const CommandEntry> command_table();

// The entry of `name`, matched exactly (case and blanks count); null for a
// name that is no command.
const CommandEntry* find_command(std::string_view name);

// Whether `name` is a command that runs on the main thread; false for the
// pool's commands and for unknown names (which the host answers itself).
bool runs_on_main(std::string_view name);

}  // namespace mirvane_lib::commands
