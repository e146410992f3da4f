/*
 * Builds menu entries, validates a list of them into a menu, and maps native command numbers back
 * to entry ids. Separators keep their place in the list, so a command number less one is directly
 * an index into the stored entries.
 */
#include "app/src/shell/tray_menu.h"

#include <unordered_set>

namespace mirvane_lib::shell {

MenuEntry MenuEntry::item(std::string id, std::string text, Enabled enabled) {
    return {MenuEntryKind::Item, std::move(id), std::move(text), enabled, Checked::No};
}

MenuEntry MenuEntry::check(std::string id, std::string text, Checked checked, Enabled enabled) {
    return {MenuEntryKind::Check, std::move(id), std::move(text), enabled, checked};
}

MenuEntry MenuEntry::separator() { return {MenuEntryKind::Separator, {}, {}, Enabled::Yes, {}}; }

mv_core::Result<TrayMenu> TrayMenu::build(std::vector<MenuEntry> entries) {
    // Separators count towards this limit, though they are exempt from the id checks below.
    if (entries.size() > kMaxEntries) return mv_core::Error::other("menu: too many entries");
    std::unordered_set<std::string> ids;
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntryKind::Separator) continue;
        if (entry.id.empty()) return mv_core::Error::other("menu: entry without id");
        if (!ids.insert(entry.id).second) {
            return mv_core::Error::other("menu: duplicate id " + entry.id);
        }
    }
    TrayMenu menu;
    menu.entries_ = std::move(entries);
    return menu;
}

std::uint32_t TrayMenu::command_of(std::size_t index) noexcept {
    return static_cast<std::uint32_t>(index + 1);
}

std::optional<std::string> TrayMenu::id_of_command(std::uint32_t command) const {
    // Zero must go before the subtraction, which would wrap in unsigned arithmetic. With three
    // entries, commands 1 to 3 reach indexes 0 to 2, and 4 gives none.
    if (command == 0 || command > entries_.size()) return std::nullopt;
    const MenuEntry& entry = entries_[command - 1];
    if (entry.kind == MenuEntryKind::Separator) return std::nullopt;
    return entry.id;
}

std::string native_menu_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // "A&B" becomes "A&&B". Going byte by byte suits UTF-8, whose multi-byte characters never
        // contain this byte.
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

}  // namespace mirvane_lib::shell
