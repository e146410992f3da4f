#pragma once

// Copies of the screen and the display list. All calls run on the calling
// thread and keep no state; callers run per-monitor DPI aware (v2), so all
// coordinates are physical pixels.

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/screen/monitors.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::win::screen {

using mv_core::screen::MonitorInfo;

// An owned 32-bit top-down bitmap section: width × height × 4 bytes of
// blue, green, red, fourth byte, rows without padding (the Image layout).
// Move-only; the bits live as long as the bitmap.
class ScreenBitmap {
public:
    HBITMAP bitmap() const noexcept { return bitmap_.get(); }
    std::uint8_t* bits() const noexcept { return bits_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::span<std::uint8_t> pixels() const noexcept {
        return {bits_, std::size_t{width_} * height_ * image::kBytesPerPixel};
    }

    // The pixels, stride width × 4; valid while this bitmap lives.
    image::ImageView view() const noexcept {
        return image::ImageView(pixels(), std::uint64_t{width_} * image::kBytesPerPixel, width_,
                                height_);
    }
    Result<image::Image> crop(const Rect& rect) const { return view().crop(rect); }

private:
    friend Result<ScreenBitmap> create_dib(std::uint32_t width, std::uint32_t height);
    ScreenBitmap(UniqueBitmap bitmap, std::uint8_t* bits, std::uint32_t width,
                 std::uint32_t height) noexcept
        : bitmap_(std::move(bitmap)), bits_(bits), width_(width), height_(height) {}

    UniqueBitmap bitmap_;
    std::uint8_t* bits_;
    std::uint32_t width_;
    std::uint32_t height_;
};

// The most pixels one section may hold: 1 GiB of pixel memory.
inline constexpr std::uint64_t kMaxPixels = 0x10000000;

// A section with unspecified contents. EmptySelection for a zero side,
// TooLarge above kMaxPixels (nothing allocated), else Capture on failure.
Result<ScreenBitmap> create_dib(std::uint32_t width, std::uint32_t height);

enum class IncludeCursor : bool { No, Yes };

// A copy of `rect` of the virtual screen, layered windows included, in one
// BitBlt; with IncludeCursor::Yes the visible cursor is drawn in at its
// hot spot. A cursor that cannot be drawn is left out, never an error.
Result<ScreenBitmap> grab_rect(const Rect& rect, IncludeCursor cursor);

// The same into a section made earlier, its size the size of the copy and
// `origin` the screen point of its top-left corner: a grab that reuses the
// section of the last one of the same size.
Status<> grab_into(ScreenBitmap& section, Point origin, IncludeCursor cursor);

// grab_rect() into the section last handed back when it has the size of
// `rect`: a fresh section costs the system its first fill. Any thread.
Result<ScreenBitmap> grab_reusing(const Rect& rect, IncludeCursor cursor);

// Keeps a grab's section, once its pixels are copied out, for the next
// grab_reusing() of its size; the one kept before goes.
void give_back(ScreenBitmap section) noexcept;

Rect virtual_screen();

// Every monitor with its work area and effective DPI (96 when unknown),
// sorted left to right, then top to bottom, and numbered from 0.
std::vector<MonitorInfo> list_monitors();

using mv_core::screen::monitor_at;

}  // namespace mv_core::win::screen
