/*
 * Pins the exact text of the capture timing line, so a changed label, order or rounding shows up
 * here.
 */
#include "app/src/postprocess/perf_line.h"

#include <gtest/gtest.h>

namespace mirvane_lib::postprocess {
namespace {

TEST(PerfLine, PrintsEveryStageButTheSelectionWithOneDecimal) {
    using mv_core::capture_service::CaptureMode;
    // The fourth value, 5000, is printed nowhere, though the total stays 5100.3; 0.05 rounds up to
    // 0.1.
    const mv_core::capture_service::CapturePerf perf{12.34f, 0.05f, 7.0f, 5000.0f, 0.96f, 5100.26f};
    EXPECT_EQ(perf_line(CaptureMode::monitor(2), 1920, 1080, perf, 31.26f, 4.0f),
              "perf mode=Monitor(2) 1920x1080 grab=12.3 overlay=0.1 to_overlay=7.0 crop=1.0 "
              "encode=31.3 clip=4.0 total=5100.3");
    EXPECT_EQ(perf_line(CaptureMode(CaptureMode::Variant::ScrollingHorizontal), 1, 2, {}, 0, 0),
              "perf mode=ScrollingHorizontal 1x2 grab=0.0 overlay=0.0 to_overlay=0.0 crop=0.0 "
              "encode=0.0 clip=0.0 total=0.0");
}

}  // namespace
}  // namespace mirvane_lib::postprocess
