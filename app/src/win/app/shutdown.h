#pragma once

#include <chrono>
#include <optional>

#include "app/src/shell/shell.h"
#include "app/src/win/app/app.h"

namespace mirvane_lib::win::app {

// How long quit waits for the capture service, its events and the pin
// thread to end before it ends the process without them.
inline constexpr std::chrono::seconds kStopWait{3};

// The orderly exit: marks the program as quitting, stops the capture
// service, then lets the events it delivered end and joins their threads,
// and stops the pin thread beside them (waiting at most kStopWait in all),
// logs "exit" and ends the loop with code 0. When a thread does not end in
// time the process ends at once, with the log flushed. Main thread.
void quit(const AppHandle& app);

// The exit veto: an exit request without a code (the last window closed)
// is refused unless quitting. Main thread.
win::shell::ExitDecision on_run_event(const AppHandle& app, std::optional<int> code);

// Close and destroy of the main window: close to the tray, or quit when
// close-to-tray is off; closed to the tray, it is kept hidden with its page
// where the shell can keep it, else destroyed. A destroyed or kept main
// window registers the hot keys again. Other windows' events are ignored.
// Main thread.
mirvane_lib::shell::CloseDecision on_main_window_event(const AppHandle& app,
                                                       const mirvane_lib::shell::FrameEvent& event);

}  // namespace mirvane_lib::win::app
