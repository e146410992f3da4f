#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mv-core/src/base/error.h"

namespace mv_core::image::png {

// The one rule for the image data of every PNG read, whichever way it is
// decoded: the IDAT payloads, joined, are exactly one zlib stream, intact
// up to its Adler-32, that inflates to exactly `scanline_bytes` bytes.
// Nothing when they are; otherwise the Decode error for the fault:
// - "IDAT stream too short": the data ends before the stream does, or the
//   stream ends before the scanlines do;
// - "IDAT stream error": corrupt data, a wrong Adler-32, more data than the
//   scanlines, or bytes after the stream.
// Inflates into a small scratch buffer and keeps nothing.
std::optional<Error> check_image_stream(std::span<const std::span<const std::uint8_t>> pieces,
                                        std::uint64_t scanline_bytes);

// The errors of the rule, shared with the fast decoder.
Error stream_too_short();
Error stream_error();

}  // namespace mv_core::image::png
