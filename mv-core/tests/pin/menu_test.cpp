/*
 * Checks the pin's context menu as plain data, without showing it. build_menu turns labels, the
 * current alpha and the lock state into a list of entries, with the opacity levels as children of
 * the third. The tests address entries by position, so a new or moved entry means changing the
 * indexes here too.
 */
#include "mv-core/src/pin/menu.h"

#include <gtest/gtest.h>

namespace mv_core::pin {
namespace {

// With alpha 255 and no lock, none of the top entries is checked; the mark sits on the 100% child.
// The tab in a text separates the label from its key.
TEST(PinMenu, ItemsInOrderWithKeysAndIds) {
    const auto menu = build_menu(PinLabels::defaults(), 255, false);
    ASSERT_EQ(menu.size(), 8u);
    const struct {
        MenuEntry::Kind kind;
        const char* text;
        MenuCommand command;
    } expected[] = {
        {MenuEntry::Kind::Item, "Copy\tCtrl+C", MenuCommand::Copy},
        {MenuEntry::Kind::Item, "Actual size (100%)", MenuCommand::ActualSize},
        {MenuEntry::Kind::Submenu, "Opacity", MenuCommand::None},
        {MenuEntry::Kind::Item, "Lock position", MenuCommand::Lock},
        {MenuEntry::Kind::Item, "Click-through", MenuCommand::ClickThrough},
        {MenuEntry::Kind::Separator, "", MenuCommand::None},
        {MenuEntry::Kind::Item, "Close\tEsc", MenuCommand::Close},
        {MenuEntry::Kind::Item, "Close all pins", MenuCommand::CloseAll},
    };
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].kind, expected[i].kind);
        EXPECT_EQ(menu[i].text, expected[i].text);
        EXPECT_EQ(menu[i].command, expected[i].command);
        EXPECT_FALSE(menu[i].checked);
    }
    const auto& levels = menu[2].children;
    ASSERT_EQ(levels.size(), 4u);
    const char* texts[] = {"100%", "80%", "60%", "40%"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(levels[i].text, texts[i]);
        // The level commands are consecutive numbers from 20 to 23, in the order of
        // kOpacityLevels, and opacity_level maps them back to percentages.
        EXPECT_EQ(static_cast<std::uint32_t>(levels[i].command), 20 + i);
        EXPECT_EQ(opacity_level(levels[i].command), kOpacityLevels[i]);
    }
    EXPECT_TRUE(levels[0].checked);
    EXPECT_FALSE(levels[1].checked);
}

TEST(PinMenu, MarksLockAndTheNearestOpacityAndUsesTheLabels) {
    // Filled by position, in menu order. The labels hold no key names; build_menu appends those,
    // as "Kopieren\tCtrl+C" below shows.
    const PinLabels labels{
        "Kopieren",     "Originalgr\u00f6\u00dfe", "Deckkraft",          "Sperren",
        "Durchklicken", "Schlie\u00dfen",          "Alle schlie\u00dfen"};
    const auto menu = build_menu(labels, 204, true);
    EXPECT_EQ(menu[0].text, "Kopieren\tCtrl+C");
    EXPECT_EQ(menu[6].text, "Schlie\u00dfen\tEsc");
    EXPECT_EQ(menu[7].text, "Alle schlie\u00dfen");
    EXPECT_TRUE(menu[3].checked);
    EXPECT_FALSE(menu[2].children[0].checked);
    EXPECT_TRUE(menu[2].children[1].checked);
    for (const auto& level : build_menu(labels, 230, false)[2].children) {
        EXPECT_FALSE(level.checked) << level.text;
    }
    EXPECT_EQ(opacity_level(MenuCommand::Copy), 0);
    // 24 is one past the last level command and must give 0, like a command that is no level at
    // all.
    EXPECT_EQ(opacity_level(static_cast<MenuCommand>(24)), 0);
}

}  // namespace
}  // namespace mv_core::pin
