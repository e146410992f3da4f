#include "app/src/windows/operations.h"

#include "app/src/windows/navigation.h"
#include "app/src/windows/preview_placement.h"
#include "app/src/windows/window_options.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::windows {

namespace {

namespace sh = mirvane_lib::shell;
using mv_core::json::OrderedTree;

void emit(const Pages& pages, std::string_view event, std::string_view text,
          std::optional<std::string> label = std::nullopt) {
    if (!pages.emit) return;
    pages.emit(event, OrderedTree(std::string(text)), std::move(label));
}

// Every request but creation may fail without consequence: the window may
// be gone already, or Windows may refuse the focus.
template <typename T>
void ignore(T&& /*status*/) {}

void bring_forward(sh::Shell& shell, const std::string& label) {
    ignore(shell.unminimize(label));
    ignore(shell.show(label));
    ignore(shell.focus(label));
}

void log_failed_creation(std::string_view what, const mv_core::Error& error) {
    mv_core::logging::log_error(kLogTarget, std::string(what) + ": " + error.display());
}

}  // namespace

void show_main_window(sh::Shell& shell, const Pages& pages, const mv_core::config::Config& settings,
                      const std::optional<std::string>& route) {
    const auto shown =
        shell.show_or_create(main_window_options(settings, route, navigation_filter(pages.origin)),
                             [&] { bring_forward(shell, kMainLabel); });
    if (!shown) return log_failed_creation("main window", shown.error());
    if (*shown == sh::FrameShow::Existing && route) emit(pages, "nav", *route);
}

bool hide_main_window(sh::Shell& shell) {
    if (!shell.has_frame(kMainLabel)) return false;
    const auto visible = shell.is_visible(kMainLabel);
    if (!visible || !*visible) return false;
    // A minimised window stays as it is: hiding it would bring it back
    // restored after the capture.
    const auto minimized = shell.is_minimized(kMainLabel);
    if (minimized && *minimized) return false;
    ignore(shell.hide(kMainLabel));
    return true;
}

void open_editor(sh::Shell& shell, const Pages& pages, std::string_view query, std::string title) {
    close_preview(shell);
    const auto shown = shell.show_or_create(
        editor_window_options(query, std::move(title), navigation_filter(pages.origin)), [&] {
            // The page takes the new query before it comes forward.
            emit(pages, "editor:open", query, std::string(kEditorLabel));
            bring_forward(shell, kEditorLabel);
        });
    if (!shown) log_failed_creation("editor window", shown.error());
}

void show_preview(sh::Shell& shell, const Pages& pages, const PreviewSystem& system,
                  std::string_view query, std::optional<std::uint64_t> monitor) {
    const auto shown =
        shell.show_or_create(preview_window_options(query, navigation_filter(pages.origin)), [&] {
            // An open card stays where it is, whichever monitor the new
            // capture was on.
            emit_preview_show(pages, query);
            show_preview_window(shell, system);
        });
    if (!shown) return log_failed_creation("preview window", shown.error());
    if (*shown == sh::FrameShow::Existing) return;

    std::vector<mv_core::monitors::MonitorInfo> monitors;
    if (system.monitors) monitors = system.monitors();
    const PreviewPlacement place = place_preview(monitors, monitor);
    // Moved while it still has no size, then sized: a card that crosses to
    // a monitor of another DPI is rescaled by the system on the way, and a
    // card of no size stays one.
    ignore(shell.set_outer_position(kPreviewLabel, place.position));
    ignore(shell.set_inner_size(kPreviewLabel, place.size));
    // The frame keeps the card out of captures from its creation on.
    show_preview_window(shell, system);
}

void emit_preview_show(const Pages& pages, std::string_view query) {
    emit(pages, "preview:show", query);
}

void close_preview(sh::Shell& shell) {
    // No card is no error worth a question first.
    ignore(shell.destroy(kPreviewLabel));
}

void show_preview_window(sh::Shell& shell, const PreviewSystem& system) {
    const auto handle = shell.native_handle(kPreviewLabel);
    if (handle && *handle != 0 && system.show_without_activation) {
        system.show_without_activation(*handle);
        return;
    }
    ignore(shell.show(kPreviewLabel));
}

}  // namespace mirvane_lib::windows
