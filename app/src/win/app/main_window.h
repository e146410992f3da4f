#pragma once

#include <optional>
#include <string>

#include "app/src/win/app/app.h"

// The main window as start-up, capture requests and the tray need it: a
// plain frame showing the main page. A stand-in for the page windows, which
// own the window's look and its events; these two calls are the seam.
namespace mirvane_lib::app {

// Shows the main window, creating it when it does not exist, on `route`
// ("general", "history") or on its default view. Any thread.
void show_main_window(const AppHandle& app, std::optional<std::string> route = std::nullopt);

// Hides the main window when it exists, is visible and is not minimised;
// true when it did.
bool hide_main_window(const AppHandle& app);

}  // namespace mirvane_lib::app
