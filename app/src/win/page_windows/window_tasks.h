#pragma once

// The page windows on the running application. The show operations run as
// one task on the main thread each, so two shows of a label never race:
// the later one finds the window the earlier one made and updates it.
// Callable from any thread; none reports an error.

#include <cstdint>
#include <optional>
#include <string>

#include "app/src/page_windows/operations.h"
#include "app/src/win/shell/application.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::win::page_windows {

using mirvane_lib::page_windows::Pages;

// The monitors of the system and the card's show without activation.
mirvane_lib::page_windows::PreviewSystem preview_system();

// `settings` is the snapshot a new main window is made from.
void show_main_window(shell::Application& app, const Pages& pages, mv_core::config::Config settings,
                      std::optional<std::string> route);
void show_main_window(shell::Application& app, const Pages& pages,
                      const mirvane_lib::state::AppState& state, std::optional<std::string> route);

bool hide_main_window(shell::Application& app);

// Queued behind whatever the loop has to do first: the main window is
// prepared hidden once the loop is idle.
void prepare_main_window(shell::Application& app, const Pages& pages,
                         mv_core::config::Config settings);
void prepare_main_window(shell::Application& app, const Pages& pages,
                         const mirvane_lib::state::AppState& state);

// Main thread (the main window's close request).
bool park_main_window(shell::Application& app, const Pages& pages);

// `title` is the translated "editor.title", `theme` the settings' one.
void open_editor(shell::Application& app, const Pages& pages, std::string query, std::string title,
                 mirvane_lib::shell::Theme theme);
void open_editor(shell::Application& app, const Pages& pages,
                 const mirvane_lib::state::AppState& state, std::string query);

void show_preview(shell::Application& app, const Pages& pages, std::string query,
                  std::optional<std::uint64_t> monitor);

void close_preview(shell::Application& app);

void show_preview_window(shell::Application& app);

}  // namespace mirvane_lib::win::page_windows
