#include "mv-core/src/win/capture_service/held_keys.h"

#include <windows.h>

#include <algorithm>

namespace mv_core::win::capture_service {

namespace {

// How often a held key is looked at. A release and a new press of the same
// key within one period count as one long press.
constexpr UINT kReleasePollMs = 20;

bool is_down(std::uint32_t vk) { return (GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0; }

}  // namespace

HeldKeys::~HeldKeys() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
}

bool HeldKeys::repeats(std::uint32_t vk) const {
    return std::find(held_.begin(), held_.end(), vk) != held_.end();
}

void HeldKeys::hold_pressed(std::span<const std::uint32_t> keys) {
    for (const std::uint32_t vk : keys) {
        if (!repeats(vk) && is_down(vk)) held_.push_back(vk);
    }
    if (held_.empty() || timer_ != 0) return;
    timer_ = SetTimer(nullptr, 0, kReleasePollMs, nullptr);
    // Unwatched, a key would stay held for good and its hot key dead.
    if (timer_ == 0) held_.clear();
}

void HeldKeys::on_timer(std::uintptr_t timer) {
    if (timer_ != 0 && timer == timer_) forget_released();
}

void HeldKeys::forget_released() {
    std::erase_if(held_, [](std::uint32_t vk) { return !is_down(vk); });
    if (held_.empty() && timer_ != 0) {
        KillTimer(nullptr, timer_);
        timer_ = 0;
    }
}

}  // namespace mv_core::win::capture_service
