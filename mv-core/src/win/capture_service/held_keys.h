#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mv_core::win::capture_service {

// The hot keys' keys that are still held down from a press the service has
// already handled or refused. Wine posts WM_HOTKEY for every auto-repeated
// key-down whatever MOD_NOREPEAT asks; a held Print Screen then fires its
// hot key again and again, and once Ctrl has been let go before it, the
// repeats of Ctrl+Print Screen arrive as plain Print Screen. A key counts
// as held until a thread timer sees it up. Service thread only.
class HeldKeys {
public:
    HeldKeys() = default;
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
    ~HeldKeys();

    // True when the key of a hot key that fired has been down since a
    // press already handled: the press is the key's auto-repeat.
    bool repeats(std::uint32_t vk) const;
    // Takes those of `keys` that are down now as held, and watches them.
    void hold_pressed(std::span<const std::uint32_t> keys);
    // On a thread timer's message: forgets the keys let go.
    void on_timer(std::uintptr_t timer);

private:
    void forget_released();

    std::vector<std::uint32_t> held_;
    std::uintptr_t timer_ = 0;
};

}  // namespace mv_core::win::capture_service
