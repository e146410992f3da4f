#include "mv-core/src/naming/naming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace mv_core::naming {
namespace {

namespace fs = std::filesystem;

// A fresh folder name under the temporary folder, its own for each run: test
// runs of several checkouts may share the machine.
fs::path unique_temp_folder(const std::string& name) {
    static const std::string run = std::to_string(std::random_device{}());
    return fs::temp_directory_path() / fs::path(u8"mirvane-naming-\u00e9") / (name + "-" + run);
}

NamingContext context_at(LocalTime time) {
    NamingContext context;
    context.mode = "region";
    context.width = 1920;
    context.height = 1080;
    context.time = time;
    return context;
}

const LocalTime kEarly{2009, 1, 2, 3, 4, 5, 7};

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
    context.time = {42, 12, 31, 23, 59, 59, 999};
    context.width = 7;
    context.height = 4000000000u;
    EXPECT_EQ(render_pattern("{yyyy}-{yy}-{MM}-{dd} {HH}{mm}{ss}{ms} {w} {h}", context),
              "0042-42-12-31 235959999 7 4000000000");
    context.time.year = 12345;
    EXPECT_EQ(render_pattern("{yyyy} {yy}", context), "12345 45");
    context.mode.clear();
    EXPECT_EQ(render_pattern("a{mode}b", context), "ab");
}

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
    EXPECT_EQ(sanitize_file_name(std::string(150, 'b')), std::string(150, 'b'));

    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\u00e9";
    std::string expected;
    for (int i = 0; i < 150; ++i) expected += "\u00e9";
    EXPECT_EQ(sanitize_file_name(accented), expected);  // characters, not bytes
}

TEST(SanitizeFileName, ACutNeverEndsInADotOrSpaceAndSanitisingAgainKeepsTheName) {
    // Windows drops trailing dots and spaces: a cut that left them would make
    // a file whose name differs from the one reported.
    const std::string x149(149, 'x');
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
        EXPECT_EQ(sanitize_file_name(once), once);
    }
}

// A fresh folder per test, with a non-ASCII name to show that paths keep
// their UTF-8 on every system.
class CreateUniqueFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = unique_temp_folder(info->name());
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string folder() const {
        const std::u8string text = root_.u8string();
        return std::string(text.begin(), text.end());
    }
    static fs::path from_utf8(const std::string& text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    }
    void put(const std::string& name, const std::string& content = "old") const {
        std::ofstream(root_ / from_utf8(name), std::ios::binary) << content;
    }
    std::string content(const std::string& name) const {
        std::ifstream in(root_ / from_utf8(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(root_)) {
            const std::u8string name = entry.path().filename().u8string();
            out.emplace(name.begin(), name.end());
        }
        return out;
    }
    // Creates and closes one file; its name, or the error's display text.
    std::string create(std::string_view stem, std::string_view extension,
                       ConflictPolicy policy = ConflictPolicy::Increment,
                       std::uint16_t millisecond = 45) const {
        auto created = create_unique_file(folder(), stem, extension, policy, millisecond);
        if (!created) return created.error().display();
        EXPECT_TRUE(created->file.is_open());
        const std::u8string name = from_utf8(created->path).filename().u8string();
        return std::string(name.begin(), name.end());
    }

    fs::path root_;
};

TEST_F(CreateUniqueFile, NumbersTheNameUntilOneIsFree) {
    put("Shot.png");
    EXPECT_EQ(create("Shot", "png"), "Shot_1.png");
    EXPECT_EQ(create("Shot", "png"), "Shot_2.png");
    put("Shot_3.png");
    EXPECT_EQ(create("Shot", "png"), "Shot_4.png");
    EXPECT_EQ(create("Other", "png"), "Other.png");
    EXPECT_EQ(content("Shot.png"), "old");
    EXPECT_EQ(content("Shot_3.png"), "old");
    EXPECT_EQ(content("Shot_1.png"), "");
}

TEST_F(CreateUniqueFile, TimestampPolicyTriesTheMillisecondFirst) {
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp), "Shot.png");
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp), "Shot_045.png");
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp), "Shot_045_1.png");
    EXPECT_EQ(create("Shot", "png", ConflictPolicy::Timestamp, 7), "Shot_007.png");
    EXPECT_EQ(names(), (std::set<std::string>{"Shot.png", "Shot_045.png", "Shot_045_1.png",
                                              "Shot_007.png"}));
}

TEST_F(CreateUniqueFile, SanitisesTheStemAndDropsTheExtensionDot) {
    EXPECT_EQ(create("a/b:c", ".png"), "a_b_c.png");
    EXPECT_EQ(create("con", "..txt"), "_con.txt");
    EXPECT_EQ(create("\u00e9t\u00e9", "gif"), "\u00e9t\u00e9.gif");
    EXPECT_EQ(names(), (std::set<std::string>{"a_b_c.png", "_con.txt", "\u00e9t\u00e9.gif"}));
}

TEST_F(CreateUniqueFile, RefusesAnExtensionThatIsNotPlain) {
    for (const char* extension : {"", ".", "../x", "png/..", "p\\ng", "a:b", "png ", "p ng",
                                  "toolongext", "\u00e9", "png\n"}) {
        SCOPED_TRACE(extension);
        const std::string sub = folder() + "/new";
        auto created = create_unique_file(sub, "Shot", extension, ConflictPolicy::Increment, 0);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind(), ErrorKind::Save);
        EXPECT_EQ(created.error().text().rfind("invalid file extension \"", 0), 0u);
    }
    EXPECT_TRUE(names().empty());  // not even the folder was made
}

TEST_F(CreateUniqueFile, CreatesMissingFoldersAndWritesThroughTheFile) {
    const std::string nested = folder() + "/a/\u00fc/c";
    auto created = create_unique_file(nested, "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_TRUE(created) << created.error().display();
    const std::string bytes = "\x89PNG";
    ASSERT_TRUE(
        created->file.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    ASSERT_TRUE(created->file.close());
    EXPECT_EQ(content("a/\u00fc/c/Shot.png"), bytes);
}

TEST_F(CreateUniqueFile, AFolderThatCannotBeMadeGivesItsPath) {
    put("file");
    const std::string blocked = folder() + "/file/sub";
    auto created = create_unique_file(blocked, "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind(), ErrorKind::Save);
    EXPECT_EQ(created.error().text().rfind(blocked + ": ", 0), 0u) << created.error().text();
    EXPECT_NE(created.error().text().find("(os error "), std::string::npos);
}

TEST_F(CreateUniqueFile, GivesUpAfter9999NumberedNames) {
#ifdef _WIN32
    // Wine finds a name by scanning the folder without regard to case, so ten
    // thousand files take most of a minute there; the loop is the same code.
    GTEST_SKIP() << "run natively";
#endif
    put("Shot.png");
    for (int n = 1; n <= 9999; ++n) put("Shot_" + std::to_string(n) + ".png");
    auto created = create_unique_file(folder(), "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().display(), "could not save file: too many files with the same name");
    EXPECT_EQ(names().size(), 10000u);
}

TEST(CreateNew, FailsWithAlreadyExistsOnATakenName) {
    const fs::path root = unique_temp_folder("create-new");
    fs::create_directories(root);
    const std::u8string text = root.u8string();
    const std::string folder(text.begin(), text.end());
    auto first = create_new(folder, "png", "Shot");
    ASSERT_TRUE(first);
    auto second = create_new(folder, "png", "Shot");  // while the first is still open
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), IoErrorKind::AlreadyExists);
    EXPECT_TRUE(second.error().is_os());
    first->file = OutputFile();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

TEST(EnsureExtension, CompletesAbsolutePathsWithAFreeName) {
    const std::set<std::string> existing = {"D:\\pics\\taken.png", "D:\\pics\\taken_1.png",
                                            "D:\\pics\\dir.png", "\\\\server\\share\\x.png"};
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
    const auto all_taken = [&](const std::string&) { return ++asked > 0; };
    EXPECT_EQ(ensure_extension("D:\\a", "png", all_taken), std::nullopt);
    EXPECT_EQ(asked, 10000);
    const auto last_free = [](const std::string& path) { return path != "D:\\a_9999.png"; };
    EXPECT_EQ(ensure_extension("D:\\a", "png", last_free), "D:\\a_9999.png");
}

}  // namespace
}  // namespace mv_core::naming
