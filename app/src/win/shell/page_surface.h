#pragma once

#include <windows.h>

#include <optional>

#include "mv-core/src/image/image.h"
#include "mv-core/src/win/screen.h"

namespace mirvane_lib::win::shell {

// The last picture of a frame's page, kept as a DIB section and painted
// over the whole client area in one pass, stretched while the page has not
// drawn a new client size yet, so a repaint never shows an erased frame nor
// an old picture in a corner. Before the first picture the background
// colour paints. Main thread.
class PageSurface {
public:
    // Takes the picture (blue, green, red, fourth byte); false when no
    // section of its size could be made, which keeps the old picture.
    bool set(const mv_core::image::Image& frame);
    bool has_picture() const noexcept { return bitmap_.has_value(); }
    // Forgets the picture: until the next one, only the background paints.
    void clear() noexcept { bitmap_.reset(); }

    void paint(HDC dc, const RECT& client, COLORREF background) const;

private:
    std::optional<mv_core::win::screen::ScreenBitmap> bitmap_;
};

}  // namespace mirvane_lib::win::shell
