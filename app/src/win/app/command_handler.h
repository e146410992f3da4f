#pragma once

#include <functional>
#include <string_view>

#include "app/src/shell/host/host.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::win::app {

// Points the page host's commands and image routes at the program's
// services, which the first call after the setup sequence has made the
// state builds. Before that, commands answer "error.unavailable" and
// images are not found.
void route_host(mirvane_lib::shell::host::PageHostOptions& options, const AppHandle& app);

// The pages' own shell operations: the native dialogs and closing their
// window.
mirvane_lib::shell::host::ShellHandler make_shell_handler(const AppHandle& app);
// The dialogs wait for the user on the task pool; the main thread, which
// the dialog's frame lives on, must keep pumping meanwhile.
bool shell_operation_runs_on_main(std::string_view operation);

}  // namespace mirvane_lib::win::app
