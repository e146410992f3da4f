/*
 * Builds a pin's right-click menu from the entries of build_menu, tracks it at the cursor and
 * carries out the id that comes back. The entries reflect the pin's alpha and lock at the moment
 * of opening. Tracking runs a nested message loop in which the pin may be destroyed, so
 * show_context_menu does not touch its pin pointer afterwards, and run_menu_command looks the pin
 * up again from the window handle.
 */
#include "mv-core/src/win/pin/context_menu.h"

#include <span>

#include "mv-core/src/pin/menu.h"
#include "mv-core/src/win/pin/command.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/pin/window.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::win::pin {
namespace {

using mv_core::pin::MenuCommand;
using mv_core::pin::MenuEntry;

struct MenuTraits {
    using Handle = HMENU;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle h) noexcept { DestroyMenu(h); }  // with its submenus
};
using UniqueMenu = UniqueHandle<MenuTraits>;

// Calls itself for submenus. Null only when this level's menu cannot be created; an entry or
// submenu that fails is merely missing from the result.
UniqueMenu make_menu(std::span<const MenuEntry> entries) {
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) return menu;
    for (const MenuEntry& entry : entries) {
        const std::wstring text = to_utf16(entry.text);
        switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
                break;
            case MenuEntry::Kind::Submenu: {
                UniqueMenu sub = make_menu(entry.children);
                // When the append fails, `sub` keeps the submenu and destroys it on leaving the
                // case.
                if (sub && AppendMenuW(menu.get(), MF_POPUP | MF_STRING,
                                       reinterpret_cast<UINT_PTR>(sub.get()), text.c_str())) {
                    sub.release();  // the parent menu owns it now
                }
                break;
            }
            case MenuEntry::Kind::Item:
                AppendMenuW(menu.get(), MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED),
                            static_cast<UINT_PTR>(entry.command), text.c_str());
                break;
        }
    }
    return menu;
}

// Copying the labels can throw, for instance when memory runs out; the menu then opens with the
// default texts.
PinLabels current_labels(const PinShared& shared) {
    try {
        return shared.labels();
    } catch (...) {
        return PinLabels::defaults();
    }
}

}  // namespace

void show_context_menu(HWND window) {
    PinWindow* pin = pin_of(window);
    if (pin == nullptr) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const std::shared_ptr<PinShared> shared = pin->shared;  // close-all may outlive the pin
    UniqueMenu menu =
        make_menu(mv_core::pin::build_menu(current_labels(*shared), pin->alpha, pin->locked));
    if (!menu) return;
    // A popup menu closes on a click elsewhere only if its owner window is in the foreground.
    SetForegroundWindow(window);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND; 0 means
    // that nothing was chosen or the call failed.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr));
    menu.reset();
    // The menu's modal loop swallowed any wake-up posted meanwhile.
    PostThreadMessageW(GetCurrentThreadId(), kWakeMessage, 0, 0);
    if (chosen != 0) run_menu_command(window, chosen, shared);
}

void run_menu_command(HWND window, UINT id, const std::shared_ptr<PinShared>& shared) {
    const auto command = static_cast<MenuCommand>(id);
    if (command == MenuCommand::CloseAll) {
        if (shared) post_to_all(*shared);
        return;
    }
    PinWindow* pin = pin_of(window);  // read again: the pin may be gone by now
    if (pin == nullptr) return;
    switch (command) {
        case MenuCommand::Copy:
            copy_pin(*pin);
            break;
        case MenuCommand::ActualSize:
            set_zoom(*pin, window, 1.0f, std::nullopt);
            break;
        case MenuCommand::Lock:
            pin->locked = !pin->locked;
            break;
        case MenuCommand::ClickThrough:
            make_click_through(*pin, window);
            break;
        case MenuCommand::Close:
            // Posted rather than destroyed here, so the window goes only once the message loop
            // reaches it, after the calls now using the pin have returned.
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        default:
            if (const int level = mv_core::pin::opacity_level(command); level != 0) {
                set_alpha(*pin, window, mv_core::pin::alpha_for_level(level));
            }
            break;
    }
}

}  // namespace mv_core::win::pin
