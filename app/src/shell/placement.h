#pragma once

namespace mirvane_lib::shell {

struct LogicalSize {
    int width = 0;
    int height = 0;
};

struct PhysicalSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

// How far a frame's outer edges lie outside its client area, in physical
// pixels (the title bar is in `top`).
struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Logical pixels (96 a inch) at `dpi`, rounded to nearest with halves away
// from zero, saturating at the int range. A dpi of 0 counts as 96.
int to_physical(int logical, unsigned dpi);
PhysicalSize to_physical(LogicalSize size, unsigned dpi);

// The outer rectangle of a frame whose client area is `inner`, centred on
// the work area; a frame larger than the work area keeps its top-left
// corner (and so its title bar) inside it.
PhysicalRect centred_frame(PhysicalSize inner, FrameInsets insets, PhysicalRect work);

}  // namespace mirvane_lib::shell
