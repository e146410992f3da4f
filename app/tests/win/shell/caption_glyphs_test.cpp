// The frames' caption buttons are drawn by the system from the Marlett
// font; where it is missing they show the letters that stand for its
// glyphs ("0 1 r"). The close and maximise glyphs are symmetric shapes (a
// cross, a box), the letters "r" and "1" are not.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/tests/win/top_down_bitmap.h"

namespace mirvane_lib::win::shell {
namespace {

constexpr int kSide = 48;
// The button's raised edges are shaded unevenly: only the face is read.
constexpr int kEdge = 2;

struct Glyph {
    int dark = 0;
    int mirrored = 0;  // dark pixels whose mirror image across the middle is dark too
};

Glyph draw_caption_glyph(UINT button) {
    const BITMAPINFO info = testing_support::top_down_bitmap(kSide, kSide);
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT rect{0, 0, kSide, kSide};
    DrawFrameControl(dc, &rect, DFC_CAPTION, button);
    GdiFlush();

    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const auto is_dark = [&](int x, int y) {
        const std::uint32_t p = pixels[y * kSide + x];
        return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 64;
    };
    // Mirrored across the middle of the glyph's own extent, wherever the
    // button face puts it.
    int left = kSide;
    int right = -1;
    for (int y = kEdge; y < kSide - kEdge; ++y) {
        for (int x = kEdge; x < kSide - kEdge; ++x) {
            if (!is_dark(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    Glyph glyph;
    for (int y = kEdge; y < kSide - kEdge; ++y) {
        for (int x = left; x <= right; ++x) {
            if (!is_dark(x, y)) continue;
            ++glyph.dark;
            if (is_dark(left + right - x, y)) ++glyph.mirrored;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return glyph;
}

TEST(CaptionGlyphs, CloseAndMaximiseAreDrawnAsSymbolsNotLetters) {
    const struct {
        const char* name;
        UINT button;
    } cases[] = {{"close", DFCS_CAPTIONCLOSE}, {"maximise", DFCS_CAPTIONMAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Glyph glyph = draw_caption_glyph(c.button);
        ASSERT_GT(glyph.dark, 8) << "no glyph drawn";
        EXPECT_GE(glyph.mirrored * 10, glyph.dark * 9)
            << glyph.mirrored << " of " << glyph.dark << " dark pixels mirrored";
    }
}

}  // namespace
}  // namespace mirvane_lib::win::shell
