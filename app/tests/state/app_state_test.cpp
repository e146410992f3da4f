/*
 * Checks what is derived from the shared application state, how core errors become text keys, and
 * how the history library is opened when first needed. The AppState tests write its public members
 * directly and compare what the accessors make of them. The HistoryAccess tests use real files in
 * a temporary folder, because a failing open and the retry after it are what they examine.
 */
#include "app/src/state/app_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"

namespace mirvane_lib::state {
namespace {

namespace fs = std::filesystem;

TEST(AppState, OutputFolderIsTheStoredFolderOrTheDefault) {
    AppState state;
    state.default_save_dir = fs::path("/pictures/Screenshots");
    EXPECT_EQ(state.output_folder(), state.default_save_dir);
    // Returned as stored, UTF-8 included, whether or not it exists.
    state.config.output.save_dir = "/nowhere/J\xc3\xbcrgen \xe3\x83\x89";
    // The stored bytes \xc3\xbc and \xe3\x83\x89 are the UTF-8 forms of U+00FC and U+30C9, so
    // equality shows that the setting was decoded as UTF-8.
    EXPECT_EQ(state.output_folder(), fs::path(u8"/nowhere/J\u00fcrgen \u30c9"));
}

// Changes a flag and a list, since a snapshot that shared its list with the state would empty it
// there. The checks rely on the defaults: close_to_tray is on and there are some fixed sizes.
TEST(AppState, SnapshotsAreCopiesTheCallerMayChange) {
    AppState state;
    auto snapshot = state.config_snapshot();
    snapshot.general.close_to_tray = false;
    snapshot.capture.fixed_sizes.clear();
    EXPECT_TRUE(state.config.general.close_to_tray);
    EXPECT_FALSE(state.config.capture.fixed_sizes.empty());
}

// The German text need only differ from the English one, so rewording the translation doesn't
// break the test. An unknown key comes back as itself, which keeps a missing text visible.
TEST(AppState, TextsComeFromTheLocaleWithEnglishAndTheKeyAsFallbacks) {
    AppState state;
    state.locale = mv_core::locale::Locale::load("de");
    EXPECT_NE(state.t("tray.region"), "Capture region");
    EXPECT_EQ(state.t("no.such.key"), "no.such.key");
    state.locale = mv_core::locale::Locale::load("en");
    EXPECT_EQ(state.t("tray.region"), "Capture region");
}

// Comparing each field with t for its own key catches two swapped fields.
TEST(AppState, PinTextsAreTheSevenMenuTextsInOrder) {
    AppState state;
    state.locale = mv_core::locale::Locale::load("en");
    const auto labels = state.pin_texts();
    EXPECT_EQ(labels.copy, state.t("pin.copy"));
    EXPECT_EQ(labels.actual_size, state.t("pin.actualSize"));
    EXPECT_EQ(labels.opacity, state.t("pin.opacity"));
    EXPECT_EQ(labels.lock, state.t("pin.lock"));
    EXPECT_EQ(labels.click_through, state.t("pin.clickThrough"));
    EXPECT_EQ(labels.close, state.t("pin.close"));
    EXPECT_EQ(labels.close_all, state.t("pin.closeAll"));
    // The comparisons above would also hold if the texts were missing, as t then returns the key.
    // rfind at position 0 looks only at the start, so a result of 0 would mean that the bare key
    // came back.
    for (const auto* text : {&labels.copy, &labels.close_all})
        EXPECT_NE(text->rfind("pin.", 0), 0u);
}

// Builds a new state for each language, so nothing carries over between rows. Only the font and
// the texts depend on the language; the other values are the ones set in the loop.
TEST(AppState, ServiceSettingsFollowTheSettingsAndTheLanguage) {
    const struct {
        const char* language;
        const char* font;
    } cases[] = {
        {"ko", "Malgun Gothic"}, {"en", "Segoe UI"}, {"ja", "Segoe UI"}, {"zh-CN", "Segoe UI"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AppState state;
        state.locale = mv_core::locale::Locale::load(c.language);
        // An entry that is no size is left out without spoiling the rest, and spaces around the x
        // are allowed: three entries give two sizes, the second 1080 high.
        state.config.capture.fixed_sizes = {"640x480", "nonsense", "1920 x 1080"};
        state.config.capture.show_magnifier = false;
        state.config.capture.show_crosshair = true;
        state.config.capture.detect_windows = false;
        state.config.capture.confirm_region = true;
        state.config.capture.include_cursor = true;
        state.config.capture.gif_fps = 20;
        state.config.capture.gif_max_secs = 45;
        // A negative x is a valid position, as on a monitor left of the primary one.
        state.config.state.last_region = mv_core::Rect{-10, 20, 300, 200};
        const auto settings = state.service_settings();
        EXPECT_EQ(settings.overlay.font, c.font);
        // An ASSERT, because the next lines index into the list.
        ASSERT_EQ(settings.overlay.fixed_sizes.size(), 2u);
        EXPECT_EQ(settings.overlay.fixed_sizes[0].width, 640u);
        EXPECT_EQ(settings.overlay.fixed_sizes[1].height, 1080u);
        EXPECT_FALSE(settings.overlay.show_magnifier);
        EXPECT_TRUE(settings.overlay.show_crosshair);
        EXPECT_FALSE(settings.overlay.detect_windows);
        EXPECT_TRUE(settings.overlay.confirm_region);
        // Nothing above turns fixed_mode on, and the settings must not do so either.
        EXPECT_FALSE(settings.overlay.fixed_mode);
        EXPECT_EQ(settings.overlay.hint, state.t("overlay.hint"));
        EXPECT_EQ(settings.overlay.hint_fixed, state.t("overlay.hintFixed"));
        EXPECT_EQ(settings.countdown_label, state.t("countdown.label"));
        EXPECT_EQ(settings.gif_label, state.t("gif.label"));
        EXPECT_EQ(settings.last_region, state.config.state.last_region);
        EXPECT_EQ(settings.gif_fps, 20u);
        EXPECT_EQ(settings.gif_max_secs, 45u);
        EXPECT_TRUE(settings.include_cursor);
        // The stop flag is the state's own, not a copy.
        EXPECT_EQ(settings.gif_stop, state.gif_stop);
    }
}

// The mapping is not one to one: decode shares a key with invalid_image, and io shares one with
// save. The table is written by hand, so a new kind of error needs a row of its own.
TEST(ErrorKey, EveryCoreErrorHasItsKey) {
    const struct {
        mv_core::Error error;
        const char* key;
    } cases[] = {
        {mv_core::Error::invalid_image("x"), "error.invalidImage"},
        {mv_core::Error::empty_selection(), "error.emptySelection"},
        {mv_core::Error::too_large(1, 2), "error.tooLarge"},
        {mv_core::Error::encode("x"), "error.encode"},
        {mv_core::Error::decode("x"), "error.invalidImage"},
        {mv_core::Error::capture("x"), "error.capture"},
        {mv_core::Error::window_gone(), "error.windowGone"},
        {mv_core::Error::clipboard("x"), "error.clipboard"},
        {mv_core::Error::save("x"), "error.save"},
        {mv_core::Error::invalid_hotkey("x"), "error.hotkey"},
        {mv_core::Error::config("x"), "error.config"},
        {mv_core::Error::io(mv_core::IoError::last_os_error()), "error.save"},
        {mv_core::Error::other("x"), "error.unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(error_key(c.error), c.key);
    }
    // These two give the same keys without an mv_core::Error in hand.
    EXPECT_EQ(io_error_save_key(mv_core::IoError::last_os_error()), "error.save");
    EXPECT_EQ(too_large_key("archive too big"), "error.tooLarge");
}

// Gives each test an empty folder named after the seed and the test, so the tests of this fixture
// don't share files.
class HistoryAccess : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("mv-history-access-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run left under the same name; an old library there would
        // change the results. A missing folder is no error for remove_all.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    // The AppState of a test is local to its body and already destroyed here, so a library it had
    // open doesn't block the removal on Windows.
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

// A failed open must not be remembered. state.history stays empty after each of the two failures,
// and the same state then succeeds once the blocking file is gone.
TEST_F(HistoryAccess, AnUnopenableLibraryIsTriedAgainOnEveryCall) {
    AppState state;
    // A file where the library folder should be: it cannot be opened.
    state.library_dir = root_ / "library";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // first attempt and not held open when it is removed later.
    std::ofstream(state.library_dir) << "not a folder";
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto listed = with_history(
            state, [](mv_history::store::HistoryStore& store) { return store.get_item(1); });
        ASSERT_FALSE(listed);
        EXPECT_EQ(listed.error(), "error.history");
        EXPECT_FALSE(state.history.has_value());
    }
    // Once the folder is sound, the next call opens it without a restart.
    fs::remove(state.library_dir);
    // error.unknown in place of error.history shows that the library did open and only the row was
    // not found.
    auto missing = with_history_lookup(state, 1, "image.png");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "error.unknown");  // no such row
    EXPECT_TRUE(state.history.has_value());
}

// The name is compared, not looked up in a folder: even "x" and the empty string give the full
// image, and a different case or a trailing space is enough to miss the thumbnail.
TEST_F(HistoryAccess, LookupsGiveTheThumbnailOnlyForExactlyThumbPng) {
    AppState state;
    state.library_dir = root_ / "library";
    // 4 by 4 pixels of 4 bytes each make 64 bytes, and one row is the 16 passed to ImageView
    // below.
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
    auto added = with_history(state, [&](mv_history::store::HistoryStore& store) {
        mv_history::store::NewCapture capture;
        capture.created_ms = 1'780'000'000'000;
        capture.local_time = "2026-12-16 05:00:00";
        capture.source = "region";
        return store.add_capture(mv_core::image::ImageView(rgba, 16, 4, 4), png, capture);
    });
    ASSERT_TRUE(added) << added.error();
    const std::int64_t id = added->item.id;
    auto thumb = with_history_lookup(state, id, "thumb.png");
    auto file = with_history_lookup(state, id, "image.png");
    ASSERT_TRUE(thumb);
    ASSERT_TRUE(file);
    // Without this the loop would prove nothing, since equal paths would pass whichever file was
    // chosen.
    EXPECT_NE(*thumb, *file);
    for (const char* name : {"image.png", "THUMB.PNG", "Thumb.png", "thumb.png ", "", "x"}) {
        SCOPED_TRACE(name);
        auto other = with_history_lookup(state, id, name);
        ASSERT_TRUE(other);
        EXPECT_EQ(*other, *file);
    }
}

}  // namespace
}  // namespace mirvane_lib::state
