/*
 * Checks which content a copy puts on the clipboard, given the path option, the clipboard mode and
 * whether the capture has a file. The table covers all 16 combinations, two by four by two, so a
 * new mode needs four more rows.
 */
#include "app/src/capture/copy_plan.h"

#include <gtest/gtest.h>

namespace mirvane_lib::capture {
namespace {

using mv_core::config::ClipboardMode;

// Without a file, File and Both fall back to the image alone, and the path option has no effect.
// None stays Nothing there, but with a file the path option overrides even None.
TEST(CopyContent, FollowsTheModeAndWhetherTheCaptureHasAFile) {
    const struct {
        bool copy_path;
        ClipboardMode mode;
        bool saved;
        CopyContent content;
    } cases[] = {
        {false, ClipboardMode::Image, false, CopyContent::Image},
        {false, ClipboardMode::Image, true, CopyContent::Image},
        {false, ClipboardMode::File, false, CopyContent::Image},
        {false, ClipboardMode::File, true, CopyContent::File},
        {false, ClipboardMode::Both, false, CopyContent::Image},
        {false, ClipboardMode::Both, true, CopyContent::ImageAndFile},
        {false, ClipboardMode::None, false, CopyContent::Nothing},
        {false, ClipboardMode::None, true, CopyContent::Nothing},
        // The path wins over every mode, but only once there is a file.
        {true, ClipboardMode::Image, true, CopyContent::PathText},
        {true, ClipboardMode::File, true, CopyContent::PathText},
        {true, ClipboardMode::Both, true, CopyContent::PathText},
        {true, ClipboardMode::None, true, CopyContent::PathText},
        {true, ClipboardMode::Image, false, CopyContent::Image},
        {true, ClipboardMode::File, false, CopyContent::Image},
        {true, ClipboardMode::Both, false, CopyContent::Image},
        {true, ClipboardMode::None, false, CopyContent::Nothing},
    };
    for (const auto& c : cases) {
        // Names the inputs of the row, since the expected content alone would not tell which one
        // failed.
        SCOPED_TRACE(testing::Message()
                     << "path " << c.copy_path << ", mode "
                     << mv_core::config::clipboard_mode_name(c.mode) << ", saved " << c.saved);
        EXPECT_EQ(copy_content(c.copy_path, c.mode, c.saved), c.content);
    }
}

}  // namespace
}  // namespace mirvane_lib::capture
