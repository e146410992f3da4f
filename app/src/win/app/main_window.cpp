/*
 * Passes main window requests on to the page window functions, supplying the shell, the pages and
 * the state from the app handle. It keeps nothing itself: pages_of makes a new Pages for each call
 * that needs one.
 */
#include "app/src/win/app/main_window.h"

#include "app/src/win/page_windows/window_tasks.h"

namespace mirvane_lib::win::app {

mirvane_lib::page_windows::Pages pages_of(const AppHandle& app) {
    mirvane_lib::page_windows::Pages pages;
    mirvane_lib::shell::host::PageHost* host = app->host();
    if (!host) return pages;
    pages.origin = host->origin();
    // Captures the host as a plain pointer, so a Pages must not emit after the App has destroyed
    // its host.
    pages.emit = [host](std::string_view event, const mv_core::json::OrderedTree& payload,
                        std::optional<std::string> label) { host->emit(event, payload, label); };
    return pages;
}

void show_main_window(const AppHandle& app, std::optional<std::string> route) {
    win::page_windows::show_main_window(app->shell(), pages_of(app), app->state(),
                                        std::move(route));
}

void prepare_main_window(const AppHandle& app) {
    win::page_windows::prepare_main_window(app->shell(), pages_of(app), app->state());
}

bool park_main_window(const AppHandle& app) {
    return win::page_windows::park_main_window(app->shell(), pages_of(app));
}

// The capture requests use the result to decide whether to set restore_main.
bool hide_main_window(const AppHandle& app) {
    return win::page_windows::hide_main_window(app->shell());
}

}  // namespace mirvane_lib::win::app
