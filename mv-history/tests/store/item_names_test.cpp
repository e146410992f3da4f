/*
 * Pins down how item folders and file stems are built and which stored relative paths are
 * accepted. The functions are called with plain values, so no library is opened. Table cases run
 * under a trace that names the failing input.
 */
#include "mv-history/src/store/item_names.h"

#include <gtest/gtest.h>

namespace mv_history::store {
namespace {

// The first ten bytes must have the form 2024-03-05, and what follows them is ignored. That date
// gives items/202403/20240305, month folder first; a malformed one gives the fixed undated folder
// instead of an error.
TEST(ItemNames, DatedFoldersComeOnlyFromAWellFormedDate) {
    const struct {
        const char* local_time;
        const char* folder;
    } cases[] = {
        {"2024-03-05 14:07:09", "items/202403/20240305"},
        {"2024-03-05", "items/202403/20240305"},
        {"9999-12-31T23:59", "items/999912/99991231"},
        {"", "items/undate/undated"},
        {"2024-03", "items/undate/undated"},
        {"2024-03-0", "items/undate/undated"},
        // Stored text is outside input: nothing but digits may reach a folder name.
        {"../../etc/x", "items/undate/undated"},
        {"2024-03-0/ 12:00", "items/undate/undated"},
        {"2024/03/05 12:00", "items/undate/undated"},
        {"20240305xx", "items/undate/undated"},
        {"2024-\xC3\xA9-05", "items/undate/undated"},
        {"\xEF\xBC\x92\x30\x32\x34-03-05", "items/undate/undated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local_time);
        EXPECT_EQ(item_folder(c.local_time), c.folder);
    }
}

// The stem takes the first 12 digits of the digest. Attempt 0 adds no suffix, while attempt 12 at
// time 0 gives 0_0123456789ab_12.
TEST(ItemNames, StemsJoinTimeAndDigestPrefixAndCountOnWhenTaken) {
    const std::string digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    EXPECT_EQ(item_stem(1709644029000, digest, 0), "1709644029000_0123456789ab");
    EXPECT_EQ(item_stem(-5, digest, 0), "-5_0123456789ab");
    EXPECT_EQ(item_stem(1709644029000, digest, 1), "1709644029000_0123456789ab_1");
    EXPECT_EQ(item_stem(0, digest, 12), "0_0123456789ab_12");
}

TEST(ItemNames, OnlyRelativePathsThatStayBelowTheRootAreSafe) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"items/202403/20240305/1709644029000_0123456789ab.png", true},
        {"items/undate/undated/1_abc.thumb.png", true},
        {"a", true},
        {"items/\xC3\xA9t\xC3\xA9.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"items//x.png", false},
        {"items/x.png/", false},
        {"../library.db", false},
        {"items/../../x.png", false},
        {"items/./x.png", false},
        {"items/..", false},
        {"items\\..\\..\\x.png", false},
        {"C:/Windows/x.png", false},
        {"C:x.png", false},
        {"items/x.png:stream", false},
        {"items/x.png.", false},
        {"items/.. /x.png", false},
        {"items/x\n.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_safe_relative_path(c.path), c.safe);
    }
    // The length is passed explicitly because a plain C string would end at the NUL, leaving
    // items/x to be tested.
    EXPECT_FALSE(is_safe_relative_path(std::string_view("items/x\0.png", 12)));
}

}  // namespace
}  // namespace mv_history::store
