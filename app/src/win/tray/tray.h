#pragma once

#include <string>

#include "app/src/shell/shell.h"
#include "app/src/shell/tray_menu.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::win::tray {

// The menu in the current language and settings, with the startup check
// mark read from the registry.
mv_core::Result<mirvane_lib::shell::TrayMenu> build_menu(const app::AppHandle& app);

// Puts the icon "mv-tray" into the notification area with its tooltip,
// menu and handlers. Main thread, once.
mv_core::Status<> create_tray_icon(const app::AppHandle& app);

// Builds the menu anew and sets the tooltip again, so that the labels
// follow the language and the hot keys. From any thread: the work is
// carried over to the main thread.
void refresh_tray(const app::AppHandle& app);

// The chosen menu entry and the icon's mouse events. Main thread.
void on_tray_menu_event(const app::AppHandle& app, const std::string& id);
void on_tray_icon_event(const app::AppHandle& app, const mirvane_lib::shell::TrayEvent& event);

}  // namespace mirvane_lib::win::tray
