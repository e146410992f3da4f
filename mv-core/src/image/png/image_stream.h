#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mv-core/src/base/error.h"

namespace mv_core::image::png {

// The one rule for the image data of every PNG read, whichever way it is
// decoded: the IDAT payloads, joined, are exactly one zlib stream as
// libdeflate reads it, intact up to its Adler-32, that inflates to exactly
// `scanline_bytes` bytes; inflate_image_stream writes them to `scanlines`.
// libdeflate also takes a few codes zlib refuses (length symbols 286 and
// 287, distance symbols 30 and 31, more code lengths than symbols, a
// precode of one symbol); a stream using them still has to end where the
// scanlines do and match its checksum. Nothing when the data holds; else
// the Decode error for the fault:
// - "IDAT stream too short": the data ends before the stream does, or the
//   stream ends before the scanlines do;
// - "IDAT stream error": corrupt data, a wrong Adler-32, more data than the
//   scanlines, or bytes after the stream.
std::optional<Error> inflate_image_stream(std::span<const std::uint8_t> stream,
                                          std::uint8_t* scanlines, std::size_t scanline_bytes);

// Whether zlib (which libspng inflates with) reads the same data to the
// same end. It takes only what inflate_image_stream takes, but not all of
// it. Inflates into a small scratch buffer and keeps nothing.
bool zlib_reads_image_stream(std::span<const std::span<const std::uint8_t>> pieces,
                             std::uint64_t scanline_bytes);

// The pieces back to back.
std::vector<std::uint8_t> joined(std::span<const std::span<const std::uint8_t>> pieces);

// A zlib stream of `data` in stored blocks, which every inflater reads.
std::vector<std::uint8_t> stored_zlib_stream(std::span<const std::uint8_t> data);

}  // namespace mv_core::image::png
