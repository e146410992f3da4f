#include "app/src/win/app/main_window.h"

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::app {

namespace {

constexpr char kMain[] = "main";

shell::FrameOptions main_frame(const std::optional<std::string>& route) {
    shell::FrameOptions options;
    options.label = kMain;
    options.address = route ? "index.html#" + *route : "index.html";
    options.title = "Mirvane";
    options.inner_size = shell::LogicalSize{1040, 700};
    options.min_inner_size = shell::LogicalSize{820, 560};
    options.centred = true;
    return options;
}

}  // namespace

void show_main_window(const AppHandle& app, std::optional<std::string> route) {
    auto& shell = app->shell();
    auto shown = shell.show_or_create(main_frame(route), [&shell] {
        (void)shell.unminimize(kMain);
        (void)shell.show(kMain);
        (void)shell.focus(kMain);
    });
    if (!shown) {
        mv_core::logging::log_warn(
            "mirvane_lib::windows",
            mv_core::logging::format_text("main window: {}", shown.error().display()));
    }
}

bool hide_main_window(const AppHandle& app) {
    auto& shell = app->shell();
    if (!shell.has_frame(kMain)) return false;
    auto visible = shell.is_visible(kMain);
    auto minimized = shell.is_minimized(kMain);
    if (!visible || !*visible || !minimized || *minimized) return false;
    return static_cast<bool>(shell.hide(kMain));
}

}  // namespace mirvane_lib::app
