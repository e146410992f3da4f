/*
 * Keeps one font per pair of DPI and weight, so that repeated paints and measurements reuse the
 * same GDI object.
 */
#include "mv-core/src/win/overlay/fonts.h"

#include "mv-core/src/geometry/dpi_scale.h"

namespace mv_core::win::overlay {

HFONT FontCache::font(std::uint32_t dpi, mv_core::overlay::FontWeight weight) {
    // Indexing inserts an empty slot for a new pair; if creation fails the slot stays empty and
    // the next call tries again.
    UniqueFont& slot = fonts_[{dpi, weight}];
    const bool semibold = weight == mv_core::overlay::FontWeight::Semibold;
    if (!slot) {
        // A negative height asks for the character height, not the taller cell height that
        // includes internal leading.
        slot.reset(CreateFontW(-geometry::scale_px(dpi, 13), 0, 0, 0,
                               semibold ? FW_SEMIBOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face_.c_str()));
    }
    return slot.get();
}

}  // namespace mv_core::win::overlay
