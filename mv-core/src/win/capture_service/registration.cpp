/*
 * Swaps the thread's global hot keys for a new set and tells the caller how each binding fared.
 * register_bindings clears the old set, then sorts each binding into disabled, invalid, duplicate
 * or a real registration attempt through register_key. The caller's `registered` vector is the
 * shared state: it holds just the identifiers Windows accepted, which is what unregister_all later
 * walks.
 */
#include "mv-core/src/win/capture_service/registration.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "mv-core/src/capture_service/hotkey_ids.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/capture_service/vocabulary.h"

namespace mv_core::win::capture_service {

using namespace mv_core::capture_service;  // the records and rules of a capture

namespace {

using mv_core::capture_service::HotkeyReport;

hotkey::HotkeyStatus register_key(hotkey::HotkeyAction action, const hotkey::Hotkey& key,
                                  std::vector<std::uint32_t>& registered) {
    const std::uint32_t id = mv_core::capture_service::hotkey_id(action);
    // The mask keeps the four modifier bits Alt, Ctrl, Shift and Win; Ctrl alone, 0x2, becomes
    // 0x4002 with MOD_NOREPEAT.
    const UINT modifiers = (key.modifiers & 0xF) | MOD_NOREPEAT;
    // With no window, WM_HOTKEY goes to the calling thread's queue, so registering and
    // unregistering must happen on the thread that pumps those messages.
    if (RegisterHotKey(nullptr, static_cast<int>(id), modifiers, key.vk)) {
        registered.push_back(id);
        return hotkey::HotkeyStatus::registered();
    }
    const DWORD code = GetLastError();
    if (code == ERROR_HOTKEY_ALREADY_REGISTERED) return hotkey::HotkeyStatus::in_use();
    return hotkey::HotkeyStatus::failed("error " + std::to_string(code));
}

}  // namespace

void unregister_all(std::vector<std::uint32_t>& registered) {
    for (const std::uint32_t id : registered) UnregisterHotKey(nullptr, static_cast<int>(id));
    registered.clear();
}

std::vector<HotkeyReport> register_bindings(std::vector<std::uint32_t>& registered,
                                            std::span<const hotkey::HotkeyBinding> bindings) {
    // Must come first: a combination kept from the old set would otherwise be refused as already
    // registered.
    unregister_all(registered);
    const std::vector<hotkey::HotkeyAction> duplicates =
        mv_core::capture_service::find_duplicate_hotkeys(bindings);
    std::vector<HotkeyReport> reports;
    reports.reserve(bindings.size());
    for (const hotkey::HotkeyBinding& binding : bindings) {
        // Stands when the binding holds neither an error nor a key.
        hotkey::HotkeyStatus status = hotkey::HotkeyStatus::disabled();
        if (const auto* invalid = std::get_if<hotkey::HotkeyBinding::Invalid>(&binding.binding)) {
            status = hotkey::HotkeyStatus::invalid(invalid->message);
        } else if (const auto* key = std::get_if<hotkey::Hotkey>(&binding.binding)) {
            const bool duplicate =
                std::find(duplicates.begin(), duplicates.end(), binding.action) != duplicates.end();
            status = duplicate ? hotkey::HotkeyStatus::invalid("duplicate")
                               : register_key(binding.action, *key, registered);
        }
        if (log::enabled(log::Level::Info)) {
            log::log_info(kLogTarget, log::format_text("hotkey {}: {}", debug_text(binding.action),
                                                       debug_text(status)));
        }
        // Last, because it moves `status` away after the log line has read it.
        reports.push_back({binding.action, std::move(status)});
    }
    return reports;
}

}  // namespace mv_core::win::capture_service
