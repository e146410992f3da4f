#pragma once

#include <windows.h>

#include <chrono>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/overlay/model.h"
#include "mv-core/src/overlay/outcome.h"
#include "mv-core/src/win/overlay/state.h"

namespace mv_core::win::overlay {

inline constexpr wchar_t kClassName[] = L"MirvaneOverlay";

// Registers the overlay's window class, once per process.
void register_class();

LRESULT CALLBACK overlay_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

// Shows the overlay over `input.virtual_rect` with `bright` (the frozen
// grab) and `dimmed` (its darkened copy) and runs its modal loop until the
// user decides. Thread messages arriving meanwhile are discarded. Both
// bitmaps stay with the caller. `started` is when the capture asked for
// the overlay, for show_ms; `put_text` serves the colour copy.
Result<mv_core::overlay::OverlayOutcome> show_overlay(mv_core::overlay::OverlayInput input,
                                                      HBITMAP bright, HBITMAP dimmed,
                                                      std::chrono::steady_clock::time_point started,
                                                      PutText put_text);

}  // namespace mv_core::win::overlay
