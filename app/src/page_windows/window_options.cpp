/*
 * Fills in the frame options for the three windows from a route or query, the settings and a
 * navigation filter, and makes no shell call itself. Each builder gets its page address from the
 * matching address function and moves the filter into the result. The caller may still change the
 * options before creating the window, as the operations do for a prepared main window and for the
 * editor's theme.
 */
#include "app/src/page_windows/window_options.h"

namespace mirvane_lib::page_windows {

namespace sh = mirvane_lib::shell;

// The route becomes the fragment, appended without escaping; an empty route that is present still
// leaves a trailing "#".
std::string main_address(const std::optional<std::string>& route) {
    if (!route) return "index.html";
    return "index.html#" + *route;
}

std::string editor_address(std::string_view query) { return "editor.html?" + std::string(query); }

std::string preview_address(std::string_view query) { return "preview.html?" + std::string(query); }

// The match is exact and case-sensitive, so "Dark" gives System.
sh::Theme theme_from_setting(std::string_view theme) {
    if (theme == "dark") return sh::Theme::Dark;
    if (theme == "light") return sh::Theme::Light;
    return sh::Theme::System;
}

sh::FrameOptions main_window_options(const mv_core::config::Config& settings,
                                     const std::optional<std::string>& route,
                                     NavigationFilter filter) {
    sh::FrameOptions options;
    options.label = kMainLabel;
    options.address = main_address(route);
    options.title = kProductTitle;
    options.inner_size = sh::LogicalSize{1040, 700};
    options.min_inner_size = sh::LogicalSize{820, 560};
    options.centred = true;
    options.always_on_top = settings.general.always_on_top;
    options.taskbar_button = settings.general.show_in_taskbar;
    options.theme = theme_from_setting(settings.general.theme);
    options.navigation_filter = std::move(filter);
    return options;
}

sh::FrameOptions editor_window_options(std::string_view query, std::string title,
                                       NavigationFilter filter) {
    // The theme is not set here; open_editor sets it on the returned options.
    sh::FrameOptions options;
    options.label = kEditorLabel;
    options.address = editor_address(query);
    options.title = std::move(title);
    options.inner_size = sh::LogicalSize{1180, 800};
    options.min_inner_size = sh::LogicalSize{760, 520};
    options.centred = true;
    options.maximised = false;
    options.navigation_filter = std::move(filter);
    return options;
}

sh::FrameOptions preview_window_options(std::string_view query, NavigationFilter filter) {
    // No inner size is given, since it depends on the monitor's DPI: place_card moves and sizes
    // the window after creation, while it is still hidden, and show_preview_window then shows it.
    sh::FrameOptions options;
    options.label = kPreviewLabel;
    options.address = preview_address(query);
    options.title = kProductTitle;
    options.resizable = false;
    options.decorations = false;
    options.shadow = true;
    options.visible = false;
    options.focused = false;
    options.always_on_top = true;
    options.taskbar_button = false;
    options.excluded_from_capture = true;
    options.navigation_filter = std::move(filter);
    return options;
}

}  // namespace mirvane_lib::page_windows
