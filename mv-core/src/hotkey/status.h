#pragma once

#include <cstdint>
#include <string>

namespace mv_core::hotkey {

// The outcome of registering one action's hot key.
class HotkeyStatus {
public:
    enum class Kind : std::uint8_t {
        Registered,  // the system accepted it
        Disabled,    // no key configured; nothing registered
        InUse,       // another program holds the combination
        Invalid,     // the binding's message, or "duplicate"
        Failed,      // refused for another reason: "error {code}"
    };

    static HotkeyStatus registered() { return HotkeyStatus(Kind::Registered, {}); }
    static HotkeyStatus disabled() { return HotkeyStatus(Kind::Disabled, {}); }
    static HotkeyStatus in_use() { return HotkeyStatus(Kind::InUse, {}); }
    static HotkeyStatus invalid(std::string text) {
        return HotkeyStatus(Kind::Invalid, std::move(text));
    }
    static HotkeyStatus failed(std::string text) {
        return HotkeyStatus(Kind::Failed, std::move(text));
    }

    Kind kind() const noexcept { return kind_; }
    // The text of Invalid and Failed; empty for the others.
    const std::string& text() const noexcept { return text_; }

    friend bool operator==(const HotkeyStatus&, const HotkeyStatus&) = default;

private:
    HotkeyStatus(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

// Registered, InUse, Invalid("duplicate"), Failed("error 5").
std::string debug_text(const HotkeyStatus& status);

}  // namespace mv_core::hotkey
