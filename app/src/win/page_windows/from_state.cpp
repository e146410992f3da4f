// The entry points that read the application state. The settings snapshot
// and the editor's title are taken here, before any window is touched, so
// no lock of the state is held while the shell works.
#include "app/src/page_windows/window_options.h"
#include "app/src/state/app_state.h"
#include "app/src/win/page_windows/window_tasks.h"

namespace mirvane_lib::win::page_windows {

void show_main_window(shell::Application& app, const Pages& pages,
                      const mirvane_lib::state::AppState& state, std::optional<std::string> route) {
    show_main_window(app, pages, state.config_snapshot(), std::move(route));
}

void prepare_main_window(shell::Application& app, const Pages& pages,
                         const mirvane_lib::state::AppState& state) {
    prepare_main_window(app, pages, state.config_snapshot());
}

void open_editor(shell::Application& app, const Pages& pages,
                 const mirvane_lib::state::AppState& state, std::string query) {
    open_editor(
        app, pages, std::move(query), state.t("editor.title"),
        mirvane_lib::page_windows::theme_from_setting(state.config_snapshot().general.theme));
}

}  // namespace mirvane_lib::win::page_windows
