/*
 * Checks the file name stems made from a capture: naming_context takes the facts from a record and
 * render_pattern puts them into a pattern.
 */
#include "app/src/capture/naming_facts.h"

#include <gtest/gtest.h>

namespace mirvane_lib::capture {
namespace {

// The program name loses its extension and gains a capital, so notepad.exe gives "Notepad". The
// third row keeps the window class but empties the process and gets "Screen", which shows that the
// class is no substitute. In the last row month, day and time parts are padded to two digits.
TEST(CaptureNaming, RendersTheSourceWordAndTheWindowsProgram) {
    const struct {
        CaptureSource source;
        const char* pattern;
        const char* stem;
    } cases[] = {
        {CaptureSource::region(), "{mode}_{app}", "region_Screen"},
        {CaptureSource::of_window({"Untitled", "notepad.exe", "Notepad"}), "{mode}_{app}",
         "window_Notepad"},
        {CaptureSource::of_window({"Untitled", "", "Notepad"}), "{mode}_{app}", "window_Screen"},
        {CaptureSource::of_monitor(1), "{mode}", "monitor"},
        {CaptureSource::all_monitors(), "{mode}", "all"},
        {CaptureSource::region(), "{yyyy}-{MM}-{dd}_{HH}{mm}{ss}_{ms}_{w}x{h}",
         "2025-03-07_090501_250_640x480"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        CaptureRecord record;
        record.source = c.source;
        record.width = 640;
        record.height = 480;
        record.time = {2025, 3, 7, 9, 5, 1, 250};
        // The capture mode plays no part, only what the capture shows; a
        // missing program gets the renderer's own word.
        record.mode = mv_core::capture_service::CaptureMode(
            mv_core::capture_service::CaptureMode::Variant::Scrolling);
        EXPECT_EQ(mv_core::naming::render_pattern(c.pattern, naming_context(record)), c.stem);
    }
}

}  // namespace
}  // namespace mirvane_lib::capture
