#pragma once

// Running the application's own loop in a Wine test: a shell over a
// recording page view, a start step inside the loop, and a driver on a
// thread of its own that quits the loop when it returns.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/src/win/app/app.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::test {

// Polls `check` every 50 ms until it holds or `limit` has passed.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return check();
}

// Gives `app` the real shell, named for this test process, showing its
// pages in `view`.
void give_shell(win::app::AppHandle& app, const std::string& name,
                shell::test::RecordingView& view);

// Runs the loop: `start` first inside it, then `drive` on its own thread;
// the loop quits when `drive` returns. The exit code, or none when the loop
// could not start.
std::optional<int> run_driven(win::app::AppHandle& app,
                              const std::function<mv_core::Status<>()>& start,
                              std::function<void()> drive);

}  // namespace mirvane_lib::test
