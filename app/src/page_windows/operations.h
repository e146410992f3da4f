#pragma once

// Showing, hiding and closing the three page windows through the shell.
// There is at most one window per label: every operation asks the shell
// for the label's window and acts on it, or creates it. None of them
// reports an error: a failed creation is logged, every other refusal of
// the shell is ignored.
//
// These run on the calling thread and make one shell request after
// another; the Windows entry points run the show operations as one task on
// the main thread, so that two shows of one label never race.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/shell/shell.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/screen/monitors.h"

namespace mirvane_lib::page_windows {

// Pushes an event to every page, or only to the pages of one label.
using EmitEvent =
    std::function<void(std::string_view event, const mv_core::json::OrderedTree& payload,
                       std::optional<std::string> label)>;

// The pages' side of the windows: where the page host serves them (the
// navigation filter's origin, "http://127.0.0.1:49152") and how events
// reach them. Copied freely; `emit` may be called from any thread.
struct Pages {
    std::string origin;
    EmitEvent emit;
};

// What the preview card needs of the system beside the shell.
struct PreviewSystem {
    // The current monitors, in the numbering captures use.
    std::function<std::vector<mv_core::screen::MonitorInfo>()> monitors;
    // Shows the window without activating it and raises it to the top of
    // the topmost band.
    std::function<void(std::uintptr_t native_handle)> show_without_activation;
};

inline constexpr char kLogTarget[] = "mirvane_lib::page_windows";

// Brings the main window forward: unminimised, shown and focused, then
// "nav" with the route to every page when one is given. Created from
// `settings` (a snapshot), with the route in its address, when missing. A
// window kept hidden with its page (closed to the tray, or prepared) is
// renewed and shown once its page is drawn again, the route sent first.
void show_main_window(mirvane_lib::shell::Shell& shell, const Pages& pages,
                      const mv_core::config::Config& settings,
                      const std::optional<std::string>& route);

// Makes the main window hidden, its page loading, to be kept once drawn,
// so that the first show need not wait for the page; nothing when it
// exists already.
void prepare_main_window(mirvane_lib::shell::Shell& shell, const Pages& pages,
                         const mv_core::config::Config& settings);

// Closes the main window to the tray by hiding it with its page, where the
// shell can keep the page, and sends its page "nav" to the home view; false
// when it could not be kept (it is to be destroyed then).
bool park_main_window(mirvane_lib::shell::Shell& shell, const Pages& pages);

// Hides the main window when it is on screen and not minimised, and
// answers whether it did, so that the window can come back afterwards.
bool hide_main_window(mirvane_lib::shell::Shell& shell);

// Closes the preview card, then sends "editor:open" with the query to an
// open editor and brings it forward, or creates the editor on the query in
// the settings' theme (its title bar, and its client before the first
// picture).
void open_editor(mirvane_lib::shell::Shell& shell, const Pages& pages, std::string_view query,
                 std::string title, mirvane_lib::shell::Theme theme);

// Sends "preview:show" to an open card and shows it again where it is, or
// creates, sizes and places the card on the monitor `monitor` names (or
// the primary one) and shows it without taking the focus. A card closed
// earlier and kept hidden is renewed for the query, told it by
// "preview:show", and placed and shown as a new one.
void show_preview(mirvane_lib::shell::Shell& shell, const Pages& pages, const PreviewSystem& system,
                  std::string_view query, std::optional<std::uint64_t> monitor);

// "preview:show" with the query, to every page.
void emit_preview_show(const Pages& pages, std::string_view query);

// Closes the card at once, without a close request the page could refuse:
// hidden and kept for the next card where the shell can keep its page,
// else destroyed.
void close_preview(mirvane_lib::shell::Shell& shell);

// Whether a card is open: on screen or on its way, not closed and kept.
bool preview_in_use(mirvane_lib::shell::Shell& shell);

// Shows the existing card without taking the focus and raises it into the
// topmost band; the shell's plain show when no native window is known.
void show_preview_window(mirvane_lib::shell::Shell& shell, const PreviewSystem& system);

}  // namespace mirvane_lib::page_windows
