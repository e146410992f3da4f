/*
 * Checks two rules about hotkeys: which bindings repeat an earlier key, and how numeric hotkey ids
 * lead to actions and capture modes. Small helpers build bindings that hold a key, are disabled or
 * are invalid, and these feed the duplicate table. The id table is followed in one direction from
 * id to action to capture mode, and the action is also turned back into its id. Ids without an
 * action end the walk early.
 */
#include "mv-core/src/capture_service/hotkey_ids.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv_core::capture_service {
namespace {

using A = hotkey::HotkeyAction;

hotkey::HotkeyBinding key(A action, std::uint32_t modifiers, std::uint32_t vk) {
    return {action, hotkey::Hotkey{modifiers, vk}};
}
hotkey::HotkeyBinding disabled(A action) { return {action, hotkey::HotkeyBinding::Disabled{}}; }
hotkey::HotkeyBinding invalid(A action) { return {action, hotkey::HotkeyBinding::Invalid{"bad"}}; }

TEST(FindDuplicateHotkeys, ReportsEveryLaterRepeatOfAKey) {
    // One key code serves all rows, so bindings differ by their modifiers or by having no key.
    constexpr std::uint32_t kPrint = 0x2C;
    const struct {
        const char* name;
        std::vector<hotkey::HotkeyBinding> bindings;
        // Actions of the later bindings in list order; the first holder of a key is not reported.
        // With Region, Fullscreen and Gif on one key, the result is Fullscreen then Gif.
        std::vector<A> duplicates;
    } cases[] = {
        {"none", {}, {}},
        {"distinct", {key(A::Region, 0, kPrint), key(A::Fullscreen, hotkey::kModCtrl, kPrint)}, {}},
        {"repeat",
         {key(A::Region, hotkey::kModCtrl, kPrint), key(A::Text, hotkey::kModCtrl, kPrint)},
         {A::Text}},
        {"three times",
         {key(A::Region, 0, kPrint), key(A::Fullscreen, 0, kPrint), key(A::Gif, 0, kPrint)},
         {A::Fullscreen, A::Gif}},
        {"same key, other modifiers",
         {key(A::Region, hotkey::kModAlt, kPrint), key(A::Gif, 0, kPrint)},
         {}},
        // Bits above the four modifiers still tell two bindings apart.
        {"high bits compared",
         {key(A::Region, 0x10 | hotkey::kModCtrl, kPrint), key(A::Gif, hotkey::kModCtrl, kPrint)},
         {}},
        {"disabled and invalid never repeat",
         {disabled(A::Region), disabled(A::Text), invalid(A::Steps), invalid(A::Gif)},
         {}},
        {"a key after a disabled one",
         {disabled(A::Region), key(A::Text, 0, kPrint), key(A::Gif, 0, kPrint)},
         {A::Gif}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_duplicate_hotkeys(c.bindings), c.duplicates);
    }
}

// Id 0x100000001 has 1 in its low 32 bits. Narrowing it to 32 bits before the lookup would wrongly
// give Region, so the full 64-bit value has to be compared.
TEST(HotkeyIds, MapIdentifiersToActionsAndCaptures) {
    using V = CaptureMode::Variant;
    const struct {
        std::uint64_t id;
        std::optional<A> action;
        // Empty for an id without an action, and also for Steps, which has an action but no single
        // capture mode.
        std::optional<V> capture;
    } cases[] = {
        {0, std::nullopt, std::nullopt},       {1, A::Region, V::Region},
        {2, A::ActiveWindow, V::ActiveWindow}, {3, A::Fullscreen, V::Fullscreen},
        {4, A::AllMonitors, V::AllMonitors},   {5, A::LastRegion, V::LastRegion},
        {6, A::Scrolling, V::Scrolling},       {7, A::Text, V::Text},
        {8, A::Steps, std::nullopt},           {9, A::Gif, V::Gif},
        {10, std::nullopt, std::nullopt},      {0x100000001, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<A> action = action_of_hotkey_id(c.id);
        EXPECT_EQ(action, c.action);
        if (!action) continue;
        // The mapping must work both ways, so a change to one function needs the matching change
        // in the other.
        EXPECT_EQ(hotkey_id(*action), c.id);
        const std::optional<CaptureMode> mode = capture_mode_of(*action);
        EXPECT_EQ(mode.has_value(), c.capture.has_value());
        // The check above does not stop the test on a mismatch, so both optionals are tested
        // before they are read.
        if (mode && c.capture) {
            EXPECT_EQ(mode->variant(), *c.capture);
        }
    }
}

}  // namespace
}  // namespace mv_core::capture_service
