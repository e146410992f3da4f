/*
 * Pins how a tray menu maps its entries to command numbers and back, which entry lists build
 * refuses, and how a text is escaped for the native menu.
 */
#include "app/src/shell/tray_menu.h"

#include <gtest/gtest.h>

namespace mirvane_lib::shell {
namespace {

// A command is the entry's position plus one, so 0 belongs to no entry and exit, the sixth, is 6.
// Separators use up numbers too, 3 and 5 here, but have no id to give. A disabled entry resolves
// like the others.
TEST(TrayMenu, NumbersCommandsByPositionAndSkipsSeparators) {
    auto menu = TrayMenu::build({MenuEntry::item("region", "Capture region\tPrintScreen"),
                                 MenuEntry::item("last", "Repeat last region", Enabled::No),
                                 MenuEntry::separator(),
                                 MenuEntry::check("startup", "Start with Windows", Checked::Yes),
                                 MenuEntry::separator(), MenuEntry::item("exit", "Exit")});
    ASSERT_TRUE(menu);
    const struct {
        std::uint32_t command;
        const char* id;
    } cases[] = {{0, nullptr}, {1, "region"}, {2, "last"},  {3, nullptr},         {4, "startup"},
                 {5, nullptr}, {6, "exit"},   {7, nullptr}, {0xFFFFFFFF, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto id = menu->id_of_command(c.command);
        // A missing id is reported here; the guard below then avoids dereferencing an empty
        // optional or a null pointer.
        EXPECT_EQ(id.has_value(), c.id != nullptr);
        if (id && c.id) {
            EXPECT_EQ(*id, c.id);
        }
    }
    // The way back: the command of entry i must lead to the id of entry i.
    for (std::size_t i = 0; i < menu->entries().size(); ++i) {
        const auto id = menu->id_of_command(TrayMenu::command_of(i));
        if (id) {
            EXPECT_EQ(*id, menu->entries()[i].id);
        }
    }
}

// Each row breaks one rule. The last one consists of separators only, which shows that they count
// towards the limit.
TEST(TrayMenu, RefusesEntriesWithoutIdsOrWithOneIdTwice) {
    const struct {
        const char* name;
        std::vector<MenuEntry> entries;
        const char* error;
    } cases[] = {
        {"empty id", {MenuEntry::item("", "x")}, "menu: entry without id"},
        {"duplicate",
         {MenuEntry::item("a", "x"), MenuEntry::check("a", "y", Checked::No)},
         "menu: duplicate id a"},
        {"too many", std::vector<MenuEntry>(TrayMenu::kMaxEntries + 1, MenuEntry::separator()),
         "menu: too many entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = TrayMenu::build(c.entries);
        ASSERT_FALSE(menu);
        EXPECT_EQ(menu.error().text(), c.error);
    }
    // Separators have no ids that could be missing or clash, and a menu may be empty.
    EXPECT_TRUE(TrayMenu::build({}));
    EXPECT_TRUE(TrayMenu::build({MenuEntry::separator(), MenuEntry::separator()}));
}

// A single ampersand in a native menu marks the access key, so each one is doubled to be shown.
// The tab stays, as it sets off the shortcut column.
TEST(NativeMenuText, ShowsAmpersandsLiterally) {
    EXPECT_EQ(native_menu_text("Save & close"), "Save && close");
    EXPECT_EQ(native_menu_text("&&"), "&&&&");
    EXPECT_EQ(native_menu_text("Capture region\tCtrl+Shift+PrintScreen"),
              "Capture region\tCtrl+Shift+PrintScreen");
}

}  // namespace
}  // namespace mirvane_lib::shell
