#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/hotkey/key.h"

namespace mv_core::hotkey {

// What the capture service is asked to register for one action.
struct HotkeyBinding {
    // No key configured.
    struct Disabled {
        friend bool operator==(const Disabled&, const Disabled&) = default;
    };
    // The configured text is unusable; `message` says why.
    struct Invalid {
        std::string message;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };

    HotkeyAction action = HotkeyAction::Region;
    std::variant<Hotkey, Disabled, Invalid> binding;

    friend bool operator==(const HotkeyBinding&, const HotkeyBinding&) = default;
};

// The configured texts of the nine actions, in action order; none where
// the setting is null.
using HotkeyTexts = std::array<std::optional<std::string>, kHotkeyActionCount>;

// Exactly nine bindings in action order. A missing or blank text is
// Disabled; a text that does not parse is Invalid with the error's display
// text ("invalid hotkey: Ctrl+Foo: unknown key 'Foo'"). Duplicates between
// actions are left to the registration.
std::vector<HotkeyBinding> hotkey_bindings(const HotkeyTexts& texts);

}  // namespace mv_core::hotkey
