/*
 * Checks loading and saving of the settings file on a real folder. Loading always yields a usable
 * document: a missing or unreadable file gives the defaults, and a damaged one is first moved to a
 * backup name. Saving writes a temporary file next to the target, flushes it and then renames it
 * over the target, so the old file stays intact until the new one is complete. Loading also
 * normalises, which is why the round-trip sample is normalised beforehand. The last tests watch
 * the order of the steps and run many saves at once.
 */
#include "mv-core/src/config/settings_file.h"

#include <gtest/gtest.h>

#include <thread>

#include "mv-core/src/files/file_io.h"
#include "mv-core/tests/temp_dir.h"

namespace mv_core::config {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

namespace fs = std::filesystem;

// Loading must have no side effects here: neither a settings file nor a backup may appear.
TEST(ConfigLoad, MissingFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    EXPECT_EQ(Config::load(dir / "config.json"), Config::defaults());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Damage covers empty or blank text, a leading byte order mark, bad syntax and values of the wrong
// kind. The backup keeps the exact bytes, so the user's settings can still be recovered by hand.
TEST(ConfigLoad, DamagedFilesMoveToTheBackupName) {
    const char* const damaged[] = {
        "",
        "  \n\r\n",
        "\xEF\xBB\xBF{}",
        "garbage",
        R"({"capture":{"fixedSizes":["1x1",{"deep":true}]}})",
        R"({"version":-1})",
        R"({"version":1.5})",
        R"({"general":{},"general":{}})",
        R"({"version":1} x)",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // A new folder for each row keeps number 0 free, so the backup name is the same every
        // time.
        TempDir dir;
        write_bytes(dir / "config.json", text);
        EXPECT_EQ(Config::load(dir / "config.json"), Config::defaults());
        EXPECT_FALSE(fs::exists(dir / "config.json"));
        EXPECT_EQ(read_bytes(dir / "config.json.corrupt-0"), text);
    }
}

// Numbers 0 to 99 are tried in order. With 0 to 4 present the backup gets 5; with all hundred
// present it falls back to the plain name.
TEST(ConfigLoad, BackupTakesTheNextFreeNumberThenTheLastName) {
    const struct {
        int present;  // corrupt-0 to corrupt-(present - 1) exist
        const char* backup;
    } cases[] = {{5, "config.json.corrupt-5"}, {100, "config.json.corrupt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup);
        TempDir dir;
        for (int n = 0; n < c.present; ++n)
            write_bytes(dir / ("config.json.corrupt-" + std::to_string(n)), "old");
        // In the second row this file already holds the fallback name, so the backup has to
        // replace it.
        write_bytes(dir / "config.json.corrupt", "older");
        write_bytes(dir / "config.json", "{broken");
        EXPECT_EQ(Config::load(dir / "config.json"), Config::defaults());
        EXPECT_EQ(read_bytes(dir / c.backup), "{broken");
        // Numbered backups made earlier are not overwritten.
        EXPECT_EQ(read_bytes(dir / "config.json.corrupt-0"), c.present > 0 ? "old" : "{broken");
    }
}

TEST(ConfigLoad, ReadsAndNormalises) {
    TempDir dir;
    write_bytes(dir / "config.json", R"({"version": 7, "extra": {"x": [1]}})");
    // The version 7 is normalised to 1 and the unknown key is ignored, which leaves the defaults.
    EXPECT_EQ(Config::load(dir / "config.json"), Config::defaults());
    write_bytes(dir / "config.json", R"({"capture": {"gifFps": 25, "includeCursor": true}})");
    Config expected;
    expected.capture.include_cursor = true;
    EXPECT_EQ(Config::load(dir / "config.json"), expected);
    // Values out of range and unknown keys are not damage, so the file is not moved aside.
    EXPECT_FALSE(fs::exists(dir / "config.json.corrupt-0"));
}

// Failing to read is treated differently from reading bad content. The defaults are returned, but
// nothing is renamed, since the content was never seen to be damaged.
TEST(ConfigLoad, UnreadableFileIsLeftInPlace) {
    TempDir dir;
    fs::create_directories(dir / "config.json");  // a folder where the file should be
    EXPECT_EQ(Config::load(dir / "config.json"), Config::defaults());
    EXPECT_TRUE(fs::is_directory(dir / "config.json"));
    EXPECT_FALSE(fs::exists(dir / "config.json.corrupt-0"));
}

Config sample() {
    Config config;
    config.general.language = "fr";
    config.output.save_dir = "D:\\Captures \u00e9";
    config.privacy.excluded_apps = {"keepass.exe"};
    Workflow rule;
    rule.name = "Bugs";
    rule.steps = {{Step::Tag{"bug"}}, {Step::Resize{800}}};
    config.workflows = {rule};
    config.state.last_region = Rect{10, 20, 300, 200};
    // Config::load normalises what it reads, so a document that was not already normalised could
    // differ after a save and a load.
    return Config::normalize(config);
}

TEST(ConfigSave, WritesThePrettyDocumentThroughOneRename) {
    TempDir dir;
    const auto path = dir / "new" / "folder" / "config.json";
    // The folders "new" and "folder" do not exist yet, so saving has to create them.
    ASSERT_TRUE(Config::save(path, sample()));
    // The rename uses up the temporary file, so none is left after a successful save.
    EXPECT_FALSE(fs::exists(dir / "new" / "folder" / "config.json.tmp"));
    const std::string text = read_bytes(path);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text.
    EXPECT_EQ(text.rfind("{\n  \"version\": 1,\n  \"general\": {\n    \"language\": \"fr\",\n", 0),
              0u);
    // The backslash is escaped as JSON requires, while the accented letter is written directly as
    // UTF-8.
    EXPECT_NE(text.find("\n    \"saveDir\": \"D:\\\\Captures \u00e9\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n      \"steps\": [\n        {\n          \"kind\": \"tag\",\n          "
                        "\"tag\": \"bug\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n    \"lastRegion\": {\n      \"x\": 10,\n"), std::string::npos);
    // The document ends at its brace, without a final line break.
    EXPECT_EQ(text.back(), '}');

    // Loaded back it is equal, and saving it again gives the same bytes.
    const Config loaded = Config::load(path);
    EXPECT_EQ(loaded, sample());
    ASSERT_TRUE(Config::save(path, loaded));
    EXPECT_EQ(read_bytes(path), text);

    // This save also replaces an existing file. Empty lists stay on one line in the indented form.
    ASSERT_TRUE(Config::save(path, Config::defaults()));
    const std::string defaults = read_bytes(path);
    EXPECT_NE(defaults.find("\n  \"workflows\": [],\n"), std::string::npos);
    EXPECT_NE(defaults.find("\n    \"excludedApps\": []\n"), std::string::npos);
    EXPECT_NE(defaults.find("\n    \"lastRegion\": null,\n"), std::string::npos);
}

TEST(ConfigSave, FailureBeforeTheRenameKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "config.json";
    write_bytes(path, "{\"old\": true}");
    // Writing comes before the rename, so this failure has to be reported as an I/O error without
    // touching the target.
    fs::create_directories(dir / "config.json.tmp");  // the temporary file cannot be written
    auto saved = Config::save(path, sample());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), ErrorKind::Io);
    EXPECT_EQ(read_bytes(path), "{\"old\": true}");
}

TEST(ConfigSave, FlushesTheTemporaryFileBeforeTheRename) {
    TempDir dir;
    const auto path = dir / "config.json";
    std::vector<std::string> calls;
    // The real file operations. The wrappers below record a call and pass it on, so the save still
    // happens; they refer to local variables and must not outlive this test.
    const SaveSteps system = SaveSteps::system();
    const SaveSteps watched{
        [&](const fs::path& p, std::string_view bytes) {
            calls.push_back("write " + p.filename().string());
            return system.write(p, bytes);
        },
        [&](const fs::path& p) {
            calls.push_back("flush " + p.filename().string());
            return system.flush(p);
        },
        [&](const fs::path& from, const fs::path& to) {
            calls.push_back("replace " + from.filename().string() + " " + to.filename().string());
            return system.replace(from, to);
        }};
    ASSERT_TRUE(save_with(path, sample(), watched));
    // The rename may come only after the flush. Otherwise a power cut could leave the final name
    // pointing at content that never reached the disk.
    EXPECT_EQ(calls, (std::vector<std::string>{"write config.json.tmp", "flush config.json.tmp",
                                               "replace config.json.tmp config.json"}));
}

TEST(ConfigSave, OverlappingSavesOfOneFileNeverCollide) {
    TempDir dir;
    const auto path = dir / "config.json";
    // Filled completely before any thread starts, because the threads hold references to its
    // elements and a growing vector could move them.
    std::vector<Config> versions;
    for (int t = 0; t < 8; ++t) {
        Config config = sample();
        config.capture.preview_seconds = static_cast<std::uint32_t>(t);
        // Lists of 0 to 350 names give files of very different lengths, so a mix of two saves
        // would not read back as one of the versions.
        config.privacy.excluded_apps.assign(static_cast<std::size_t>(t * 50), "filler.exe");
        versions.push_back(config);
    }
    std::atomic<int> failures{0};
    {
        // Leaving the inner block joins the eight threads, so all 200 saves are finished before
        // the checks below.
        std::vector<std::jthread> threads;
        for (const Config& config : versions) {
            threads.emplace_back([&] {
                for (int i = 0; i < 25; ++i) {
                    if (!Config::save(path, config)) ++failures;
                }
            });
        }
    }
    EXPECT_EQ(failures.load(), 0);
    // Read without Config::load, since normalising would cut the long lists to 50 names and the
    // result would no longer match its version.
    const auto read = Config::deserialize(std::string_view(read_bytes(path)));
    ASSERT_TRUE(read) << read.error().display();
    // Any of the versions may have been saved last; what counts is that the file holds one of them
    // whole.
    EXPECT_NE(std::find(versions.begin(), versions.end(), *read), versions.end());
    EXPECT_FALSE(fs::exists(dir / "config.json.tmp"));
}

TEST(SettingsPaths, TemporaryAndBackupNames) {
    // The suffix is added after the full name and does not replace the extension.
    EXPECT_EQ(temp_path("a/config.json"), fs::path("a/config.json.tmp"));
    TempDir dir;
    // The backup name depends on what the folder holds, and in an empty one the first number is
    // free.
    EXPECT_EQ(backup_path(dir / "config.json"), dir / "config.json.corrupt-0");
}

}  // namespace
}  // namespace mv_core::config
