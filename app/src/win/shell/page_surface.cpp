#include "app/src/win/shell/page_surface.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {
namespace {

void fill(HDC dc, const RECT& rect, HBRUSH brush) {
    if (rect.right > rect.left && rect.bottom > rect.top) FillRect(dc, &rect, brush);
}

}  // namespace

bool PageSurface::set(const mv_core::image::Image& frame) {
    if (!bitmap_ || bitmap_->width() != frame.width() || bitmap_->height() != frame.height()) {
        auto made = mv_core::win::screen::create_dib(frame.width(), frame.height());
        if (!made) return false;
        bitmap_.emplace(std::move(made).value());
    }
    // GDI reads the bits directly: finish any of its work on them first.
    GdiFlush();
    const auto pixels = frame.pixels();
    std::memcpy(bitmap_->bits(), pixels.data(), std::min(pixels.size(), bitmap_->pixels().size()));
    return true;
}

void PageSurface::paint(HDC dc, const RECT& client, COLORREF background) const {
    const mv_core::win::UniqueMemoryDc memory(bitmap_ ? CreateCompatibleDC(dc) : nullptr);
    if (!memory) {
        const mv_core::win::UniqueBrush brush(CreateSolidBrush(background));
        fill(dc, client, brush.get());
        return;
    }
    const int width = static_cast<int>(bitmap_->width());
    const int height = static_cast<int>(bitmap_->height());
    const int client_width = client.right - client.left;
    const int client_height = client.bottom - client.top;
    const mv_core::win::SelectionScope selected(memory.get(), bitmap_->bitmap());
    if (width == client_width && height == client_height) {
        BitBlt(dc, client.left, client.top, width, height, memory.get(), 0, 0, SRCCOPY);
        return;
    }
    // The page has not drawn the new client size yet (for a moment after a
    // maximise): its last picture stretched over the client keeps each part
    // near where it will be drawn (a header along the top, a tool bar along
    // the bottom), where the picture unscaled would sit in a corner of an
    // empty client, or be cut off.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, client.left, client.top, client_width, client_height, memory.get(), 0, 0, width,
               height, SRCCOPY);
}

}  // namespace mirvane_lib::win::shell
