#include "app/src/page_windows/operations.h"

#include "app/src/page_windows/navigation.h"
#include "app/src/page_windows/preview_placement.h"
#include "app/src/page_windows/window_options.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::page_windows {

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
    mv_core::log::log_error(kLogTarget, std::string(what) + ": " + error.display());
}

// A main window closed to the tray, or prepared hidden, comes back with its
// page: only a picture of it is awaited, on the route asked for.
bool renew_parked_main(sh::Shell& shell, const Pages& pages,
                       const std::optional<std::string>& route) {
    if (!shell.is_parked(kMainLabel)) return false;
    // Sent first, so that the page has the route by the time it is drawn.
    if (route) emit(pages, "nav", *route);
    if (!shell.renew(kMainLabel, main_address(std::nullopt))) {
        ignore(shell.destroy(kMainLabel));
        return false;
    }
    bring_forward(shell, kMainLabel);
    return true;
}

}  // namespace

void show_main_window(sh::Shell& shell, const Pages& pages, const mv_core::config::Config& settings,
                      const std::optional<std::string>& route) {
    if (renew_parked_main(shell, pages, route)) return;
    const auto shown =
        shell.show_or_create(main_window_options(settings, route, navigation_filter(pages.origin)),
                             [&] { bring_forward(shell, kMainLabel); });
    if (!shown) return log_failed_creation("main window", shown.error());
    if (*shown == sh::FrameShow::Existing && route) emit(pages, "nav", *route);
}

void prepare_main_window(sh::Shell& shell, const Pages& pages,
                         const mv_core::config::Config& settings) {
    sh::FrameOptions options =
        main_window_options(settings, std::nullopt, navigation_filter(pages.origin));
    options.visible = false;
    options.parked = true;
    // A window that exists already, shown or prepared, is left as it is.
    const auto made = shell.show_or_create(options, [] {});
    if (!made) log_failed_creation("main window", made.error());
}

bool park_main_window(sh::Shell& shell, const Pages& pages) {
    if (!shell.park(kMainLabel)) return false;
    // Opened again, it shows the home view, as a new window would.
    emit(pages, "nav", "home", std::string(kMainLabel));
    return true;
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

void open_editor(sh::Shell& shell, const Pages& pages, std::string_view query, std::string title,
                 sh::Theme theme) {
    close_preview(shell);
    sh::FrameOptions options =
        editor_window_options(query, std::move(title), navigation_filter(pages.origin));
    options.theme = theme;
    const auto shown = shell.show_or_create(options, [&] {
        // The page takes the new query before it comes forward.
        emit(pages, "editor:open", query, std::string(kEditorLabel));
        bring_forward(shell, kEditorLabel);
    });
    if (!shown) log_failed_creation("editor window", shown.error());
}

namespace {

// On the monitor `monitor` names (or the primary one), at its work area's
// bottom-right corner.
void place_card(sh::Shell& shell, const PreviewSystem& system,
                std::optional<std::uint64_t> monitor) {
    std::vector<mv_core::screen::MonitorInfo> monitors;
    if (system.monitors) monitors = system.monitors();
    const PreviewPlacement place = place_preview(monitors, monitor);
    // Moved while it still has no size, then sized: a card that crosses to
    // a monitor of another DPI is rescaled by the system on the way, and a
    // card of no size stays one.
    ignore(shell.set_outer_position(kPreviewLabel, place.position));
    ignore(shell.set_inner_size(kPreviewLabel, place.size));
}

// A card closed earlier is kept hidden with its page: it comes back for
// the new query as a new card would, placed anew, without a page to load.
bool renew_parked_card(sh::Shell& shell, const Pages& pages, const PreviewSystem& system,
                       std::string_view query, std::optional<std::uint64_t> monitor) {
    if (!shell.is_parked(kPreviewLabel)) return false;
    if (!shell.renew(kPreviewLabel, preview_address(query))) {
        ignore(shell.destroy(kPreviewLabel));
        return false;
    }
    emit_preview_show(pages, query);
    place_card(shell, system, monitor);
    show_preview_window(shell, system);
    return true;
}

}  // namespace

void show_preview(sh::Shell& shell, const Pages& pages, const PreviewSystem& system,
                  std::string_view query, std::optional<std::uint64_t> monitor) {
    if (renew_parked_card(shell, pages, system, query, monitor)) return;
    const auto shown =
        shell.show_or_create(preview_window_options(query, navigation_filter(pages.origin)), [&] {
            // An open card stays where it is, whichever monitor the new
            // capture was on.
            emit_preview_show(pages, query);
            show_preview_window(shell, system);
        });
    if (!shown) return log_failed_creation("preview window", shown.error());
    if (*shown == sh::FrameShow::Existing) return;
    place_card(shell, system, monitor);
    // The frame keeps the card out of captures from its creation on.
    show_preview_window(shell, system);
}

void emit_preview_show(const Pages& pages, std::string_view query) {
    emit(pages, "preview:show", query);
}

void close_preview(sh::Shell& shell) {
    // Kept hidden where the shell can, for the next card to show at once;
    // no card is no error worth a question first.
    if (!shell.park(kPreviewLabel)) ignore(shell.destroy(kPreviewLabel));
}

bool preview_in_use(sh::Shell& shell) {
    return shell.has_frame(kPreviewLabel) && !shell.is_parked(kPreviewLabel);
}

void show_preview_window(sh::Shell& shell, const PreviewSystem& system) {
    const auto handle = shell.native_handle(kPreviewLabel);
    if (handle && *handle != 0 && system.show_without_activation) {
        system.show_without_activation(*handle);
        return;
    }
    ignore(shell.show(kPreviewLabel));
}

}  // namespace mirvane_lib::page_windows
