/*
 * Checks how history_text answers for a library row: from the stored text when there is one, else
 * by recognising the row's image file. A forced call skips the stored text and, if the settings
 * allow storing, replaces it. The tests prepare a row and its image through the fixture, then
 * compare the answer, the stored text and the number of engine runs. Some also call capture_text
 * on the same library, because the two treat a failed store differently.
 */
#include "app/src/ocr/history_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/src/ocr/capture_text.h"
#include "app/tests/ocr/text_fixture.h"

namespace mirvane_lib::ocr {
namespace {

namespace fs = std::filesystem;

// Adds two ways to disturb the library to the shared fixture: finding a row's image file, to
// delete or spoil it, and making text writes fail.
class HistoryText : public testing::TextFixture {
protected:
    // The image file of a row, as the library keeps it.
    fs::path item_file(std::int64_t id) {
        auto path = state::with_history_lookup(state_, id, "image.png");
        // An EXPECT, since a function that returns a value cannot use ASSERT. On failure the
        // caller gets an empty path.
        EXPECT_TRUE(path) << path.error();
        return path ? *path : fs::path();
    }

    // Makes every later write of a text into the library fail.
    void refuse_text_writes() {
        using mv_history::store::HistoryError;
        auto done = state::with_history(
            state_, [](mv_history::store::HistoryStore& store) -> mv_history::store::HistoryStatus {
                // The trigger fires before an update that sets ocr_text and makes that statement
                // fail. It lives in the database, so it also holds for later calls, while reads go
                // on working.
                auto made = store.connection().execute(
                    "CREATE TRIGGER refuse_text BEFORE UPDATE OF ocr_text ON captures "
                    "BEGIN SELECT RAISE(FAIL, 'refused'); END");
                if (!made) return HistoryError::database(made.error());
                return {};
            });
        ASSERT_TRUE(done) << done.error();
    }
};

TEST_F(HistoryText, AnswersTheStoredTextWithoutReadingTheImage) {
    struct Case {
        const char* stored;
        std::size_t actions;
    };
    // An empty stored text is still a stored text: it must be answered as it is and not lead to a
    // recognition.
    for (const Case c : {Case{"Mail ana@example.com today", 1}, Case{"", 0}}) {
        SCOPED_TRACE(c.stored);
        const std::int64_t id = add_item();
        set_stored_text(id, c.stored);
        // With the image gone, an attempt to read it would turn the answer into an error.
        fs::remove(item_file(id));
        auto text = history_text(state_, id, false);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(text->text, c.stored);
        EXPECT_TRUE(text->cached);
        EXPECT_TRUE(text->lines.empty());
        // A stored answer has no language, time or line boxes to give, so these come back empty or
        // zero.
        EXPECT_EQ(text->language, "");
        EXPECT_EQ(text->ms, 0.0f);
        // The actions are found in the stored text itself: one mail address gives one action, an
        // empty text none.
        ASSERT_EQ(text->actions.size(), c.actions);
        if (c.actions > 0) {
            EXPECT_EQ(text->actions[0].kind, "email");
            EXPECT_EQ(text->actions[0].value, "ana@example.com");
        }
    }
    EXPECT_EQ(recognitions(), 0u);
}

// Three calls on one row: the first recognises and stores, the second answers from the store, the
// forced third recognises again.
TEST_F(HistoryText, RecognisesWhenForcedOrWhenNothingIsStored) {
    const std::int64_t id = add_item();
    auto first = history_text(state_, id, false);
    ASSERT_TRUE(first) << first.error();
    EXPECT_FALSE(first->cached);
    EXPECT_EQ(first->text, "Hello world");
    EXPECT_EQ(first->language, "en-US");
    EXPECT_EQ(stored_text(id), "Hello world");

    auto stored = history_text(state_, id, false);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->cached);
    EXPECT_EQ(recognitions(), 1u);

    // The engine now gives another text, so a forced call that still answered from the store would
    // be noticed.
    fake_.script().lines = testing::lines_of({"Changed"});
    auto forced = history_text(state_, id, true);
    ASSERT_TRUE(forced) << forced.error();
    EXPECT_FALSE(forced->cached);
    EXPECT_EQ(forced->text, "Changed");
    EXPECT_EQ(stored_text(id), "Changed");
    EXPECT_EQ(recognitions(), 2u);
}

TEST_F(HistoryText, WithStoringOffRecognisesEachTimeAndKeepsWhatWasStored) {
    const std::int64_t fresh = add_item();
    const std::int64_t older = add_item();
    set_stored_text(older, "kept");
    set_store_text(false);
    // Nothing is stored after the first round, so the second has to recognise again.
    for (int round = 1; round <= 2; ++round) {
        auto text = history_text(state_, fresh, false);
        ASSERT_TRUE(text) << text.error();
        EXPECT_FALSE(text->cached);
    }
    EXPECT_EQ(recognitions(), 2u);
    EXPECT_EQ(stored_text(fresh), std::nullopt);
    // Forcing recognises the older row too, but with storing off the result must not replace what
    // was kept.
    auto forced = history_text(state_, older, true);
    ASSERT_TRUE(forced);
    EXPECT_EQ(stored_text(older), "kept");
}

TEST_F(HistoryText, FailuresAnswerTheirKeysAndChangeNothing) {
    const std::int64_t deleted_file = add_item();
    fs::remove(item_file(deleted_file));
    const std::int64_t damaged_file = add_item();
    std::ofstream(item_file(damaged_file), std::ios::binary | std::ios::trunc) << "no png";
    // This row keeps its good image, so its failure can come from the engine alone.
    const std::int64_t unreadable = add_item();
    // The engine is broken for all the cases. Those that answer another key must therefore have
    // stopped before reaching it.
    fake_.script().failure = "OCR: engine broke (0x80004005)";
    struct Case {
        const char* name;
        std::int64_t id;
        bool force;
        const char* error;
    };
    // For an unknown id the key depends on force: looking up the stored text gives error.history,
    // while a forced call gives error.unknown. Negative ids act like any unknown id.
    const Case cases[] = {
        {"no such row, stored text looked up", 999, false, "error.history"},
        {"no such row, forced", 999, true, "error.unknown"},
        {"a negative id", -1, false, "error.history"},
        {"a negative id, forced", -1, true, "error.unknown"},
        {"image file deleted", deleted_file, true, "error.history"},
        {"image file deleted, nothing stored", deleted_file, false, "error.history"},
        {"image file no PNG", damaged_file, true, "error.invalidImage"},
        {"recognition failed", unreadable, true, "ocr.failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = history_text(state_, c.id, c.force);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), c.error);
    }
    EXPECT_EQ(stored_text(unreadable), std::nullopt);
}

TEST_F(HistoryText, ALibraryThatCannotOpenIsAHistoryError) {
    state_.library_dir = root_ / "not-a-folder";
    std::ofstream(state_.library_dir) << "x";
    // Both ways need the library, so here force makes no difference to the key.
    for (bool force : {false, true}) {
        auto text = history_text(state_, 1, force);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), "error.history");
    }
}

// Runs both functions on the same row while text writes are refused. history_text passes the
// failure on; capture_text still answers, since the caller has the text even if the library does
// not.
TEST_F(HistoryText, AFailedStoreFailsHistoryTextButNotCaptureText) {
    const std::int64_t id = add_item();
    refuse_text_writes();
    auto text = history_text(state_, id, true);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "error.history");

    auto record = add_capture(id);
    auto capture = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(capture) << capture.error();
    EXPECT_EQ((*capture)->text, "Hello world");
    // Neither call got a text past the trigger.
    EXPECT_EQ(stored_text(id), std::nullopt);
}

TEST_F(HistoryText, ALongTextIsAnsweredWholeAndStoredCut) {
    // Two bytes a character, so that a cut by bytes would show.
    std::string long_text;
    // 150,000 characters of two bytes each make the 300,000 bytes expected in both answers.
    for (int i = 0; i < 150'000; ++i) long_text += "\xC3\xA9";
    fake_.script().lines = testing::lines_of({long_text});
    const std::int64_t row = add_item();
    auto record = add_capture(row);
    auto capture = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(capture) << capture.error();
    EXPECT_EQ((*capture)->text.size(), 300'000u);

    const std::int64_t item = add_item();
    auto forced = history_text(state_, item, true);
    ASSERT_TRUE(forced) << forced.error();
    EXPECT_EQ(forced->text.size(), 300'000u);

    // One row was filled by capture_text and one by history_text, and both must be cut alike.
    for (std::int64_t id : {row, item}) {
        // 200,000 bytes are 100,000 of these characters. A cut after 100,000 bytes would leave
        // just half of that.
        EXPECT_EQ(stored_text(id), long_text.substr(0, 200'000));
        auto stored = history_text(state_, id, false);
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_TRUE(stored->cached);
        // Reading from the store gives the cut text, so the whole one was available in the fresh
        // answer alone.
        EXPECT_EQ(stored->text, long_text.substr(0, 200'000));
    }
}

}  // namespace
}  // namespace mirvane_lib::ocr
