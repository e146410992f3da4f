/*
 * Checks how a capture's file name comes about: a pattern is filled in, the text is made a valid
 * Windows name, and a typed save path gets its extension. Tables of inputs and expected results
 * run through render_pattern, sanitize_file_name and ensure_extension. The first two are linked:
 * what render_pattern returns has already been sanitised, so its tables hold underscores and the
 * "Screenshot" fallback too. ensure_extension learns which files exist from a callback, so a set
 * of strings or a counter stands in for a disk.
 */
#include "mv-core/src/naming/naming.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mv_core::naming {
namespace {

// Leaves `app` unset, so a pattern with {app} renders "Screen" unless the test fills it in.
NamingContext context_at(LocalTime time) {
    NamingContext context;
    context.mode = "region";
    context.width = 1920;
    context.height = 1080;
    context.time = time;
    return context;
}

// Each part after the year has a single digit and a value of its own, so a missing zero or two
// swapped tokens changes the rendered text.
const LocalTime kEarly{2009, 1, 2, 3, 4, 5, 7};

// Tokens match by exact case and spacing, and anything else between braces is copied with its
// braces. A token ends at the first closing brace, so "{MM}}" gives "01" and a literal "}". The
// filled-in text is then sanitised as a whole: the colon in "{HH}:{mm}" becomes an underscore, and
// " . ." trims down to nothing and falls back to "Screenshot".
TEST(RenderPattern, ReplacesTokensAndKeepsEverythingElse) {
    const struct {
        const char* pattern;
        const char* rendered;
    } cases[] = {
        {"{yy}-{ms}", "09-007"},
        {"{yyyy}{MM}{dd}_{HH}{mm}{ss}", "20090102_030405"},
        {"{w}x{h} {mode}", "1920x1080 region"},
        {"{YYYY}", "{YYYY}"},
        {"{}", "{}"},
        {"a{b", "a{b"},
        {"a}b{", "a}b{"},
        {"{{MM}}", "{{MM}}"},  // the token is "{MM", which is none
        {"{MM}}", "01}"},
        {"{app}_{mode}", "Screen_region"},
        {"{ yy}", "{ yy}"},
        {"a/b:c", "a_b_c"},
        {"{HH}:{mm}", "03_04"},
        {" . .", "Screenshot"},
        {"", "Screenshot"},
        {"nul", "_nul"},
        {"{mode}", "region"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(render_pattern(c.pattern, context_at(kEarly)), c.rendered);
    }
}

TEST(RenderPattern, PadsEveryNumberToItsWidth) {
    NamingContext context = context_at({2025, 3, 7, 9, 5, 2, 45});
    EXPECT_EQ(render_pattern("Screenshot_{yyyy}{MM}{dd}_{HH}{mm}{ss}", context),
              "Screenshot_20250307_090502");
    // The year 42 needs two zeros for {yyyy} and none for {yy}. Width and height are the numbers
    // that get no padding.
    context.time = {42, 12, 31, 23, 59, 59, 999};
    context.width = 7;
    // Above 2147483647, so it would come out negative if the height passed through a signed 32-bit
    // number.
    context.height = 4000000000u;
    EXPECT_EQ(render_pattern("{yyyy}-{yy}-{MM}-{dd} {HH}{mm}{ss}{ms} {w} {h}", context),
              "0042-42-12-31 235959999 7 4000000000");
    // Four digits are a minimum for {yyyy}, not a limit, while {yy} keeps the last two: 12345
    // gives 45.
    context.time.year = 12345;
    EXPECT_EQ(render_pattern("{yyyy} {yy}", context), "12345 45");
    // An empty mode leaves nothing in its place, neither the token nor a fallback word.
    context.mode.clear();
    EXPECT_EQ(render_pattern("a{mode}b", context), "ab");
}

// The name is what follows the last slash or backslash, less one extension, with its first
// character upper-cased and the rest untouched. No app at all gives "Screen", but an app whose
// name comes out empty, such as ".exe" or a path ending in a backslash, gives "App".
TEST(RenderPattern, AppIsTheExecutableNameCapitalised) {
    const struct {
        std::optional<std::string> app;
        const char* rendered;
    } cases[] = {
        {"C:\\Program Files\\Foo\\notepad.exe", "Notepad"},
        {std::nullopt, "Screen"},
        {".exe", "App"},
        {"", "App"},
        {"C:\\tools\\", "App"},
        {"TOOL.EXE", "TOOL"},
        {"tool.Exe", "Tool.Exe"},  // only .exe and .EXE are dropped
        {"tool.exe.exe", "Tool.exe"},
        {"C:/a\\b/paint.exe", "Paint"},
        {"\u00e9diteur.exe", "\u00c9diteur"},
        {"\u00dfbar", "SSbar"},                // full upper-casing can lengthen
        {"\uFB01le.exe", "FIle"},              // the ligature fi
        {"\u65e5\u672c.exe", "\u65e5\u672c"},  // no case
        {"7zip.exe", "7zip"},
        {"my:app.exe", "My_app"},  // sanitised with the rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app.value_or("(none)"));
        NamingContext context = context_at(kEarly);
        context.app = c.app;
        EXPECT_EQ(render_pattern("{app}", context), c.rendered);
    }
}

// Each forbidden or control character turns into one underscore, so the length stays the same.
// Trimming differs by end: any Unicode space goes from the front, only plain spaces and dots from
// the back. A device name gets an underscore in front, whatever its case. It is looked for in the
// text before the first dot, without trailing spaces: "NUL.tar.gz" counts as "NUL", while "con
// x.txt" is "con x" and stays.
TEST(SanitizeFileName, MakesAnyTextAValidName) {
    const struct {
        const char* name;
        const char* sanitized;
    } cases[] = {
        {"plain name", "plain name"},
        {"a\"b*c/d:e<f>g?h\\i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"tab\there\x01\x1f", "tab_here__"},
        {"\x7f", "\x7f"},
        {"name. . .", "name"},
        {"  \u3000\u00a0name", "name"},
        {"name\u3000", "name\u3000"},  // only spaces and dots go from the end
        {"", "Screenshot"},
        {"...", "Screenshot"},
        {" . ", "Screenshot"},
        {"\u2003", "Screenshot"},
        {".hidden", ".hidden"},
        {"nul", "_nul"},
        {"NUL.tar.gz", "_NUL.tar.gz"},
        {"con.txt", "_con.txt"},
        {"LPT0.txt", "_LPT0.txt"},
        {"com9", "_com9"},
        {"COM\u00b9", "_COM\u00b9"},
        {"lpt\u00b3.log", "_lpt\u00b3.log"},
        {"conin$", "_conin$"},
        {"CONOUT$.x", "_CONOUT$.x"},
        {"aux", "_aux"},
        {"prn.", "_prn"},
        {"console", "console"},
        // Windows drops the spaces before the extension, so these are devices too.
        {"CON .txt", "_CON .txt"},
        {"nul   .png", "_nul   .png"},
        {"com1 .tar.gz", "_com1 .tar.gz"},
        {"con x.txt", "con x.txt"},
        {"COM10", "COM10"},
        {"COM", "COM"},
        {"com\u2074", "com\u2074"},  // superscript four is not a device
        {"nul_", "nul_"},
        {"\u65e5\u672c\u8a9e.png", "\u65e5\u672c\u8a9e.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitize_file_name(c.name), c.sanitized);
    }
}

TEST(SanitizeFileName, CutsToTheFirst150Characters) {
    EXPECT_EQ(sanitize_file_name(std::string(200, 'a')), std::string(150, 'a'));
    // Exactly at the limit, so nothing is cut.
    EXPECT_EQ(sanitize_file_name(std::string(150, 'b')), std::string(150, 'b'));

    std::string accented;
    // Each of these takes two bytes in UTF-8, so the 150 characters kept are 300 bytes; counting
    // bytes would keep only 75 of them.
    for (int i = 0; i < 200; ++i) accented += "\u00e9";
    std::string expected;
    for (int i = 0; i < 150; ++i) expected += "\u00e9";
    EXPECT_EQ(sanitize_file_name(accented), expected);  // characters, not bytes
}

TEST(SanitizeFileName, ACutNeverEndsInADotOrSpaceAndSanitisingAgainKeepsTheName) {
    // Windows drops trailing dots and spaces: a cut that left them would make
    // a file whose name differs from the one reported.
    const std::string x149(149, 'x');
    // The order of steps matters: cut, trim, then look for a device name, then cut again if the
    // underscore made the name too long. "nul." with 146 letters is 150 characters after the first
    // cut, 151 with the underscore, and so loses one more letter. "CON", 146 spaces and "x" make
    // exactly 150, so nothing is cut, the "x" stays and the name is no device.
    const struct {
        std::string name, expected;
    } cases[] = {
        {x149 + " tail", x149},
        {x149 + ".png", x149},
        {std::string(148, 'x') + ". . z", std::string(148, 'x')},
        {std::string(150, '.') + "x", "Screenshot"},
        {". " + std::string(160, '.') + "x", "Screenshot"},
        // What the cut leaves may be a device name: "CON      .png" is the console.
        {"CON" + std::string(200, ' ') + "x", "_CON"},
        {"lpt1" + std::string(146, ' ') + "tail", "_lpt1"},
        {"CON" + std::string(146, ' ') + "x", "CON" + std::string(146, ' ') + "x"},
        {"nul." + std::string(146, 'a') + " b", "_nul." + std::string(145, 'a')},
        {"console" + std::string(200, ' ') + "x", "console"},
        {std::string(148, 'y') + "\u00e9\u00e9\u00e9", std::string(148, 'y') + "\u00e9\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 8) + "... of " + std::to_string(c.name.size()));
        const std::string once = sanitize_file_name(c.name);
        EXPECT_EQ(once, c.expected);
        // A second pass must find nothing to do; otherwise a name sanitised twice on its way to
        // the disk would differ from the one reported.
        EXPECT_EQ(sanitize_file_name(once), once);
    }
}

// A path that already has the extension, in either case, comes back as typed even when the file
// exists. Otherwise the extension is appended and numbers are tried until the callback reports a
// free name: "taken.png" and "taken_1.png" exist, so "taken" becomes "taken_2.png". Paths that
// depend on a current drive or folder, such as "D:a" or "\pics\a", and paths without a file name
// give nothing.
TEST(EnsureExtension, CompletesAbsolutePathsWithAFreeName) {
    const std::set<std::string> existing = {"D:\\pics\\taken.png", "D:\\pics\\taken_1.png",
                                            "D:\\pics\\dir.png", "\\\\server\\share\\x.png"};
    // Compares exact strings, so a candidate counts as taken only if it keeps the separators and
    // case of the path passed in.
    const auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    const struct {
        const char* path;
        std::optional<std::string> completed;
    } cases[] = {
        {"D:\\pics\\a.PNG", "D:\\pics\\a.PNG"},
        {"D:\\pics\\a.png", "D:\\pics\\a.png"},
        {"D:\\pics\\taken.png", "D:\\pics\\taken.png"},  // the dialog asked already
        {"D:\\pics\\a", "D:\\pics\\a.png"},
        {"D:\\pics\\taken", "D:\\pics\\taken_2.png"},
        {"D:\\pics\\dir", "D:\\pics\\dir_1.png"},
        {"D:\\pics\\shot.jpg", "D:\\pics\\shot.jpg.png"},
        {"D:\\pics\\shot.", "D:\\pics\\shot.png"},
        {"D:\\pics\\shot . .", "D:\\pics\\shot.png"},
        {"D:\\pics\\. .", "D:\\pics\\Screenshot.png"},
        {"D:\\pics\\.png", "D:\\pics\\.png.png"},  // a leading dot starts no extension
        {"D:/pics/a", "D:/pics/a.png"},
        {"d:\\a", "d:\\a.png"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x_1.png"},
        {"\\\\?\\D:\\pics\\a", "\\\\?\\D:\\pics\\a.png"},
        {"pics\\a", std::nullopt},
        {"a.png", std::nullopt},
        {"D:a", std::nullopt},
        {"\\pics\\a", std::nullopt},
        {"/home/a", std::nullopt},
        {"", std::nullopt},
        {"D:\\", std::nullopt},
        {"D:\\pics\\", std::nullopt},
        {"D:\\pics\\..", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"\\\\server\\share\\", std::nullopt},
        {"\\\\server", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ensure_extension(c.path, "png", exists), c.completed);
    }
}

TEST(EnsureExtension, NothingWhenEveryNumberedNameIsTaken) {
    int asked = 0;
    // The counter is raised before the comparison, so the answer is "taken" from the first
    // question on.
    const auto all_taken = [&](const std::string&) { return ++asked > 0; };
    EXPECT_EQ(ensure_extension("D:\\a", "png", all_taken), std::nullopt);
    // The plain name and the numbers 1 to 9999 are each asked about once.
    EXPECT_EQ(asked, 10000);
    // Only the last candidate is free, which shows that 9999 itself is still tried.
    const auto last_free = [](const std::string& path) { return path != "D:\\a_9999.png"; };
    EXPECT_EQ(ensure_extension("D:\\a", "png", last_free), "D:\\a_9999.png");
}

}  // namespace
}  // namespace mv_core::naming
