/*
 * Checks which paths a write may reach: the canonical form a path is brought to, the refusals that
 * come out of that step, and the grants a claim is then matched against. Table rows hold a
 * spelling and the expected text, so that success and refusal are compared as one string. Each
 * PathGrants test builds its own object, hands it file or folder grants and then claims paths from
 * it. A claim can use up a grant, so the order of the lines inside a test matters.
 */
#include "app/src/shell/path_grants.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mirvane_lib::shell {
namespace {

// Folds both outcomes into one string, so a table row needs a single expected column. A canonical
// path starts with a drive letter and colon or with backslashes, so it can't be mistaken for a
// refusal.
std::string form(const char* path) {
    auto canonical = canonical_path(path);
    return canonical ? canonical->path : std::string("refused: ") + refusal_text(canonical.error());
}

// Slashes become backslashes, doubled separators become one, the drive letter goes to upper case
// and a bare share gains a trailing backslash; other letters keep their case. Device names count
// in every component and by the part before the first dot: the folder con.txt.bak is refused,
// while console and com10 pass.
TEST(CanonicalPath, KeepsPlainPathsAndRefusesWhatNoWriteMayReach) {
    // Some rows also pin which refusal wins. "\\?\C:\x.png" is a device path although a question
    // mark is an invalid character elsewhere, "C:shot.png" is not absolute although it has a
    // drive, and "..." counts as a trailing dot, not as a dot component.
    const struct {
        const char* path;
        const char* form;
    } cases[] = {
        {"C:\\Users\\ann\\Pictures\\shot.png", "C:\\Users\\ann\\Pictures\\shot.png"},
        {"c:/Users//ann/shot.png", "C:\\Users\\ann\\shot.png"},
        {"C:\\", "C:\\"},
        {"\\\\server\\share\\a.png", "\\\\server\\share\\a.png"},
        {"//server/share", "\\\\server\\share\\"},
        {"C:\\Bilder\\\xC3\xA9t\xC3\xA9.png", "C:\\Bilder\\\xC3\xA9t\xC3\xA9.png"},
        {"C:\\a\\con.txt.bak\\x", "refused: reserved device name"},
        {"C:\\a\\CON", "refused: reserved device name"},
        {"C:\\a\\nul.png", "refused: reserved device name"},
        {"C:\\a\\COM1.png", "refused: reserved device name"},
        {"C:\\a\\lpt9", "refused: reserved device name"},
        {"C:\\a\\conout$", "refused: reserved device name"},
        {"C:\\a\\console.png", "C:\\a\\console.png"},
        {"C:\\a\\com10.png", "C:\\a\\com10.png"},
        {"\\\\.\\PhysicalDrive0", "refused: device path"},
        {"\\\\?\\C:\\x.png", "refused: device path"},
        {"//./pipe/x", "refused: device path"},
        {"\\\\?\\UNC\\server\\share\\x", "refused: device path"},
        {"\\??\\C:\\x.png", "refused: device path"},
        {"C:\\a\\shot.png:hidden", "refused: alternate data stream"},
        {"C:\\a\\shot.png::$DATA", "refused: alternate data stream"},
        {"C:\\a:b\\c.png", "refused: alternate data stream"},
        {"shot.png", "refused: path not absolute"},
        {"C:shot.png", "refused: path not absolute"},
        {"\\Windows\\x.png", "refused: path not absolute"},
        {"", "refused: path not absolute"},
        {"\\\\server", "refused: path not absolute"},
        {"\\\\\\share\\x", "refused: path not absolute"},
        {"C:\\a\\..\\Windows\\x.png", "refused: dot component in path"},
        {"C:\\a\\.\\x.png", "refused: dot component in path"},
        {"C:\\a\\x.png.", "refused: path component ends in a dot or space"},
        {"C:\\a \\x.png", "refused: path component ends in a dot or space"},
        {"C:\\a\\...\\x.png", "refused: path component ends in a dot or space"},
        {"C:\\a\\x\x01.png", "refused: invalid character in path"},
        {"C:\\a\\x?.png", "refused: invalid character in path"},
        {"C:\\a\\*.png", "refused: invalid character in path"},
        {"C:\\a\\\"x\".png", "refused: invalid character in path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(form(c.path), c.form);
    }
}

// Has a side effect: a file grant that matches is spent by this call, so two calls with the same
// path can give different answers.
std::string claim(PathGrants& grants, const char* path) {
    auto claimed = grants.claim_write(path);
    return claimed ? *claimed : std::string("refused: ") + refusal_text(claimed.error());
}

// One grant, four claims. The sibling and the parent folder are refused without spending the
// grant, the third claim matches despite its case and slashes, and the fourth comes too late
// although it is spelt just as granted.
TEST(PathGrants, AFileGrantServesOneWriteOfThatPathInAnyCase) {
    PathGrants grants;
    ASSERT_TRUE(grants.grant_file("C:\\Users\\ann\\Pictures\\shot.png"));
    EXPECT_EQ(claim(grants, "C:\\Users\\ann\\Pictures\\other.png"), "refused: path not granted");
    EXPECT_EQ(claim(grants, "C:\\Users\\ann\\Pictures"), "refused: path not granted");
    // The answer is the claimed spelling in canonical form, not the granted one: ANN and SHOT stay
    // as the caller wrote them, while c: becomes C:.
    EXPECT_EQ(claim(grants, "c:/users/ANN/pictures/SHOT.png"),
              "C:\\users\\ANN\\pictures\\SHOT.png");
    EXPECT_EQ(claim(grants, "C:\\Users\\ann\\Pictures\\shot.png"), "refused: path not granted");
}

// Grants of one path add up instead of merging, so the third claim is the first to fail.
TEST(PathGrants, TheSamePathGrantedTwiceServesTwoWrites) {
    PathGrants grants;
    ASSERT_TRUE(grants.grant_file("D:\\out\\a.png"));
    ASSERT_TRUE(grants.grant_file("D:\\out\\a.png"));
    EXPECT_EQ(claim(grants, "D:\\out\\a.png"), "D:\\out\\a.png");
    EXPECT_EQ(claim(grants, "D:\\out\\a.png"), "D:\\out\\a.png");
    EXPECT_EQ(claim(grants, "D:\\out\\a.png"), "refused: path not granted");
}

// A folder grant is not spent: three rows in a row succeed on it. It matches whole components, so
// Exports2 and Export are refused despite the shared letters, and the folder itself is no target
// for a write.
TEST(PathGrants, APickedFolderCoversEverythingInsideItForTheRun) {
    PathGrants grants;
    ASSERT_TRUE(grants.grant_folder("D:\\Exports\\"));
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"D:\\Exports\\gallery\\index.html", "D:\\Exports\\gallery\\index.html"},
        {"D:\\exports\\a.zip", "D:\\exports\\a.zip"},
        {"D:\\Exports\\a.zip", "D:\\Exports\\a.zip"},
        {"D:\\Exports", "refused: path not granted"},
        {"D:\\Exports2\\a.zip", "refused: path not granted"},
        {"D:\\Export", "refused: path not granted"},
        {"D:\\Exports\\..\\Windows\\a.dll", "refused: dot component in path"},
        {"D:\\Exports\\a.zip:stream", "refused: alternate data stream"},
        {"D:\\Exports\\nul", "refused: reserved device name"},
        {"\\\\?\\D:\\Exports\\a.zip", "refused: device path"},
        {"\\\\server\\share\\a.zip", "refused: network path not picked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A path without a canonical form is refused for that reason even when it begins with the
        // granted folder.
        EXPECT_EQ(claim(grants, c.path), c.result);
    }
}

// A share that no grant covers has a refusal text of its own. Picking one share opens no other on
// the same server, as the last claim shows.
TEST(PathGrants, SharesAreWritableOnlyWhenPicked) {
    PathGrants grants;
    EXPECT_EQ(claim(grants, "\\\\nas\\photos\\a.png"), "refused: network path not picked");
    ASSERT_TRUE(grants.grant_folder("\\\\nas\\photos"));
    ASSERT_TRUE(grants.grant_file("\\\\other\\drop\\b.png"));
    EXPECT_EQ(claim(grants, "\\\\NAS\\Photos\\2024\\a.png"), "\\\\NAS\\Photos\\2024\\a.png");
    EXPECT_EQ(claim(grants, "//other/drop/b.png"), "\\\\other\\drop\\b.png");
    EXPECT_EQ(claim(grants, "\\\\nas\\private\\a.png"), "refused: network path not picked");
}

// Each answer is tried both as a file and as a folder because a drive root differs: it names no
// file, so grant_file refuses it, while grant_folder accepts it.
TEST(PathGrants, ADialogAnswerNoWriteCouldUseGrantsNothing) {
    PathGrants grants;
    const struct {
        const char* path;
        // Here nullopt means that the grant was accepted.
        std::optional<PathRefusal> as_file;
        std::optional<PathRefusal> as_folder;
    } cases[] = {
        {"\\\\.\\C:", PathRefusal::DevicePath, PathRefusal::DevicePath},
        {"C:\\a.png:x", PathRefusal::AlternateStream, PathRefusal::AlternateStream},
        {"C:\\", PathRefusal::NotAbsolute, std::nullopt},
        {"relative", PathRefusal::NotAbsolute, PathRefusal::NotAbsolute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto file = grants.grant_file(c.path);
        EXPECT_EQ(file ? std::nullopt : std::optional(file.error()), c.as_file);
        const auto folder = grants.grant_folder(c.path);
        EXPECT_EQ(folder ? std::nullopt : std::optional(folder.error()), c.as_folder);
    }
    // The drive root picked as a folder covers the drive, and nothing else.
    EXPECT_EQ(claim(grants, "C:\\any\\x.png"), "C:\\any\\x.png");
    EXPECT_EQ(claim(grants, "E:\\x.png"), "refused: path not granted");
}

}  // namespace
}  // namespace mirvane_lib::shell
