/*
 * Builds clipboard payloads byte by byte, so the layout does not depend on the host's byte order
 * or struct padding. Both builders share one helper that writes text as low byte, high byte and a
 * closing zero unit.
 */
#include "mv-core/src/clipboard/blocks.h"

namespace mv_core::clipboard {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_units(std::vector<std::uint8_t>& out, std::u16string_view units) {
    for (const char16_t unit : units) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    out.push_back(0);  // the zero unit after the text
    out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> drop_files_block(std::span<const std::u16string> paths) {
    // The extra 2 is the list's final zero unit. One path of 4 units gives 20 + 2 + 2 × 5 = 32
    // bytes.
    std::size_t size = kDropFilesHeaderSize + 2;
    for (const std::u16string& path : paths) size += 2 * (path.size() + 1);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    // The paths start directly after the header, so their offset equals its size.
    put_u32(out, kDropFilesHeaderSize);  // pFiles
    put_u32(out, 0);                     // pt.x
    put_u32(out, 0);                     // pt.y
    put_u32(out, 0);                     // fNC
    // Nonzero marks the paths as UTF-16 rather than ANSI.
    put_u32(out, 1);                     // fWide
    for (const std::u16string& path : paths) put_units(out, path);
    out.push_back(0);  // the empty entry that ends the list
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> unicode_text_block(std::u16string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(2 * (text.size() + 1));
    put_units(out, text);
    return out;
}

}  // namespace mv_core::clipboard
