#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/shell/shell.h"
#include "app/src/shell/tray_menu.h"
#include "app/src/state/app_state.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/hotkey/action.h"

// The tray menu as data: its entries in the current language and settings,
// and what each entry and a click on the icon ask for. The Win32 side
// (win/tray/) carries the actions out.
namespace mirvane_lib::tray {

inline constexpr std::string_view kTrayId = "mv-tray";

// The text of `key` in the current language, then a tab and the action's
// hot key as stored (trimmed) when one is set.
std::string menu_label(const state::AppState& state, std::string_view key,
                       mv_core::hotkey::HotkeyAction action);

// The 23 entries in menu order. `startup_on`: whether launch at startup is
// on in the registry (the check mark of "startup").
std::vector<shell::MenuEntry> menu_entries(const state::AppState& state, bool startup_on);

// What a menu entry asks for.
struct MenuAction {
    enum class Kind {
        Capture,        // start `mode`, not hiding the main window
        DelayedRegion,  // a region capture after the configured delay
        ToggleSteps,
        StopGif,
        ClosePins,
        ReleasePins,
        ShowMain,  // on `route`, none for the default one
        ToggleStartup,
        Exit,
    };
    Kind kind = Kind::Capture;
    mv_core::capture_service::CaptureMode mode;
    std::optional<std::string> route;

    friend bool operator==(const MenuAction&, const MenuAction&) = default;
};

// The action of the entry with exactly this id; none for any other id.
std::optional<MenuAction> menu_action(std::string_view id);

// What a mouse event on the icon asks for: only a left click, on release.
enum class IconAction { None, CaptureRegion, ShowMain };
IconAction icon_action(const shell::TrayEvent& event, std::string_view tray_click);

}  // namespace mirvane_lib::tray
