/*
 * Reads facts about top-level windows from Win32 and DWM, while the rules in mv_core::window
 * decide what they mean. snapping_candidates() hands a context on its stack through EnumWindows to
 * window_filter(), which wraps the handle in a SystemWindow and lets candidate_rect() question it.
 * A window can vanish between two queries, so a failed query ends in an empty, absent or zero
 * value instead of an error.
 */
#include "mv-core/src/win/window.h"

#include <dwmapi.h>

#include <array>
#include <string_view>

#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/src/window/rules.h"

namespace mv_core::win::window {

namespace {

// Sizes count the closing NUL, so a title of 600 units comes back as its first 511.
constexpr int kClassUnits = 128;
constexpr int kTitleUnits = 512;
constexpr DWORD kPathUnits = 1024;

// The first `length` units of `buffer`, cut at a NUL, as UTF-8.
std::string text_of(const wchar_t* buffer, std::size_t length) {
    const std::wstring_view units(buffer, length);
    // Without a NUL, find() gives npos and substr() keeps the whole view.
    return to_utf8(units.substr(0, units.find(L'\0')));
}

std::string class_of(HWND hwnd) {
    std::array<wchar_t, kClassUnits> buffer{};
    const int length = GetClassNameW(hwnd, buffer.data(), kClassUnits);
    return length > 0 ? text_of(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

std::string title_of(HWND hwnd) {
    std::array<wchar_t, kTitleUnits> buffer{};
    const int length = GetWindowTextW(hwnd, buffer.data(), kTitleUnits);
    return length > 0 ? text_of(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

std::string process_of(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == 0) return {};
    // The limited right is enough for the image name and is granted for more processes, elevated
    // ones among them, than full query access.
    UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::array<wchar_t, kPathUnits> buffer{};
    // Goes in as the buffer's capacity and comes out as the units written, without the NUL. A
    // longer path makes the call fail, so the name is empty rather than cut short.
    DWORD length = kPathUnits;
    if (!QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &length)) return {};
    return mv_core::window::process_name_from_path(text_of(buffer.data(), length));
}

// The facts of one window, asked of the system only when the filter needs them.
class SystemWindow final : public mv_core::window::WindowProbe {
public:
    explicit SystemWindow(HWND hwnd) : hwnd_(hwnd) {}

    bool visible() override { return IsWindowVisible(hwnd_) != FALSE; }
    bool minimised() override { return IsIconic(hwnd_) != FALSE; }
    std::uint32_t process_id() override {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd_, &pid);
        return pid;
    }
    std::optional<bool> cloaked() override {
        DWORD value = 0;
        if (FAILED(DwmGetWindowAttribute(hwnd_, DWMWA_CLOAKED, &value, sizeof value))) {
            return std::nullopt;
        }
        return value != 0;
    }
    mv_core::window::ExStyle ex_style() override {
        // A failed call returns 0, which reads as neither style.
        const auto style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE));
        return {(style & WS_EX_TRANSPARENT) != 0, (style & WS_EX_LAYERED) != 0};
    }
    std::optional<mv_core::window::LayeredAlpha> layered_alpha() override {
        BYTE alpha = 255;
        DWORD flags = 0;
        // Fails for layered windows drawn with UpdateLayeredWindow; candidate_rect() then goes on
        // with its other tests.
        if (!GetLayeredWindowAttributes(hwnd_, nullptr, &alpha, &flags)) return std::nullopt;
        return mv_core::window::LayeredAlpha{alpha, (flags & LWA_ALPHA) != 0};
    }
    std::string class_name() override { return class_of(hwnd_); }
    std::optional<Rect> frame() override { return frame_rect(hwnd_); }

private:
    HWND hwnd_;
};

}  // namespace

std::optional<Rect> frame_rect(HWND hwnd) {
    RECT edges{};
    // GetWindowRect() runs only when DWM refuses, and then fills the same edges.
    if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &edges, sizeof edges)) &&
        !GetWindowRect(hwnd, &edges)) {
        return std::nullopt;
    }
    return mv_core::window::frame_from_edges(edges.left, edges.top, edges.right, edges.bottom);
}

std::optional<std::pair<HWND, Rect>> foreground_window() {
    HWND foreground = GetForegroundWindow();
    if (!foreground) return std::nullopt;
    // GA_ROOT climbs parents but not owners, so an owned dialog stays itself.
    HWND root = GetAncestor(foreground, GA_ROOT);
    if (!root) root = foreground;
    if (mv_core::window::is_desktop_class(class_of(root))) return std::nullopt;
    const std::optional<Rect> frame = frame_rect(root);
    if (!frame) return std::nullopt;
    return std::pair{root, *frame};
}

WindowInfo window_info(HWND hwnd) {
    WindowInfo info;
    info.class_name = class_of(hwnd);
    info.title = title_of(hwnd);
    info.process = process_of(hwnd);
    return info;
}

BOOL CALLBACK window_filter(HWND hwnd, LPARAM context) noexcept {
    try {
        auto& filter = *reinterpret_cast<WindowFilterContext*>(context);
        SystemWindow window(hwnd);
        if (auto rect = mv_core::window::candidate_rect(window, filter.bounds, filter.own_pid)) {
            filter.candidates.push_back({*rect, hwnd});
        }
    } catch (...) {
        // Out of memory: this window is left out; the enumeration goes on.
    }
    // FALSE would end the enumeration and lose the windows behind this one.
    return TRUE;
}

std::vector<WindowCandidate> snapping_candidates(const Rect& bounds) {
    WindowFilterContext context{{}, bounds, GetCurrentProcessId()};
    // EnumWindows() returns after the last callback, so the pointer to the local context stays
    // valid throughout.
    EnumWindows(window_filter, reinterpret_cast<LPARAM>(&context));
    // A member of a local is not moved implicitly; without std::move the vector would be copied.
    return std::move(context.candidates);
}

}  // namespace mv_core::win::window
