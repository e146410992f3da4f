#pragma once

#include <optional>
#include <string>

#include "app/src/page_windows/operations.h"
#include "app/src/win/app/app.h"

// The main window as start-up, capture requests and the tray need it, on
// the page windows of the running application.
namespace mirvane_lib::win::app {

// Where the page host serves the pages and how events reach them; empty
// without a page host.
mirvane_lib::page_windows::Pages pages_of(const AppHandle& app);

// Shows the main window, creating it when it does not exist, on `route`
// ("general", "history") or on its default view. Any thread.
void show_main_window(const AppHandle& app, std::optional<std::string> route = std::nullopt);

// Prepares the main window hidden once the loop is idle, so that the first
// show only has to show it. Any thread.
void prepare_main_window(const AppHandle& app);

// Closes the main window to the tray, keeping it hidden with its page where
// that can be done; false when it is to be destroyed instead. Main thread.
bool park_main_window(const AppHandle& app);

// Hides the main window when it exists, is visible and is not minimised;
// true when it did.
bool hide_main_window(const AppHandle& app);

}  // namespace mirvane_lib::win::app
