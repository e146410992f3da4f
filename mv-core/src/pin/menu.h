#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mv-core/src/pin/labels.h"

// The context menu of a pin as data: the window turns it into a popup menu.
namespace mv_core::pin {

// Command ids of the menu items; the opacity levels are 20 to 23.
enum class MenuCommand : std::uint32_t {
    None = 0,
    Copy = 1,
    ActualSize = 2,
    Lock = 3,
    ClickThrough = 4,
    Close = 5,
    CloseAll = 6,
    Opacity100 = 20,
    Opacity80 = 21,
    Opacity60 = 22,
    Opacity40 = 23,
};

inline constexpr int kOpacityLevels[] = {100, 80, 60, 40};

// The opacity level in percent of an Opacity command; 0 for others.
int opacity_level(MenuCommand command);

struct MenuEntry {
    enum class Kind { Item, Submenu, Separator };
    Kind kind = Kind::Item;
    std::string text;  // UTF-8; a tab starts the right-aligned key column
    MenuCommand command = MenuCommand::None;
    bool checked = false;
    std::vector<MenuEntry> children;  // of a submenu
};

// Copy, Actual size, Opacity ▸ (100 % … 40 %), Lock, Click-through, a
// separator, Close and Close all.
std::vector<MenuEntry> build_menu(const PinLabels& labels, std::uint8_t alpha, bool locked);

}  // namespace mv_core::pin
