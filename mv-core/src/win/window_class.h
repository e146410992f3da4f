#pragma once

// What every window of ours does the same way: registering its class, tying
// the window to the object behind it, and painting between BeginPaint and
// EndPaint.

#include <windows.h>

namespace mv_core::win {

struct WindowClass {
    const wchar_t* name = nullptr;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    const wchar_t* cursor = IDC_ARROW;  // a system cursor
    HBRUSH background = nullptr;        // none: the window paints it all
};

// Registers the class once per process; later calls do nothing. False when
// the system refused, with its error in GetLastError(); the next call tries
// again.
bool register_window_class(const WindowClass& window_class) noexcept;

// The object a window procedure works on. On WM_NCCREATE it is the
// creation parameter, which GWLP_USERDATA then points at (without owning
// it); afterwards it is read back, null until then or once cleared.
template <typename T>
T* window_object(HWND hwnd, UINT msg, LPARAM lparam) noexcept {
    if (msg == WM_NCCREATE) {
        auto* object =
            static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        return object;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// BeginPaint and EndPaint for one WM_PAINT; the update area is validated
// even when painting fails half way.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) noexcept : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
    ~PaintScope() { EndPaint(hwnd_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    // Null when BeginPaint failed: paint nothing then.
    HDC dc() const noexcept { return dc_; }
    const RECT& area() const noexcept { return paint_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

}  // namespace mv_core::win
