/*
 * Pins the wording of error values in both forms: the display text, which passes a message through
 * unchanged, and the debug text, which names the variant and quotes its payload. One table covers
 * errors made from a message, from two sizes or from nothing, none of which has a cause. The later
 * tests fix the numeric tags and follow an IoError into an Error, where it stays reachable as the
 * cause.
 */
#include "mv-core/src/base/error.h"

#include <gtest/gtest.h>

namespace mv_core {
namespace {

// Only the debug text escapes quotes, newlines and backslashes, as the last row shows. An empty
// message keeps the prefix and its trailing space, as in "invalid image: ".
TEST(Error, DisplayTextsOfEveryVariant) {
    const struct {
        Error error;
        const char* display;
        const char* debug;
    } cases[] = {
        {Error::invalid_image("odd stride"), "invalid image: odd stride",
         "InvalidImage(\"odd stride\")"},
        {Error::invalid_image(""), "invalid image: ", "InvalidImage(\"\")"},
        {Error::empty_selection(), "selection is empty or outside the screen", "EmptySelection"},
        {Error::too_large(9000, 20000), "image too large: 9000x20000", "TooLarge(9000, 20000)"},
        {Error::too_large(0, 0), "image too large: 0x0", "TooLarge(0, 0)"},
        {Error::encode("zlib"), "png encode failed: zlib", "Encode(\"zlib\")"},
        {Error::decode("bad crc"), "png decode failed: bad crc", "Decode(\"bad crc\")"},
        {Error::capture("monitor 5 not found"), "screen capture failed: monitor 5 not found",
         "Capture(\"monitor 5 not found\")"},
        {Error::window_gone(), "the target window closed before it could be captured",
         "WindowGone"},
        {Error::clipboard("held"), "clipboard is busy or unavailable: held", "Clipboard(\"held\")"},
        {Error::save("disk full"), "could not save file: disk full", "Save(\"disk full\")"},
        {Error::invalid_hotkey("Shift+A: needs Ctrl, Alt or Win"),
         "invalid hotkey: Shift+A: needs Ctrl, Alt or Win",
         "InvalidHotkey(\"Shift+A: needs Ctrl, Alt or Win\")"},
        {Error::config("write"), "config error: write", "Config(\"write\")"},
        {Error::other("gif encoder failed"), "gif encoder failed", "Other(\"gif encoder failed\")"},
        {Error::other(""), "", "Other(\"\")"},
        {Error::other("say \"hi\"\n\\"), "say \"hi\"\n\\", "Other(\"say \\\"hi\\\"\\n\\\\\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
        EXPECT_EQ(c.error.cause(), nullptr);
    }
}

// Tags count from 0, so WindowGone at 6 is the seventh variant; a variant put in ahead of a pinned
// one shifts its number and fails here.
TEST(Error, TagsFollowTheVariantOrder) {
    EXPECT_EQ(static_cast<int>(ErrorKind::InvalidImage), 0);
    EXPECT_EQ(static_cast<int>(ErrorKind::WindowGone), 6);
    EXPECT_EQ(static_cast<int>(ErrorKind::Other), 12);
}

TEST(Error, IoWrapsTheSystemErrorAndExposesItAsCause) {
    // Code 2 means file not found on both POSIX systems and Windows, so the kind is NotFound on
    // either, while the system's wording differs and is therefore taken from os_error_message.
    const IoError io = IoError::from_os(2);
    const Error error = io;
    EXPECT_EQ(error.kind(), ErrorKind::Io);
    EXPECT_EQ(error.display(), "io error: " + io.display());
    EXPECT_EQ(io.display(), os_error_message(2) + " (os error 2)");
    // Ends the test on null, because the next line dereferences the cause.
    ASSERT_NE(error.cause(), nullptr);
    EXPECT_EQ(*error.cause(), io);
    EXPECT_EQ(error.debug(),
              "Io(Os { code: 2, kind: NotFound, message: \"" + os_error_message(2) + "\" })");
}

TEST(Error, CustomIoErrorPrintsItsOwnText) {
    const Error error = IoError::custom(IoErrorKind::InvalidInput, "bad extension");
    EXPECT_EQ(error.display(), "io error: bad extension");
    EXPECT_EQ(error.debug(), "Io(Custom { kind: InvalidInput, error: \"bad extension\" })");
}

}  // namespace
}  // namespace mv_core
