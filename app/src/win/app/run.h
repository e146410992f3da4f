#pragma once

#include "app/src/shell/forwarded_start.h"
#include "app/src/shell/identity.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::app {

// The program: reads the command line, hands it to a running instance or
// assembles the application and runs its loop until quit. Returns the exit
// status: 0 after quit or a handed-over start, non-zero when the program
// could not start (the reason is written to standard error and the
// debugger output, and to the log once it is open).
int run();

// A later start's command line, in the running program. Main thread.
void handle_forwarded_args(const AppHandle& app, const shell::ForwardedStart& start);

// The body of the context thread: who the program is and its pages.
shell::ShellIdentity build_context_thread_main();

}  // namespace mirvane_lib::app
