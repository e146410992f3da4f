/*
 * Joins the mode, the size and the stage times of one capture into a single log line of name=value
 * parts.
 */
#include "app/src/postprocess/perf_line.h"

#include <cstdio>

namespace mirvane_lib::postprocess {

namespace {

std::string one_decimal(float ms) {
    // The largest float has 39 digits before the point; with a sign, the point, one decimal and
    // the terminator that makes 43 characters, so no finite value is cut off.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms));
    return text;
}

}  // namespace

std::string perf_line(const mv_core::capture_service::CaptureMode& mode, std::uint32_t width,
                      std::uint32_t height, const mv_core::capture_service::CapturePerf& perf,
                      float encode_ms, float clip_ms) {
    return "perf mode=" + mv_core::capture_service::debug_text(mode) + " " + std::to_string(width) +
           "x" + std::to_string(height) + " grab=" + one_decimal(perf.grab_ms) +
           " overlay=" + one_decimal(perf.overlay_ms) +
           " to_overlay=" + one_decimal(perf.to_overlay_ms) + " crop=" + one_decimal(perf.crop_ms) +
           " encode=" + one_decimal(encode_ms) + " clip=" + one_decimal(clip_ms) +
           " total=" + one_decimal(perf.total_ms);
}

}  // namespace mirvane_lib::postprocess
