// The start-up notices: a damaged settings file or library leaves one
// notice naming the kept file, handed out once.
#include "app/src/notices/startup_notices.h"

#include <gtest/gtest.h>

#include "app/src/notices/settings_notice.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::notices {
namespace {

namespace fs = std::filesystem;

// Adds two notices, takes them once and checks their order, their JSON and what is left for a
// second taker.
TEST(StartupNotices, AreTakenOnceOldestFirstAsJson) {
    StartupNotices notices;
    notices.add({kSettingsDamaged, "C:\\a\\config.json.corrupt-0"});
    notices.add({kLibraryDamaged, "C:\\b\\library.db.damaged-0"});
    const std::vector<StartupNotice> taken = notices.take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].key, kSettingsDamaged);
    // The dumped text is compared whole, so the member order, key before file, counts too. The
    // strings are raw: each doubled backslash is the JSON escape for one backslash in the path.
    EXPECT_EQ(to_json(taken).dump(),
              R"([{"key":"notice.settingsDamaged","file":"C:\\a\\config.json.corrupt-0"},)"
              R"({"key":"notice.libraryDamaged","file":"C:\\b\\library.db.damaged-0"}])");
    // The first take emptied the list, so a later call has nothing to repeat to the user.
    EXPECT_TRUE(notices.take().empty());
}

// Each case loads one config.json and then looks at what the load left in the notices. A missing
// file is no damage, and neither is an empty object. JSON cut off after a colon is.
TEST(SettingsNotice, OnlyADamagedFileLeavesANoticeNamingWhereItWasKept) {
    const struct {
        const char* name;
        const char* bytes;  // null: no file
        bool notice;
    } cases[] = {
        {"damaged", "{\"general\": ", true},
        {"sound", "{}", false},
        {"missing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no kept file is left over from an earlier one and the
        // kept name ends in 0.
        mv_core::test::TempDir dir;
        const fs::path path = dir / "config.json";
        if (c.bytes) mv_core::test::write_bytes(path, c.bytes);
        StartupNotices notices;
        (void)load_settings(path, notices);
        const std::vector<StartupNotice> taken = notices.take();
        if (!c.notice) {
            EXPECT_TRUE(taken.empty());
            continue;
        }
        // Stops here on a wrong count, because the lines below index the first notice.
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].key, kSettingsDamaged);
        EXPECT_EQ(taken[0].file, mv_core::files::path_text(dir / "config.json.corrupt-0"));
        // The kept file must hold the very bytes that were written, since the user may want to
        // save something from them. bytes is not null here: the one case with a notice writes a
        // file.
        EXPECT_EQ(mv_core::test::read_bytes(dir / "config.json.corrupt-0"), c.bytes);
    }
}

// Opens a library whose database file is garbage and uses it twice. Both uses must answer, and
// together they may leave one notice.
TEST(LibraryNotice, ADamagedLibraryIsToldOnceWhenItOpens) {
    mv_core::test::TempDir dir;
    state::AppState state;
    state.library_dir = dir / "library";
    fs::create_directories(state.library_dir);
    // An SQLite database starts with a fixed header text, so a file full of x cannot pass for one.
    mv_core::test::write_bytes(state.library_dir / "library.db", std::string(4096, 'x'));
    // The first use meets the damage. The second runs on the recovered library and must not add
    // another notice, which the count below would show.
    for (int use = 0; use < 2; ++use) {
        auto listed = state::with_history(
            state, [](mv_history::store::HistoryStore& store) { return store.list_items({}); });
        ASSERT_TRUE(listed);
    }
    const std::vector<StartupNotice> taken = state.startup_notices.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].key, kLibraryDamaged);
    EXPECT_EQ(taken[0].file, mv_core::files::path_text(state.library_dir / "library.db.damaged-0"));
}

// Sets up a library folder with an image but no library.db. The store must still open, and the
// user must hear that the images are there without their rows.
TEST(LibraryNotice, ImagesWithoutTheirDatabaseAreToldOnce) {
    mv_core::test::TempDir dir;
    state::AppState state;
    state.library_dir = dir / "library";
    fs::create_directories(state.library_dir / "items/202403/20240305");
    // Four bytes are no whole PNG, but the test needs just a file in the place where an image
    // would lie.
    mv_core::test::write_bytes(state.library_dir / "items/202403/20240305/1_a.png", "\x89PNG");
    auto listed = state::with_history(
        state, [](mv_history::store::HistoryStore& store) { return store.list_items({}); });
    ASSERT_TRUE(listed);
    const std::vector<StartupNotice> taken = state.startup_notices.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].key, kLibraryUnlisted);
    // No database was moved aside here, so the notice names the folder of the images instead of a
    // kept file.
    EXPECT_EQ(taken[0].file, mv_core::files::path_text(state.library_dir / "items"));
    EXPECT_TRUE(fs::exists(state.library_dir / "items/202403/20240305/1_a.png"));
}

// Damage met by an operation is recovered at once: the file is kept aside,
// its rows carried over, the user told, and the operation runs again.
TEST(LibraryNotice, DamageMetInUseIsRecoveredAndTheOperationRunsAgain) {
    mv_core::test::TempDir dir;
    state::AppState state;
    state.library_dir = dir / "library";
    // This collection is the row that must survive the recovery. The count of one at the end rests
    // on it.
    auto tagged = state::with_history(state, [](mv_history::store::HistoryStore& store) {
        return store.create_collection("Harbour", 1000);
    });
    ASSERT_TRUE(tagged);
    int runs = 0;
    auto listed = state::with_history(state, [&](mv_history::store::HistoryStore& store) {
        ++runs;
        // The first run reports the error SQLite gives for a corrupt file, while the file itself
        // is sound. That sets off the recovery with rows that can still be read.
        if (runs == 1) {
            return mv_history::store::HistoryResult<std::size_t>(
                mv_history::store::HistoryError::database(
                    {11, "database disk image is malformed"}));
        }
        // The second run reads the library that took the damaged one's place.
        auto collections = store.list_collections();
        if (!collections) return mv_history::store::HistoryResult<std::size_t>(collections.error());
        return mv_history::store::HistoryResult<std::size_t>(collections->size());
    });
    ASSERT_TRUE(listed) << listed.error();
    // One run that failed and one repeat: more would mean the operation is retried again after it
    // succeeded.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(*listed, 1u) << "the collection came over";
    const std::vector<StartupNotice> taken = state.startup_notices.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].key, kLibraryDamaged) << "no capture rows to carry over";
    EXPECT_TRUE(fs::exists(state.library_dir / "library.db.damaged-0"));
}

}  // namespace
}  // namespace mirvane_lib::notices
