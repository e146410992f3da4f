#pragma once

// The queries that open the preview card and the editor on a capture, a GIF
// or the error of a failed capture, and what a failed capture tells the
// pages. Ids are plain decimal numbers; only the error card's values are
// encoded.

#include <cstdint>
#include <string>
#include <string_view>

#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::postprocess {

// A query value: ASCII letters, digits, "-", "." and "_" stay; every other
// byte of the UTF-8 text becomes "%" and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);

inline constexpr std::string_view kCaptureFailedEvent = "capture:failed";
inline constexpr std::string_view kCaptureCancelledEvent = "capture:cancelled";

// "id=7"; with the text view "id=7&view=text".
enum class CardView { Image, Text };
std::string capture_query(std::uint64_t id, CardView view = CardView::Image);
// "capture=7"
std::string editor_query(std::uint64_t id);
// "gif=3"
std::string gif_query(std::uint64_t id);
// "error=<key>&mode=<the mode's compact JSON>", both encoded.
std::string error_query(std::string_view key, const mv_core::capture_service::CaptureMode& mode);

// {"mode", "key", "detail"} in that order.
mv_core::json::OrderedTree failed_payload(const mv_core::capture_service::CaptureMode& mode,
                                          std::string key, std::string detail);

}  // namespace mirvane_lib::postprocess
