#pragma once

#include <windows.h>

#include <vector>

#include "mv-core/src/win/handle.h"

// Keeping the pins above other windows and off the taskbar. On the pin
// thread.
namespace mv_core::win::pin {

// A hidden topmost tool window that owns every pin. Owned, a pin gets no
// taskbar button from any shell (Wine's lists every unowned window), and
// this window, moved first, lets the pins be raised again where the system
// takes raising a window that is already first as no change. Null when it
// cannot be made: the pins are then unowned.
UniqueWindow create_owner() noexcept;

// Puts the pins above every other window again, keeping their order among
// themselves, without activating any. Needed where a window shown or
// activated later is drawn over them (Wine), though the system's order
// keeps them first.
void raise_pins(HWND owner, const std::vector<HWND>& pins) noexcept;

}  // namespace mv_core::win::pin
