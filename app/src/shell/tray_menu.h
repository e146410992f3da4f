#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::shell {

enum class MenuEntryKind : std::uint8_t { Item, Check, Separator };
enum class Enabled : std::uint8_t { No, Yes };
enum class Checked : std::uint8_t { No, Yes };

// One entry of a flat menu. A tab in the text separates the label from the
// right-aligned hot-key text.
struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Item;
    std::string id;
    std::string text;
    Enabled enabled = Enabled::Yes;
    Checked checked = Checked::No;

    static MenuEntry item(std::string id, std::string text, Enabled enabled = Enabled::Yes);
    static MenuEntry check(std::string id, std::string text, Checked checked,
                           Enabled enabled = Enabled::Yes);
    static MenuEntry separator();
};

// A validated flat menu: every item and check item has an id of its own.
// The native menu numbers its commands 1, 2, ... by entry position.
class TrayMenu {
public:
    static constexpr std::size_t kMaxEntries = 1000;

    // Refuses a menu with an entry without id, two entries with one id, or
    // more than kMaxEntries entries.
    static mv_core::Result<TrayMenu> build(std::vector<MenuEntry> entries);

    const std::vector<MenuEntry>& entries() const noexcept { return entries_; }

    // The native command of the entry at `index`; 0 for a separator.
    static std::uint32_t command_of(std::size_t index) noexcept;
    // The id of the entry a native command stands for; none for 0 (the menu
    // was dismissed), a separator or a number past the end.
    std::optional<std::string> id_of_command(std::uint32_t command) const;

private:
    std::vector<MenuEntry> entries_;
};

// The text as a native menu shows it literally: '&' would underline the
// next character, so it is doubled.
std::string native_menu_text(std::string_view text);

}  // namespace mirvane_lib::shell
