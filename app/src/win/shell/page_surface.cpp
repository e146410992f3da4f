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
    const mv_core::win::UniqueBrush brush(CreateSolidBrush(background));
    if (!bitmap_) {
        fill(dc, client, brush.get());
        return;
    }
    const LONG width = static_cast<LONG>(bitmap_->width());
    const LONG height = static_cast<LONG>(bitmap_->height());
    const mv_core::win::UniqueMemoryDc memory(CreateCompatibleDC(dc));
    if (memory) {
        const mv_core::win::SelectionScope selected(memory.get(), bitmap_->bitmap());
        BitBlt(dc, client.left, client.top, std::min(width, client.right - client.left),
               std::min(height, client.bottom - client.top), memory.get(), 0, 0, SRCCOPY);
    }
    fill(dc, RECT{client.left + width, client.top, client.right, client.bottom}, brush.get());
    fill(dc,
         RECT{client.left, client.top + height, std::min(client.left + width, client.right),
              client.bottom},
         brush.get());
}

}  // namespace mirvane_lib::win::shell
