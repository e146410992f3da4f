/*
 * Runs Config::load and Config::save on real files in a temporary folder, mostly with a settings
 * file that a handle without sharing keeps from being read. The tests write the file, take the
 * hold, load, and then save either under the hold or once its scope has ended. What the load could
 * not read decides what the save must do: keep the old bytes in a .corrupt-0 file beside the
 * settings, or fail and change nothing.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "mv-core/src/config/config.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/tests/temp_dir.h"

namespace mv_core::config {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

namespace fs = std::filesystem;

Config changed() {
    Config config;
    config.general.theme = "dark";
    return config;
}

TEST(ConfigSaveWin, RenamesOverAnExistingFile) {
    TempDir dir;
    const auto path = dir / "config.json";
    write_bytes(path, "{\"version\": 1}");
    ASSERT_TRUE(Config::save(path, changed()));
    EXPECT_FALSE(fs::exists(dir / "config.json.tmp"));
    EXPECT_EQ(Config::load(path), changed());
}

// Another process holds the file open and shares nothing.
win::UniqueFile hold_exclusively(const fs::path& path) {
    // A share mode of 0 makes any later open for reading or writing fail until this handle closes,
    // even within the same process, so the test can play the other one. The returned object's
    // scope is the length of the hold.
    return win::UniqueFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(ConfigLoadWin, FileHeldWithoutSharingIsLeftUntouched) {
    TempDir dir;
    const auto path = dir / "config.json";
    const std::string original = "{\"general\": {\"theme\": \"light\"}}";
    write_bytes(path, original);
    {
        auto held = hold_exclusively(path);
        ASSERT_TRUE(held);
        EXPECT_EQ(Config::load(path), Config::defaults());
        // Still held: the save cannot keep a copy, so it must not replace the file.
        EXPECT_FALSE(Config::save(path, changed()));
    }
    // The block has closed the handle by now; under the hold this read could not open the file
    // either.
    EXPECT_EQ(read_bytes(path), original);
    EXPECT_FALSE(fs::exists(dir / "config.json.corrupt-0"));
}

TEST(ConfigSaveWin, SettingsThatCouldNotBeReadAreKeptBeforeTheFirstSave) {
    TempDir dir;
    const auto path = dir / "config.json";
    const std::string original = "{\"general\": {\"theme\": \"light\"}}";
    write_bytes(path, original);
    {
        auto held = hold_exclusively(path);
        ASSERT_TRUE(held);
        EXPECT_EQ(Config::load(path), Config::defaults());
    }
    ASSERT_TRUE(Config::save(path, changed()));
    EXPECT_EQ(read_bytes(dir / "config.json.corrupt-0"), original);
    EXPECT_EQ(Config::load(path), changed());
    // Only the first save keeps a copy.
    ASSERT_TRUE(Config::save(path, Config::defaults()));
    EXPECT_FALSE(fs::exists(dir / "config.json.corrupt-1"));
}

TEST(ConfigSaveWin, KeepsTheUnreadCopyOfASettingsFileWithANonAnsiName) {
    // Names the ANSI code page cannot spell: the copy's log line must not
    // stop the save.
    for (const char8_t* name :
         {u8"r\u00e9glages.json", u8"\u8a2d\u5b9a.json", u8"\U0001F600.json"}) {
        TempDir dir;
        // fs::path takes char8_t text as UTF-8, whatever code page is active.
        const auto path = dir.path() / fs::path(name);
        const std::string original = "{\"general\": {\"theme\": \"light\"}}";
        write_bytes(path, original);
        {
            auto held = hold_exclusively(path);
            ASSERT_TRUE(held);
            EXPECT_EQ(Config::load(path), Config::defaults());
        }
        auto backup = path;
        backup.replace_extension(".json.corrupt-0");
        ASSERT_TRUE(Config::save(path, changed()));
        EXPECT_EQ(read_bytes(backup), original);
        EXPECT_EQ(Config::load(path), changed());
    }
}

}  // namespace
}  // namespace mv_core::config
