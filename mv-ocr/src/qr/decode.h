#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/image/image.h"

namespace mv_ocr::qr {

// The longest payload kept, in bytes.
inline constexpr std::size_t kMaxPayloadBytes = 4096;

// The texts of the QR codes in blue-green-red-alpha pixels, in the
// detector's order: trimmed, 1 to 4096 bytes of valid UTF-8, no duplicates.
// Never fails: an image below 21 × 21 or above 40,000,000 pixels, a buffer
// shorter than width × height × 4, or a failing detector give none.
std::vector<std::string> decode_qr_codes(std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> pixels);
std::vector<std::string> decode_qr_codes(const mv_core::image::Image& image);

// Whether an image of this size and buffer length is scanned at all.
bool scannable(std::uint32_t width, std::uint32_t height, std::uint64_t buffer_bytes);

// grey = (77 red + 150 green + 29 blue) / 256, one byte per pixel.
std::vector<std::uint8_t> grey_pixels(std::uint32_t width, std::uint32_t height,
                                      std::span<const std::uint8_t> pixels);

// What the detector found, one payload per symbol, before filtering.
std::vector<std::string> detect_symbols(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint8_t>& grey);

// The filtering rules applied to the detector's payloads.
std::vector<std::string> keep_payloads(const std::vector<std::string>& payloads);

}  // namespace mv_ocr::qr
