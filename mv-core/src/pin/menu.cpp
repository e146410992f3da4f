/*
 * Builds the pin's context menu as a tree of entries and maps opacity commands back to
 * percentages. Both directions rely on the Opacity command ids being consecutive and in the same
 * order as kOpacityLevels, so a new level needs an id at the matching place.
 */
#include "mv-core/src/pin/menu.h"

#include <iterator>

#include "mv-core/src/pin/maths.h"

namespace mv_core::pin {
namespace {

MenuEntry item(std::string text, MenuCommand command, bool checked = false) {
    return {MenuEntry::Kind::Item, std::move(text), command, checked, {}};
}

}  // namespace

int opacity_level(MenuCommand command) {
    const auto id = static_cast<std::uint32_t>(command);
    const auto first = static_cast<std::uint32_t>(MenuCommand::Opacity100);
    // The lower bound also keeps the unsigned subtraction below from wrapping. Opacity60 is 22, so
    // index 2 yields 60.
    if (id < first || id >= first + std::size(kOpacityLevels)) return 0;
    return kOpacityLevels[id - first];
}

std::vector<MenuEntry> build_menu(const PinLabels& labels, std::uint8_t alpha, bool locked) {
    MenuEntry opacity{MenuEntry::Kind::Submenu, labels.opacity, MenuCommand::None, false, {}};
    auto command = static_cast<std::uint32_t>(MenuCommand::Opacity100);
    for (int level : kOpacityLevels) {
        // The id advances with each level, so 100% gets 20 and 40% gets 23. The check mark
        // reflects the current alpha, which may lie between levels.
        opacity.children.push_back(item(std::to_string(level) + "%",
                                        static_cast<MenuCommand>(command++),
                                        level_marked(level, alpha)));
    }
    std::vector<MenuEntry> menu;
    menu.push_back(item(labels.copy + "\tCtrl+C", MenuCommand::Copy));
    menu.push_back(item(labels.actual_size, MenuCommand::ActualSize));
    menu.push_back(std::move(opacity));
    menu.push_back(item(labels.lock, MenuCommand::Lock, locked));
    menu.push_back(item(labels.click_through, MenuCommand::ClickThrough));
    menu.push_back({MenuEntry::Kind::Separator, {}, MenuCommand::None, false, {}});
    menu.push_back(item(labels.close + "\tEsc", MenuCommand::Close));
    menu.push_back(item(labels.close_all, MenuCommand::CloseAll));
    return menu;
}

}  // namespace mv_core::pin
