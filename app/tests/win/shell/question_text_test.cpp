// The yes/no questions are drawn by the system in its message font. Text
// in a script that font lacks needs a linked font, or every character
// shows as the same empty box; and the linked font must leave Latin text
// alone, or a Korean font draws each backslash of a path as a won sign.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/tests/win/top_down_bitmap.h"

namespace mirvane_lib::win::shell {
namespace {

constexpr int kSide = 48;

// The character drawn black on white in the message font, as pixels.
std::vector<std::uint32_t> draw_in_message_font(wchar_t character) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    metrics.lfMessageFont.lfHeight = -32;

    const BITMAPINFO info = testing_support::top_down_bitmap(kSide, kSide);
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HGDIOBJ old_font = SelectObject(dc, font);
    RECT rect{0, 0, kSide, kSide};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, &character, 1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();

    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> drawn(pixels, pixels + kSide * kSide);
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

TEST(QuestionText, KoreanJapaneseAndChineseAreDrawnAsTheirOwnCharacters) {
    // A private-use character has a glyph in no font: it is the empty box.
    const std::vector<std::uint32_t> box = draw_in_message_font(L'\xE000');
    const std::vector<std::uint32_t> blank(kSide * kSide, 0x00ffffff);
    const struct {
        const char* name;
        wchar_t character;
    } cases[] = {{"Hangul", L'\xAC00'}, {"Kana", L'\x3042'}, {"Han", L'\x4FDD'}, {"Latin", L'A'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> drawn = draw_in_message_font(c.character);
        EXPECT_TRUE(drawn != blank) << "nothing drawn";
        EXPECT_TRUE(drawn != box) << "drawn as the empty box";
    }
}

// The mean column of the ink in rows [top, bottom) of a drawing.
double ink_column(const std::vector<std::uint32_t>& drawn, int top, int bottom) {
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if ((drawn[y * kSide + x] & 0xff) < 0x80) {
                sum += x;
                ++count;
            }
        }
    }
    return count == 0 ? -1 : sum / count;
}

TEST(QuestionText, BackslashOfAPathIsDrawnAsABackslash) {
    const std::vector<std::uint32_t> backslash = draw_in_message_font(L'\\');
    EXPECT_TRUE(backslash != draw_in_message_font(L'\x20A9')) << "drawn as the won sign";
    // A backslash falls from the top left to the bottom right; a won sign
    // stands upright, its ink as far left in its upper half as in its lower.
    std::vector<int> rows;
    for (int y = 0; y < kSide; ++y) {
        if (ink_column(backslash, y, y + 1) >= 0) rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty()) << "nothing drawn";
    const int middle = (rows.front() + rows.back() + 1) / 2;
    const double upper = ink_column(backslash, rows.front(), middle);
    const double lower = ink_column(backslash, middle, rows.back() + 1);
    EXPECT_GT(lower - upper, 1.5) << "upper half at column " << upper << ", lower half at "
                                  << lower;
}

}  // namespace
}  // namespace mirvane_lib::win::shell
