#include "mv-core/src/win/pin/stacking.h"

#include <algorithm>

#include "mv-core/src/win/window_class.h"

namespace mv_core::win::pin {
namespace {

constexpr wchar_t kOwnerClass[] = L"MirvanePinOwner";
constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

struct Listing {
    const std::vector<HWND>* pins;
    std::vector<HWND> front_to_back;
};

BOOL CALLBACK list_pin(HWND window, LPARAM lparam) noexcept {
    auto* listing = reinterpret_cast<Listing*>(lparam);
    const std::vector<HWND>& pins = *listing->pins;
    if (std::find(pins.begin(), pins.end(), window) != pins.end())
        listing->front_to_back.push_back(window);
    return TRUE;
}

}  // namespace

UniqueWindow create_owner() noexcept {
    if (!register_window_class({kOwnerClass, DefWindowProcW})) return UniqueWindow();
    // Never shown; a popup of no size.
    return UniqueWindow(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kOwnerClass, L"",
                                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
}

void raise_pins(HWND owner, const std::vector<HWND>& pins) noexcept {
    if (pins.empty()) return;
    Listing listing{&pins, {}};
    EnumWindows(list_pin, reinterpret_cast<LPARAM>(&listing));  // in z-order, front first
    // With the owner first, no pin is: each move below is a real change of
    // order, which Wine carries over to what it draws.
    if (owner) SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace | SWP_NOOWNERZORDER);
    std::for_each(listing.front_to_back.rbegin(), listing.front_to_back.rend(),
                  [](HWND pin) { SetWindowPos(pin, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace); });
}

}  // namespace mv_core::win::pin
