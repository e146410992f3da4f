/*
 * Finds QR code texts in an image through ZBar: scannable refuses unsuitable sizes and buffers,
 * grey_pixels reduces each pixel to one byte, detect_symbols runs the scanner and keep_payloads
 * filters what it found. grey_pixels reads width × height × 4 bytes without checking the buffer,
 * so scannable has to come first. Exceptions from these steps end in decode_qr_codes, which
 * answers with an empty list.
 */
#include "mv-ocr/src/qr/decode.h"

#include <zbar.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "mv-core/src/json/utf8_check.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/white_space.h"

namespace mv_ocr::qr {
namespace {

using namespace zbar;  // its C++ header puts the C interface in a namespace

constexpr std::uint32_t kMinSide = 21;
constexpr std::uint64_t kMaxPixels = 40'000'000;

// Lets unique_ptr release ZBar's objects through its own destroy functions, also when
// detect_symbols throws.
struct ScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

}  // namespace

std::vector<std::uint8_t> grey_pixels(std::uint32_t width, std::uint32_t height,
                                      std::span<const std::uint8_t> pixels) {
    const std::size_t count = std::size_t{width} * height;
    std::vector<std::uint8_t> grey(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels.data() + i * 4;
        // The weights add up to 256, so white stays 255 and the result fits a byte; pure red gives
        // 77 * 255 / 256 = 76. Alpha is ignored.
        grey[i] = static_cast<std::uint8_t>((77u * p[2] + 150u * p[1] + 29u * p[0]) / 256u);
    }
    return grey;
}

std::vector<std::string> detect_symbols(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint8_t>& grey) {
    std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    if (!scanner || !image) throw std::runtime_error("zbar: out of memory");
    // The order counts: ZBAR_NONE addresses all symbologies, so this line placed after the next
    // would switch QR codes off again.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // The payload bytes as the symbol holds them, not guessed conversions:
    // only valid UTF-8 is kept.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    // Y800 is one grey byte per pixel, the layout grey_pixels produces.
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), width, height);
    // ZBar only reads the data; the cleanup handler of null leaves it ours.
    zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
    if (zbar_scan_image(scanner.get(), image.get()) < 0)
        throw std::runtime_error("zbar: scan failed");

    std::vector<std::string> payloads;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE) continue;
        const char* data = zbar_symbol_get_data(symbol);
        // The explicit length keeps payloads that contain zero bytes whole.
        payloads.emplace_back(data ? data : "", data ? zbar_symbol_get_data_length(symbol) : 0);
    }
    return payloads;
}

std::vector<std::string> keep_payloads(const std::vector<std::string>& payloads) {
    std::vector<std::string> kept;
    for (const std::string& payload : payloads) {
        if (!mv_core::json::is_valid_utf8(payload)) continue;
        // Length and duplicates are judged after trimming: "a" and " a " count once, at the place
        // of the first.
        const std::string_view text = mv_core::text::trim_unicode_space(payload);
        if (text.empty() || text.size() > kMaxPayloadBytes) continue;
        if (std::find(kept.begin(), kept.end(), text) != kept.end()) continue;
        kept.emplace_back(text);
    }
    return kept;
}

bool scannable(std::uint32_t width, std::uint32_t height, std::uint64_t buffer_bytes) {
    // Multiplied in 64 bits, as 65536 × 65536 would wrap to 0 in 32. The pixel limit is tested
    // before count * 4, which therefore cannot overflow.
    const std::uint64_t count = std::uint64_t{width} * height;
    return width >= kMinSide && height >= kMinSide && count <= kMaxPixels &&
           buffer_bytes >= count * 4;
}

std::vector<std::string> decode_qr_codes(std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> pixels) {
    if (!scannable(width, height, pixels.size())) return {};
    try {
        return keep_payloads(detect_symbols(width, height, grey_pixels(width, height, pixels)));
    } catch (const std::exception& e) {
        // The caller cannot tell a failed detector from an image without codes; only this debug
        // line does.
        mv_core::log::log_debug("mv_ocr::qr", mv_core::log::format_text("qr: {}", e.what()));
        return {};
    } catch (...) {
        return {};
    }
}

std::vector<std::string> decode_qr_codes(const mv_core::image::Image& image) {
    return decode_qr_codes(image.width(), image.height(), image.pixels());
}

}  // namespace mv_ocr::qr
