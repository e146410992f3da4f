#pragma once

#include <span>
#include <string_view>

#include "app/src/shell/forwarded_start.h"
#include "app/src/shell/host/assets.h"
#include "app/src/shell/identity.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::win::app {

// The program: reads the command line, hands it to a running instance or
// assembles the application and runs its loop until quit. Returns the exit
// status: 0 after quit or a handed-over start, non-zero when the program
// could not start (the reason is written to standard error and the
// debugger output, and to the log once it is open).
int run();

// A later start's command line, in the running program. Main thread.
void handle_forwarded_args(const AppHandle& app, const mirvane_lib::shell::ForwardedStart& start);

// What the program is built from: who it is (name, version, identifier,
// icon), its built-in pages and their script digests for the policy.
struct AppContext {
    mirvane_lib::shell::ShellIdentity identity;
    std::span<const mirvane_lib::shell::host::PageAsset> pages;
    std::span<const std::string_view> script_digests;
};

// The body of the context thread.
AppContext build_context_thread_main();

}  // namespace mirvane_lib::win::app
