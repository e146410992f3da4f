/*
 * Checks the exact bytes of two clipboard blocks, one for a list of file paths and one for text.
 * Both hold UTF-16 little-endian units. The file list has a fixed header in front and an extra
 * zero unit at its end, while text has one closing zero unit.
 */
#include "mv-core/src/clipboard/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mv_core::clipboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first four bytes hold 20 in little-endian order, which is the header's own length and so the
// offset of the first path. The 1 in the last field marks the paths as wide characters.
const Bytes kHeader = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};

Bytes with_header(const Bytes& tail) {
    Bytes out = kHeader;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(DropFilesBlock, LaysOutHeaderPathsAndTerminators) {
    const struct {
        const char* name;
        std::vector<std::u16string> paths;
        Bytes expected;
    } cases[] = {
        {"no paths", {}, with_header({0, 0})},
        {"one path", {u"C:\\a"}, with_header({'C', 0, ':', 0, '\\', 0, 'a', 0, 0, 0, 0, 0})},
        {"two paths in order", {u"b", u"a"}, with_header({'b', 0, 0, 0, 'a', 0, 0, 0, 0, 0})},
        {"BMP character little-endian",
         {u"\u00e9\u4e2d"},
         with_header({0xe9, 0, 0x2d, 0x4e, 0, 0, 0, 0})},
        {"astral character as a surrogate pair",
         {u"\U0001F600"},
         with_header({0x3d, 0xd8, 0x00, 0xde, 0, 0, 0, 0})},
        {"an empty path still gets its zero unit", {u""}, with_header({0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = drop_files_block(c.paths);
        EXPECT_EQ(block, c.expected);
        // Header plus the zero unit that closes the list. Each path adds two bytes per UTF-16 unit
        // and two for its own zero, so the surrogate pair case gives 22 + 2 * 3 = 28 bytes.
        std::size_t size = 20 + 2;
        for (const auto& p : c.paths) size += 2 * (p.size() + 1);
        EXPECT_EQ(block.size(), size);
    }
}

TEST(DropFilesBlock, OnePathOfNUnitsTakesTwentyPlusTwoNPlusFour) {
    // For 260 units the block takes 20 + 520 + 4 = 544 bytes.
    const std::u16string path(260, u'x');
    EXPECT_EQ(drop_files_block(std::vector{path}).size(), 20u + 2 * 260 + 4);
}

// Empty text still yields two bytes. The second text has four units, since the last character
// needs a surrogate pair, and so takes ten bytes with the zero.
TEST(UnicodeTextBlock, EndsWithOneZeroUnit) {
    EXPECT_EQ(unicode_text_block(u""), (Bytes{0, 0}));
    EXPECT_EQ(unicode_text_block(u"h\u00e9\U0001F600"),
              (Bytes{'h', 0, 0xe9, 0, 0x3d, 0xd8, 0x00, 0xde, 0, 0}));
}

}  // namespace
}  // namespace mv_core::clipboard
