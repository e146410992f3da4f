#pragma once

#include "app/src/shell/host/host.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::app {

// The page host's command handler: the pages' named commands. None of them
// is part of the program yet; each is answered with a clear error.
shell::host::CommandHandler make_command_handler(const AppHandle& app);
// Which commands run on the main thread (none yet).
bool command_runs_on_main(std::string_view name);
// The pages' own shell operations (dialogs, window moves): not yet either.
shell::host::ShellHandler make_shell_handler(const AppHandle& app);

}  // namespace mirvane_lib::app
