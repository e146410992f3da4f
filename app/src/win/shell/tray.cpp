/*
 * Shows icons in the Windows notification area and turns their mouse messages into tray events and
 * menu choices. TrayIcons::create makes a TrayIcon, whose add() opens a hidden window, hands the
 * icon to the shell and asks for the version-4 message protocol. From then on the shell sends its
 * messages to that window: proc finds the object, handle decodes the message according to
 * version4_, and on_icon_message calls on_event or opens the menu. The stored options_ feed the
 * first add, a tooltip change and the new add after an Explorer restart alike.
 */
#include "app/src/win/shell/tray.h"

#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>

#include "app/src/shell/early_log.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/src/win/window_class.h"

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

constexpr wchar_t kTrayClass[] = L"MirvaneTray";
constexpr UINT kIconMessage = WM_APP + 2;
constexpr UINT_PTR kLeaveTimer = 1;
// The timer stands in for a leave message, which the shell does not send, so Leave is noticed on a
// tick after the cursor has gone.
constexpr UINT kLeaveCheckMs = 150;

// The number is registered once and is the same in every process that registers this string; it is
// 0 when registration fails.
UINT taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

bool register_class() { return mv_core::win::register_window_class({kTrayClass, TrayIcon::proc}); }

// The tooltip field holds 127 characters and its terminator.
void copy_tip(wchar_t (&out)[128], const std::string& text) {
    std::wstring tip = mv_core::win::to_utf16(text);
    // A text of 200 units is cut to 127, and the copy below then writes 128 with the terminator,
    // which just fills the field.
    if (tip.size() > 127) tip.resize(127);
    std::wmemcpy(out, tip.c_str(), tip.size() + 1);
}

}  // namespace

TrayIcon::TrayIcon(UINT number, sh::TrayOptions options)
    : number_(number), options_(std::move(options)) {}

// The body runs before the members are destroyed, so the window that identifies the icon still
// exists while the icon is taken away. Without a window there is no icon to remove.
TrayIcon::~TrayIcon() {
    if (window_) notify(NIM_DELETE);
}

// The shell knows the icon by the pair of window and number. Removing it and choosing the version
// need little more than that pair; adding and modifying send the image, tooltip and callback
// message in full each time.
bool TrayIcon::notify(DWORD action) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_.get();
    data.uID = number_;
    if (action == NIM_DELETE) return Shell_NotifyIconW(action, &data) != FALSE;
    if (action == NIM_SETVERSION) {
        data.uVersion = NOTIFYICON_VERSION_4;
        return Shell_NotifyIconW(action, &data) != FALSE;
    }
    // Under version 4 the shell hides the standard tooltip unless NIF_SHOWTIP is given.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kIconMessage;
    // The stock icon is shared by the system and must not be destroyed, so it is not put into
    // icon_.
    data.hIcon = icon_ ? icon_.get() : LoadIconW(nullptr, IDI_APPLICATION);
    copy_tip(data.szTip, options_.tooltip);
    return Shell_NotifyIconW(action, &data) != FALSE;
}

Status<> TrayIcon::add() {
    if (!register_class()) return Error::io(mv_core::IoError::last_os_error());
    window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this));
    if (!window_) return Error::io(mv_core::IoError::last_os_error());
    icon_ = make_icon(options_.icon);
    if (!notify(NIM_ADD)) {
        // With the window gone, the destructor does not try to delete an icon that was never
        // added.
        window_.reset();
        return Error::other("the notification area did not take the icon");
    }
    // The version can only be chosen for an icon already added. A refusal is no error: the icon
    // then keeps the older message layout, which handle reads when version4_ is false.
    version4_ = notify(NIM_SETVERSION);
    return {};
}

Status<> TrayIcon::set_tooltip(const std::string& text) {
    // Stored before the shell is asked, so a later add shows the new text even if this change is
    // refused.
    options_.tooltip = text;
    if (!notify(NIM_MODIFY)) return Error::other("the notification area did not take the tooltip");
    return {};
}

LRESULT CALLBACK TrayIcon::proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* icon = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE has stored the pointer, and WM_NCDESTROY is the
    // window's last; neither goes to the object.
    if (!icon || msg == WM_NCDESTROY) return DefWindowProcW(hwnd, msg, wparam, lparam);
    // An exception must not pass through the system's calling code, and leaving this noexcept
    // function would end the program.
    try {
        return icon->handle(hwnd, msg, wparam, lparam);
    } catch (...) {
        sh::early_log(mv_core::log::Level::Error, "mirvane_lib::shell", "tray: handler failed");
        return 0;
    }
}

LRESULT TrayIcon::handle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == kIconMessage) {
        if (version4_) {
            // LOWORD(lparam) is the event, the cursor is in wparam.
            on_icon_message(LOWORD(lparam), POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
        } else {
            // The older layout has the event in lparam but no position, so the cursor is asked for
            // it.
            POINT at{};
            GetCursorPos(&at);
            on_icon_message(static_cast<UINT>(lparam), at);
        }
        return 0;
    }
    if (msg == WM_TIMER && wparam == kLeaveTimer) {
        // Over the icon the cursor reports its moves; one that moved without
        // a report is elsewhere.
        POINT at{};
        GetCursorPos(&at);
        // If the last report was at (100, 50) and the cursor is still there, the hover goes on; at
        // (300, 50) the timer stops and Leave goes out once.
        if (at.x != last_move_.x || at.y != last_move_.y) {
            KillTimer(hwnd, kLeaveTimer);
            hovering_ = false;
            emit(sh::TrayEventKind::Leave, sh::MouseButton::Left, sh::ButtonState::Up, at);
        }
        return 0;
    }
    // The test for 0 matters: WM_NULL is 0 and show_menu posts it, so a failed registration would
    // otherwise take that message for an Explorer restart.
    if (msg == taskbar_created_message() && taskbar_created_message() != 0) {
        // Explorer started again and forgot every icon.
        if (notify(NIM_ADD)) version4_ = notify(NIM_SETVERSION);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void TrayIcon::on_icon_message(UINT event, POINT at) {
    using sh::ButtonState;
    using sh::MouseButton;
    using sh::TrayEventKind;
    switch (event) {
        case WM_MOUSEMOVE:
            last_move_ = at;
            // Enter goes out once per hover, before the first Move, and the timer that ends the
            // hover is started along with it.
            if (!hovering_) {
                hovering_ = true;
                emit(TrayEventKind::Enter, MouseButton::Left, ButtonState::Up, at);
                SetTimer(hwnd(), kLeaveTimer, kLeaveCheckMs, nullptr);
            }
            // Enter, Move and Leave involve no button; Left and Up merely fill the fields.
            emit(TrayEventKind::Move, MouseButton::Left, ButtonState::Up, at);
            return;
        case WM_LBUTTONDOWN:
            emit(TrayEventKind::Click, MouseButton::Left, ButtonState::Down, at);
            return;
        case WM_LBUTTONUP:
            emit(TrayEventKind::Click, MouseButton::Left, ButtonState::Up, at);
            // The event goes out first because show_menu does not return until the menu has
            // closed.
            if (options_.menu_on_left_click) show_menu();
            return;
        case WM_RBUTTONDOWN:
            emit(TrayEventKind::Click, MouseButton::Right, ButtonState::Down, at);
            return;
        case WM_RBUTTONUP:
            emit(TrayEventKind::Click, MouseButton::Right, ButtonState::Up, at);
            // The version-4 protocol follows with WM_CONTEXTMENU.
            if (!version4_) show_menu();
            return;
        case WM_MBUTTONDOWN:
            emit(TrayEventKind::Click, MouseButton::Middle, ButtonState::Down, at);
            return;
        case WM_MBUTTONUP:
            emit(TrayEventKind::Click, MouseButton::Middle, ButtonState::Up, at);
            return;
        case WM_LBUTTONDBLCLK:
            emit(TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up, at);
            return;
        case WM_RBUTTONDBLCLK:
            emit(TrayEventKind::DoubleClick, MouseButton::Right, ButtonState::Up, at);
            return;
        case WM_MBUTTONDBLCLK:
            emit(TrayEventKind::DoubleClick, MouseButton::Middle, ButtonState::Up, at);
            return;
        case WM_CONTEXTMENU:
            show_menu();
            return;
        default:
            return;
    }
}

void TrayIcon::emit(sh::TrayEventKind kind, sh::MouseButton button, sh::ButtonState state,
                    POINT at) {
    if (!options_.on_event) return;
    options_.on_event(sh::TrayEvent{options_.id, kind, button, state, {at.x, at.y}});
}

void TrayIcon::show_menu() {
    // A copy: a task run inside the menu loop may replace the menu.
    const std::vector<sh::MenuEntry> entries = options_.menu.entries();
    const mv_core::win::UniqueMenu menu(CreatePopupMenu());
    if (!menu) return;
    // Separators keep their place in the count, so a command still leads back to the right index
    // in entries.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const sh::MenuEntry& entry = entries[i];
        if (entry.kind == sh::MenuEntryKind::Separator) {
            AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (entry.enabled == sh::Enabled::No) flags |= MF_GRAYED;
        if (entry.kind == sh::MenuEntryKind::Check && entry.checked == sh::Checked::Yes) {
            flags |= MF_CHECKED;
        }
        // The lookup after the menu takes command - 1 as the index, so the command must be i + 1:
        // the entry at index 2 comes back as 3, and 0 stays free for "nothing chosen".
        AppendMenuW(menu.get(), flags, sh::TrayMenu::command_of(i),
                    mv_core::win::to_utf16(sh::native_menu_text(entry.text)).c_str());
    }
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(hwnd());
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it, and 0 when the
    // menu is dismissed.
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(
        menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y,
        hwnd(), nullptr));
    // The customary empty message after a tray menu; it makes the window's queue turn over so that
    // the next menu does not close at once.
    PostMessageW(hwnd(), WM_NULL, 0, 0);
    if (command == 0 || command > entries.size()) return;
    // Looked up in the copy the menu was built from, so the index fits even if options_.menu has
    // changed meanwhile.
    const std::string id = entries[command - 1].id;
    if (options_.on_menu) options_.on_menu(id);
}

Status<> TrayIcons::create(sh::TrayOptions options) {
    if (options.id.empty()) return Error::other("a tray icon needs an id");
    if (icons_.count(options.id))
        return Error::other("tray icon " + options.id + " exists already");
    // Copied first, because the options are moved into the icon on the next line.
    const std::string id = options.id;
    auto icon = std::make_unique<TrayIcon>(next_number_++, std::move(options));
    Status<> added = icon->add();
    if (!added) return added;
    // Only an icon the shell has accepted is kept; after a failed add the id remains free for
    // another try.
    icons_.emplace(id, std::move(icon));
    return {};
}

// The map keeps ownership; the pointer holds until stop() clears the icons or the map is
// destroyed.
TrayIcon* TrayIcons::find(const std::string& id) {
    const auto at = icons_.find(id);
    return at == icons_.end() ? nullptr : at->second.get();
}

}  // namespace mirvane_lib::win::shell
