/*
 * Turns RGBA bytes into an icon: checks their size, copies them into a 32-bit bitmap section in
 * the order its masks set, then joins it with a mask.
 */
#include "app/src/win/shell/icon.h"

#include <cstring>

namespace mirvane_lib::win::shell {

UniqueIcon make_icon(const mirvane_lib::shell::IconImage& image) {
    const int size = image.size;
    // The exact match keeps the copy loop within both buffers: size 32 needs 32 * 32 * 4 = 4096
    // bytes.
    if (size <= 0 || size > 256 || image.rgba.size() != static_cast<std::size_t>(size) * size * 4) {
        return UniqueIcon();
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;  // top-down, as the bytes are
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    mv_core::win::WindowDc screen(nullptr);
    mv_core::win::UniqueBitmap colour(CreateDIBSection(
        screen.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour || !bits) return UniqueIcon();
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // Red and blue swap places to match the masks above: 10, 20, 30, 255 is stored as 30, 20,
        // 10, 255.
        out[i + 0] = image.rgba[i + 2];
        out[i + 1] = image.rgba[i + 1];
        out[i + 2] = image.rgba[i + 0];
        out[i + 3] = image.rgba[i + 3];
    }
    // CreateIconIndirect wants a mask even when the colour bitmap carries alpha.
    mv_core::win::UniqueBitmap mask(CreateBitmap(size, size, 1, 1, nullptr));
    if (!mask) return UniqueIcon();
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    return UniqueIcon(CreateIconIndirect(&info));  // copies both bitmaps
}

}  // namespace mirvane_lib::win::shell
