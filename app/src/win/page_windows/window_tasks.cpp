/*
 * Carries the page window operations over to the main thread of the running application. Showing
 * the main window, the editor or the preview goes through on_main and its call_on_main; preparing
 * the main window is only queued; the other operations call the shared code directly. The closures
 * own their settings, queries and titles but hold the Application by reference, so it must outlive
 * a queued task.
 */
#include "app/src/win/page_windows/window_tasks.h"

#include <windows.h>

#include "mv-core/src/win/screen.h"

namespace mirvane_lib::win::page_windows {

namespace {

namespace ops = mirvane_lib::page_windows;

// The whole show-or-create as one main-thread task. The task owns copies of
// everything it uses: a caller that stops waiting does not take them away.
void on_main(shell::Application& app, std::function<void()> task) {
    auto done = app.call_on_main<bool>([task = std::move(task)]() -> mv_core::Result<bool> {
        task();
        // The tasks yield no value; true only fills the result type.
        return true;
    });
    (void)done;  // a loop that has ended shows nothing more
}

}  // namespace

ops::PreviewSystem preview_system() {
    ops::PreviewSystem system;
    system.monitors = [] { return mv_core::win::screen::list_monitors(); };
    system.show_without_activation = [](std::uintptr_t native_handle) {
        const HWND hwnd = reinterpret_cast<HWND>(native_handle);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        // The four zeros are ignored because of SWP_NOSIZE and SWP_NOMOVE. The call only lifts the
        // window above the ordinary ones, again without giving it the focus.
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    };
    return system;
}

void show_main_window(shell::Application& app, const Pages& pages, mv_core::config::Config settings,
                      std::optional<std::string> route) {
    // pages arrives as a reference but is captured by copy, so the caller's object need not live
    // until the task runs.
    on_main(app, [&app, pages, settings = std::move(settings), route = std::move(route)] {
        ops::show_main_window(app, pages, settings, route);
    });
}

bool hide_main_window(shell::Application& app) { return ops::hide_main_window(app); }

void prepare_main_window(shell::Application& app, const Pages& pages,
                         mv_core::config::Config settings) {
    // The answer tells only whether the task was queued; the window may not exist yet when this
    // returns.
    const bool queued = app.run_on_main([&app, pages, settings = std::move(settings)] {
        ops::prepare_main_window(app, pages, settings);
    });
    (void)queued;  // a loop that has ended shows nothing more
}

bool park_main_window(shell::Application& app, const Pages& pages) {
    return ops::park_main_window(app, pages);
}

void open_editor(shell::Application& app, const Pages& pages, std::string query, std::string title,
                 mirvane_lib::shell::Theme theme) {
    on_main(app, [&app, pages, query = std::move(query), title = std::move(title), theme] {
        ops::open_editor(app, pages, query, title, theme);
    });
}

void show_preview(shell::Application& app, const Pages& pages, std::string query,
                  std::optional<std::uint64_t> monitor) {
    on_main(app, [&app, pages, query = std::move(query), monitor] {
        // Made inside the task, so the monitors are listed when the operation asks for them, not
        // when the show was requested.
        ops::show_preview(app, pages, preview_system(), query, monitor);
    });
}

void close_preview(shell::Application& app) { ops::close_preview(app); }

void show_preview_window(shell::Application& app) {
    ops::show_preview_window(app, preview_system());
}

}  // namespace mirvane_lib::win::page_windows
