#pragma once

// The three page windows as they are made: label, page address, sizes and
// looks. Pure: the operations hand the options to the shell.

#include <optional>
#include <string>
#include <string_view>

#include "app/src/shell/shell.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::page_windows {

inline constexpr char kMainLabel[] = "main";
inline constexpr char kEditorLabel[] = "editor";
inline constexpr char kPreviewLabel[] = "preview";

inline constexpr char kProductTitle[] = "Mirvane";

// The page a window created anew opens at: its route or query travels in
// the address, because no event can reach a page that does not exist yet.
std::string main_address(const std::optional<std::string>& route);  // "index.html#general"
std::string editor_address(std::string_view query);                 // "editor.html?capture=3"
std::string preview_address(std::string_view query);                // "preview.html?id=3"

// "dark" and "light" are explicit; anything else leaves the look to Windows.
mirvane_lib::shell::Theme theme_from_setting(std::string_view theme);

using NavigationFilter = std::function<bool(const std::string& address)>;

// The application's home: framed, resizable, focused, centred; its
// taskbar button, topmost band and theme come from the settings.
mirvane_lib::shell::FrameOptions main_window_options(const mv_core::config::Config& settings,
                                                     const std::optional<std::string>& route,
                                                     NavigationFilter filter);

// The annotation editor; `title` is the translated "editor.title".
mirvane_lib::shell::FrameOptions editor_window_options(std::string_view query, std::string title,
                                                       NavigationFilter filter);

// The post-capture card: frameless with a shadow, hidden and unfocused
// until sized and placed, topmost, off the taskbar and out of captures.
mirvane_lib::shell::FrameOptions preview_window_options(std::string_view query,
                                                        NavigationFilter filter);

}  // namespace mirvane_lib::page_windows
