#pragma once

#include <functional>
#include <string_view>

#include "app/src/shell/host/host.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::win::app {

// What the page host asks of the program: the pages' named commands (the
// command dispatcher), which of them run on the main thread, and the
// image routes. Before the setup sequence has made the state, commands
// answer "error.unavailable" and images are not found.
struct HostCallbacks {
    mirvane_lib::shell::host::CommandHandler handle_command;
    std::function<bool(std::string_view name)> runs_on_main;
    mirvane_lib::shell::host::ImageHandler serve_image;
};
HostCallbacks make_host_callbacks(const AppHandle& app);

// The pages' own shell operations: the native dialogs and closing their
// window.
mirvane_lib::shell::host::ShellHandler make_shell_handler(const AppHandle& app);
// The dialogs wait for the user on the task pool; the main thread, which
// the dialog's frame lives on, must keep pumping meanwhile.
bool shell_operation_runs_on_main(std::string_view operation);

}  // namespace mirvane_lib::win::app
