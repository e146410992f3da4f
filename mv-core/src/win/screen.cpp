/*
 * Copies rectangles of the desktop into 32-bit bitmap sections through GDI and lists the monitors.
 * A fresh grab takes its memory from create_dib and its pixels from grab_into, while grab_reusing
 * skips the allocation if give_back left a section of the same size. That single spare, guarded by
 * kept_lock, is the state calls share: taking it moves ownership to the caller, so two grabs never
 * draw into the same bits.
 */
#include "mv-core/src/win/screen.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "mv-core/src/win/utf16.h"

namespace mv_core::win::screen {

namespace {

// CAPTUREBLT brings layered windows into the copy; SRCCOPY alone may leave them out.
constexpr DWORD kCaptureRop = SRCCOPY | CAPTUREBLT;  // 0x40CC0020

std::string with_code(const char* what, DWORD code) {
    return std::string(what) + " failed (" + std::to_string(code) + ")";
}

// Draws the cursor, if one is showing, into `dc` whose origin is the
// screen point `origin`. Failures leave the copy as it is.
void draw_cursor(HDC dc, POINT origin) {
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    if (!GetCursorInfo(&cursor) || !(cursor.flags & CURSOR_SHOWING) || !cursor.hCursor) return;
    // Stays at zero when GetIconInfo fails; the cursor is then drawn with its top-left corner at
    // the pointer position.
    POINT hot_spot{0, 0};
    ICONINFO icon{};
    if (GetIconInfo(cursor.hCursor, &icon)) {
        hot_spot = {static_cast<LONG>(icon.xHotspot), static_cast<LONG>(icon.yHotspot)};
        // GetIconInfo creates these bitmaps for the caller, so they need owners here or every grab
        // with a cursor would leak GDI objects.
        UniqueBitmap mask(icon.hbmMask);
        UniqueBitmap colour(icon.hbmColor);
    }
    // Screen to bitmap coordinates: a pointer at x 500, an origin at 400 and a hot spot of 4 give
    // 96. Zero sizes without DI_DEFAULTSIZE keep the cursor's own size.
    DrawIconEx(dc, cursor.ptScreenPos.x - origin.x - hot_spot.x,
               cursor.ptScreenPos.y - origin.y - hot_spot.y, cursor.hCursor, 0, 0, 0, nullptr,
               DI_NORMAL);
}

}  // namespace

Result<ScreenBitmap> create_dib(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return Error::empty_selection();
    // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits and pass. The
    // limit also bounds each side, so the casts to LONG and the negation below cannot overflow.
    if (std::uint64_t{width} * height > kMaxPixels) return Error::too_large(width, height);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) {
        const DWORD code = GetLastError();
        return Error::capture("CreateDIBSection " + std::to_string(width) + "x" +
                              std::to_string(height) + " failed (" + std::to_string(code) + ")");
    }
    return ScreenBitmap(std::move(bitmap), static_cast<std::uint8_t*>(bits), width, height);
}

Status<> grab_into(ScreenBitmap& section, Point origin, IncludeCursor cursor) {
    const auto w = static_cast<int>(section.width());
    const auto h = static_cast<int>(section.height());
    bool copied = false;
    DWORD code = 0;
    {
        // The block ends the selection, then the memory DC, then the screen DC, before the flush
        // and before the caller gets the bitmap back.
        WindowDc screen(nullptr);
        if (!screen) return Error::capture(with_code("GetDC", GetLastError()));
        UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
        if (!memory) return Error::capture(with_code("CreateCompatibleDC", GetLastError()));
        SelectionScope select(memory.get(), section.bitmap());
        copied = BitBlt(memory.get(), 0, 0, w, h, screen.get(), origin.x, origin.y, kCaptureRop) !=
                 FALSE;
        // Saved at once, because drawing the cursor and releasing the DCs can overwrite the last
        // error; it counts only when the copy failed.
        code = GetLastError();
        if (copied && cursor == IncludeCursor::Yes) draw_cursor(memory.get(), {origin.x, origin.y});
    }
    GdiFlush();  // all drawing reaches the bits before anyone reads them
    if (!copied) return Error::capture(with_code("BitBlt", code));
    return {};
}

Result<ScreenBitmap> grab_rect(const Rect& rect, IncludeCursor cursor) {
    // Must come before the unsigned casts, where a side of -1 would turn into 4294967295.
    if (rect.w < 1 || rect.h < 1) return Error::empty_selection();
    auto section =
        create_dib(static_cast<std::uint32_t>(rect.w), static_cast<std::uint32_t>(rect.h));
    if (!section) return section;
    // On an early return the DCs of grab_into are gone before `section`
    // deletes the bitmap.
    if (auto grabbed = grab_into(*section, {rect.x, rect.y}, cursor); !grabbed) {
        return std::move(grabbed).error();
    }
    return section;
}

namespace {

std::mutex kept_lock;
std::optional<ScreenBitmap> kept_section;  // under kept_lock

}  // namespace

Result<ScreenBitmap> grab_reusing(const Rect& rect, IncludeCursor cursor) {
    std::optional<ScreenBitmap> section;
    {
        std::lock_guard lock(kept_lock);
        if (kept_section && static_cast<std::int32_t>(kept_section->width()) == rect.w &&
            static_cast<std::int32_t>(kept_section->height()) == rect.h) {
            section = std::move(kept_section);
            // A moved-from optional still holds a value, so without the reset the next grab could
            // match the size of an emptied section.
            kept_section.reset();
        }
    }
    // The lock is already released, so a slow copy holds up no other thread. Empty or negative
    // rectangles match no kept section and are rejected in grab_rect.
    if (!section) return grab_rect(rect, cursor);
    if (auto grabbed = grab_into(*section, {rect.x, rect.y}, cursor); !grabbed) {
        return std::move(grabbed).error();
    }
    return std::move(*section);
}

void give_back(ScreenBitmap section) noexcept {
    // Declared before the lock guard and therefore destroyed after it.
    std::optional<ScreenBitmap> old;
    std::lock_guard lock(kept_lock);
    old = std::move(kept_section);  // deleted once the lock is let go
    kept_section = std::move(section);
}

Rect virtual_screen() {
    // The origin is negative when a monitor lies left of or above the primary one.
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The EnumDisplayMonitors callback of list_monitors; `data` is the list.
BOOL CALLBACK monitor_enum_proc(HMONITOR handle, HDC, LPRECT, LPARAM data) noexcept {
    // No exception may leave a noexcept callback: it would end the process.
    try {
        auto& list = *reinterpret_cast<std::vector<MonitorInfo>*>(data);
        MONITORINFOEXW info{};
        // The size of the extended structure tells GetMonitorInfoW to fill in the device name too.
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(handle, &info)) return TRUE;
        UINT dpi_x = 0, dpi_y = 0;
        MonitorInfo monitor;
        const std::wstring_view device(info.szDevice, wcsnlen(info.szDevice, CCHDEVICENAME));
        monitor.device = to_utf8(device);
        monitor.rect = mv_core::screen::rect_from_edges(
            info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom);
        monitor.work = mv_core::screen::rect_from_edges(info.rcWork.left, info.rcWork.top,
                                                        info.rcWork.right, info.rcWork.bottom);
        monitor.dpi = SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))
                          ? dpi_x
                          : mv_core::screen::kDefaultDpi;
        monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        list.push_back(std::move(monitor));
    } catch (...) {
        // Out of memory: the monitor is left out; the others still count.
    }
    return TRUE;
}

std::vector<MonitorInfo> list_monitors() {
    std::vector<MonitorInfo> list;
    // The enumeration finishes before this call returns, so passing the address of a local list
    // works.
    EnumDisplayMonitors(nullptr, nullptr, monitor_enum_proc, reinterpret_cast<LPARAM>(&list));
    mv_core::screen::sort_and_number(list);
    return list;
}

}  // namespace mv_core::win::screen
