/*
 * Checks how a program start (its arguments and working folder) is packed into message bytes and
 * unpacked again, and which arguments survive filtering. The first test sends values through
 * encode and decode. The next two feed the decoder malformed bytes and push both directions past
 * their limits. The last is separate: it runs keep_known_options on argument lists and involves no
 * bytes.
 */
#include "app/src/shell/forwarded_start.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvane_lib::shell {
namespace {

TEST(ForwardedStart, RoundTripsThroughTheMessageBytes) {
    const ForwardedStart starts[] = {
        {{"C:\\Program Files\\Mirvane\\Mirvane.exe"}, "C:\\Users\\ann"},
        {{"Mirvane.exe", "--capture=region", "--tray"}, ""},
        {{"m.exe", "", "caf\xC3\xA9", "\xF0\x9F\x98\x80"}, "D:\\Bilder\\\xC3\xA9t\xC3\xA9"},
        {{}, "C:\\"},
    };
    // The starts cover an empty folder, an empty argument, an empty argument list and UTF-8 of two
    // and four bytes, which a length counted in characters would get wrong.
    for (const ForwardedStart& start : starts) {
        SCOPED_TRACE(start.working_folder);
        const auto bytes = encode_forwarded_start(start);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(decode_forwarded_start(*bytes), start);
    }
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A literal with its NUL bytes, without the terminating one.
template <std::size_t N>
std::string lit(const char (&text)[N]) {
    // N counts the terminating NUL, hence the minus one. Giving the length matters, since a string
    // built from the pointer alone would end at the first NUL inside a length field.
    return std::string(text, N - 1);
}

TEST(ForwardedStart, RefusesEverythingButOneWellFormedMessage) {
    // The layout is a tag, the folder, a count and the arguments, with four-byte little-endian
    // numbers: here length 1 and "X", count 1, length 2 and "ab". It must decode, or the refusals
    // below would prove nothing.
    ASSERT_TRUE(decode_forwarded_start(bytes_of(lit("MVFS\x01\0\0\0X\x01\0\0\0\x02\0\0\0ab"))));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"wrong tag", lit("MVFX\x01\0\0\0X\x01\0\0\0\x02\0\0\0ab")},
        {"trailing byte", lit("MVFS\x01\0\0\0X\x01\0\0\0\x02\0\0\0abc")},
        {"short text", lit("MVFS\x01\0\0\0X\x01\0\0\0\x03\0\0\0ab")},
        {"length past the end", lit("MVFS\xFF\xFF\xFF\xFFX")},
        {"count missing", lit("MVFS\x01\0\0\0X")},
        {"too many args", lit("MVFS\0\0\0\0\x01\x01\0\0")},
        {"NUL in a text", lit("MVFS\x01\0\0\0\0\0\0\0\0")},
        {"broken UTF-8", lit("MVFS\x01\0\0\0\xC3\0\0\0\0")},
        {"lone surrogate", lit("MVFS\x03\0\0\0\xED\xA0\x80\0\0\0\0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_forwarded_start(bytes_of(c.bytes)));
    }
    // U+FFFD itself is a character like any other.
    EXPECT_TRUE(decode_forwarded_start(bytes_of(lit("MVFS\x03\0\0\0\xEF\xBF\xBD\0\0\0\0"))));
}

TEST(ForwardedStart, KeepsWithinTheSizeLimits) {
    ForwardedStart many{std::vector<std::string>(kMaxForwardedArgs + 1, "x"), ""};
    EXPECT_FALSE(encode_forwarded_start(many));
    // The text alone fills the limit, so the tag and length fields around it take the message
    // over.
    ForwardedStart large{{std::string(kMaxForwardedBytes, 'a')}, ""};
    EXPECT_FALSE(encode_forwarded_start(large));
    std::vector<std::uint8_t> oversized(kMaxForwardedBytes + 1, 0);
    EXPECT_FALSE(decode_forwarded_start(oversized));
}

TEST(KeepKnownOptions, KeepsTheProgramPathAndTheOptionsTheProgramReads) {
    using Args = std::vector<std::string>;
    // A bare word stays when it follows "capture", so "region" after the unknown "--Capture" goes.
    // In "capture capture gif" the second "capture" still lets "gif" through. An unfit value is
    // dropped while the option before it stays.
    const struct {
        Args args;
        Args kept;
    } cases[] = {
        {{}, {}},
        {{"M.exe"}, {"M.exe"}},
        {{"M.exe", "--tray", "--minimized", "--settings"},
         {"M.exe", "--tray", "--minimized", "--settings"}},
        {{"M.exe", "capture", "region"}, {"M.exe", "capture", "region"}},
        {{"M.exe", "--capture", "REGION"}, {"M.exe", "--capture", "REGION"}},
        {{"M.exe", "--capture=scroll-h"}, {"M.exe", "--capture=scroll-h"}},
        {{"M.exe", "--capture="}, {"M.exe"}},
        {{"M.exe", "--capture=a b"}, {"M.exe"}},
        {{"M.exe", "capture", "--tray"}, {"M.exe", "capture", "--tray"}},
        {{"M.exe", "capture", "capture", "gif"}, {"M.exe", "capture", "capture", "gif"}},
        {{"M.exe", "capture"}, {"M.exe", "capture"}},
        {{"M.exe", "capture", "C:\\evil path"}, {"M.exe", "capture"}},
        {{"M.exe", "--Capture", "region"}, {"M.exe"}},
        {{"M.exe", "--url", "https://x", "file.png", "--settings"}, {"M.exe", "--settings"}},
        {{"M.exe", "capture", std::string(33, 'a')}, {"M.exe", "capture"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(keep_known_options(c.args), c.kept);
    }
}

}  // namespace
}  // namespace mirvane_lib::shell
