#pragma once

#include <optional>
#include <string>

#include "app/src/win/app/app.h"
#include "app/src/windows/operations.h"

// The main window as start-up, capture requests and the tray need it, on
// the page windows of the running application.
namespace mirvane_lib::app {

// Where the page host serves the pages and how events reach them; empty
// without a page host.
windows::Pages pages_of(const AppHandle& app);

// Shows the main window, creating it when it does not exist, on `route`
// ("general", "history") or on its default view. Any thread.
void show_main_window(const AppHandle& app, std::optional<std::string> route = std::nullopt);

// Hides the main window when it exists, is visible and is not minimised;
// true when it did.
bool hide_main_window(const AppHandle& app);

}  // namespace mirvane_lib::app
