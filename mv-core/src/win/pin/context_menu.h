#pragma once

#include <windows.h>

#include <memory>

#include "mv-core/src/win/pin/shared.h"

// The right-click menu of a pin and its commands, on the pin thread.
namespace mv_core::win::pin {

// Shows the menu at the cursor, owned by the pin, and carries out the
// choice. Its modal loop swallows thread messages, so the commands are
// drained again afterwards.
void show_context_menu(HWND window);

// Carries out a menu command (an id of mv_core::pin::MenuCommand). Every
// command but close-all needs the window's pin and does nothing without it.
void run_menu_command(HWND window, UINT id, const std::shared_ptr<PinShared>& shared);

}  // namespace mv_core::win::pin
