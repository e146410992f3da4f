/*
 * Checks how setting texts become hotkey bindings, one for each action and in a fixed order, and
 * how actions and registration states are written as text. describe() flattens a binding to one
 * line so that the expected results fit a plain string table.
 */
#include "mv-core/src/hotkey/binding.h"

#include <gtest/gtest.h>

#include "mv-core/src/hotkey/status.h"

namespace mv_core::hotkey {
namespace {

std::string describe(const HotkeyBinding& binding) {
    std::string out = std::string(debug_text(binding.action)) + ": ";
    // Two alternatives are tested by type; anything else in the variant counts as disabled.
    if (const auto* key = std::get_if<Hotkey>(&binding.binding)) return out + key->to_text();
    if (const auto* invalid = std::get_if<HotkeyBinding::Invalid>(&binding.binding)) {
        return out + "invalid " + invalid->message;
    }
    return out + "disabled";
}

TEST(HotkeyBindings, NineInActionOrderWhateverTheTexts) {
    // Missing, empty and blank texts all mean disabled, while a text that cannot be used yields an
    // invalid binding in its own slot and leaves the others alone. Surrounding spaces, including
    // the no-break space, are dropped.
    const HotkeyTexts texts = {
        "  prtsc ",    std::nullopt,       "",
        " \t ",        "Ctrl+Foo",         "Shift+A",
        "Shift+Win+T", "Ctrl+PrintScreen", "\u00a0Ctrl+Alt+Shift+PrintScreen\u00a0",
    };
    const char* expected[] = {
        "Region: PrintScreen",
        "ActiveWindow: disabled",
        "Fullscreen: disabled",
        "AllMonitors: disabled",
        "LastRegion: invalid invalid hotkey: Ctrl+Foo: unknown key 'Foo'",
        "Scrolling: invalid invalid hotkey: Shift+A: needs Ctrl, Alt or Win",
        "Text: Shift+Win+T",
        // Duplicates are the registration's to report.
        "Steps: Ctrl+PrintScreen",
        "Gif: Ctrl+Alt+Shift+PrintScreen",
    };
    const auto bindings = hotkey_bindings(texts);
    ASSERT_EQ(bindings.size(), kHotkeyActionCount);
    for (std::size_t i = 0; i < kHotkeyActionCount; ++i) {
        EXPECT_EQ(bindings[i].action, kHotkeyActions[i]);
        EXPECT_EQ(describe(bindings[i]), expected[i]);
    }
    const auto none = hotkey_bindings({});
    ASSERT_EQ(none.size(), kHotkeyActionCount);
    // The action name before the colon differs for each binding, so only the rest is compared.
    for (const auto& binding : none)
        EXPECT_EQ(describe(binding).substr(describe(binding).find(':')), ": disabled");
}

TEST(HotkeyAction, NamesAndIdentifiersFollowSettingsOrder) {
    EXPECT_EQ(hotkey_action_json_name(HotkeyAction::ActiveWindow), "activeWindow");
    EXPECT_EQ(hotkey_action_json_name(HotkeyAction::Gif), "gif");
    EXPECT_EQ(debug_text(HotkeyAction::AllMonitors), "AllMonitors");
    // The index counts from 0, so Steps, the eighth action, has index 7.
    EXPECT_EQ(hotkey_action_index(HotkeyAction::Steps) + 1, 8u);
}

TEST(HotkeyStatus, DebugTextsQuoteTheirTexts) {
    EXPECT_EQ(debug_text(HotkeyStatus::registered()), "Registered");
    EXPECT_EQ(debug_text(HotkeyStatus::disabled()), "Disabled");
    EXPECT_EQ(debug_text(HotkeyStatus::in_use()), "InUse");
    EXPECT_EQ(debug_text(HotkeyStatus::invalid("duplicate")), "Invalid(\"duplicate\")");
    EXPECT_EQ(debug_text(HotkeyStatus::failed("error 5")), "Failed(\"error 5\")");
    // A quote or backslash inside the text gains a backslash, so the single one after x is doubled
    // before the closing quote.
    EXPECT_EQ(debug_text(HotkeyStatus::invalid("invalid hotkey: Ctrl+\"x\\")),
              "Invalid(\"invalid hotkey: Ctrl+\\\"x\\\\\")");
}

}  // namespace
}  // namespace mv_core::hotkey
