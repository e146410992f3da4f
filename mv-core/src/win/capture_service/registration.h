#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/hotkey/binding.h"

namespace mv_core::win::capture_service {

// Unregisters every identifier in `registered`, then registers the
// bindings as thread hot keys (no window) and records the new identifiers.
// One report per binding, in order. Service thread only.
std::vector<mv_core::capture_service::HotkeyReport> register_bindings(
    std::vector<std::uint32_t>& registered, std::span<const hotkey::HotkeyBinding> bindings);

void unregister_all(std::vector<std::uint32_t>& registered);

}  // namespace mv_core::win::capture_service
