#pragma once

// How the capture service's hot keys map to actions and captures: the
// action at position i is registered under the identifier i + 1.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/hotkey/binding.h"

namespace mv_core::capture_service {

inline constexpr std::uint32_t kGifHotkeyId = 9;

std::uint32_t hotkey_id(hotkey::HotkeyAction action);
// The action of identifier 1 to 9; none for any other.
std::optional<hotkey::HotkeyAction> action_of_hotkey_id(std::uint64_t id);
// The capture an action's hot key starts; none for Steps, which starts none.
std::optional<CaptureMode> capture_mode_of(hotkey::HotkeyAction action);

// The actions whose key combination repeats that of an earlier Key binding
// (modifiers and key compared in full), in binding order.
std::vector<hotkey::HotkeyAction> find_duplicate_hotkeys(
    std::span<const hotkey::HotkeyBinding> bindings);

}  // namespace mv_core::capture_service
