#pragma once

// The bitmap format the tests draw into and read back pixel by pixel.
#include <windows.h>

namespace mirvane_lib::testing_support {

// A 32-bit bitmap of rows top down.
inline BITMAPINFO top_down_bitmap(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace mirvane_lib::testing_support
