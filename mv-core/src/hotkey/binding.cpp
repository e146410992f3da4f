/*
 * Turns the configured texts into one binding per action, keeping unusable texts as Invalid
 * entries, so one bad setting does not stop the others.
 */
#include "mv-core/src/hotkey/binding.h"

#include "mv-core/src/text/white_space.h"

namespace mv_core::hotkey {

std::vector<HotkeyBinding> hotkey_bindings(const HotkeyTexts& texts) {
    std::vector<HotkeyBinding> bindings;
    bindings.reserve(kHotkeyActionCount);
    for (HotkeyAction action : kHotkeyActions) {
        const std::optional<std::string>& text = texts[hotkey_action_index(action)];
        const std::string_view trimmed =
            text ? text::trim_unicode_space(*text) : std::string_view();
        // Disabled is named explicitly because a default-built variant would hold a Hotkey. Null
        // and blank texts both trim to empty and keep this value.
        HotkeyBinding binding{action, HotkeyBinding::Disabled{}};
        if (!trimmed.empty()) {
            auto parsed = Hotkey::parse(trimmed);
            if (parsed) {
                binding.binding = *parsed;
            } else {
                binding.binding = HotkeyBinding::Invalid{parsed.error().display()};
            }
        }
        bindings.push_back(std::move(binding));
    }
    return bindings;
}

}  // namespace mv_core::hotkey
