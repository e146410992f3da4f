#pragma once

// Encodes a document's pages on several threads and hands them on in page
// order.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/pdf/image_stream.h"

namespace mv_core::pdf {

// One per processor, at most kMaxPageWorkers: each holds a decoded page.
inline constexpr unsigned kMaxPageWorkers = 8;
unsigned default_page_workers();

// Decoded pixels held at once stay within about this many bytes (three
// full-HD screens), so that a document costs no more memory than when its
// pages were made one at a time with a full copy of their samples.
inline constexpr std::uint64_t kPixelBudgetBytes = 30'000'000;
// The workers whose pages of `page_bytes` fit the budget: at least one.
unsigned workers_within_budget(std::uint64_t page_bytes);

using EncodePage = std::function<Result<ImageStream>(std::size_t index)>;
using WritePage = std::function<void(std::size_t index, ImageStream image)>;

// Calls `encode` once for each page from 0 to count − 1, on up to `workers`
// threads (the caller's among them), never more than `workers` + 1 pages
// ahead of the next one to write, and `write` for each page in order, on one
// thread at a time. The first page that fails, in page order, ends the run
// with its error; no later page is written.
Status<Error> encode_pages(std::size_t count, unsigned workers, const EncodePage& encode,
                           const WritePage& write);

}  // namespace mv_core::pdf
