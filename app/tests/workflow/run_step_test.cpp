/*
 * Checks run_step one step at a time against a WorkflowContext, with the fixture's recorders in
 * place of the clipboard, encoder, recogniser and pins. The context carries state from step to
 * step: a working image once the pixels change, the file the rule saved, and the recognised text.
 * Tests call several steps on one context to see what is reused, and start_rule() to see what is
 * dropped. A step that fails returns an error key, which the tests compare as text.
 */
#include "app/src/workflow/run_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "app/src/workflow/redact_area.h"
#include "app/tests/workflow/workflow_fixture.h"
#include "mv-core/src/config/settings_file.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/resize.h"

namespace mirvane_lib::workflow {
namespace {

using mv_core::config::Step;
using mv_core::image::Image;
using testing::pattern_image;
using testing::WorkflowFixture;
namespace fs = std::filesystem;

// Builds contexts over the fixture's state, record, image and effects.
class RunStep : public WorkflowFixture {
protected:
    // A new context starts with no working image, saved file or text. The record behind it is the
    // fixture's, so what a step leaves there is still present for the next context.
    WorkflowContext context() { return WorkflowContext(state_, record_, *image_, effects_); }
    // Reduces a result to one string, "ok" or the error key, so that tables can list successes and
    // failures in the same column.
    static std::string failure(const StepResult& result) {
        return result ? std::string("ok") : result.error();
    }
};

// Boxes from text recognition are in floating point and in the captured image's scale, while
// pixelating needs whole pixels of the working image.
TEST(PixelateArea, ScalesTheBoxAndSizesBlocksByItsHeight) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kHuge = 1e20f;
    // Positions round down and sizes round up, so -7.5 becomes -8 and a width of 50.2 becomes 51.
    // The blocks fit two fifths of the scaled height, kept between 6 and 24: height 20 gives 8,
    // height 10 gives 6 instead of 4, height 100 gives 24 instead of 40. NaN becomes 0, and values
    // too large for an int stop at its limits.
    const struct {
        SensitiveBox box;
        float scale;
        mv_core::Rect rect;
        std::uint32_t block;
    } cases[] = {
        {{10, 20, 50, 20}, 1.0f, {10, 20, 50, 20}, 8},
        {{10, 20, 50, 10}, 1.0f, {10, 20, 50, 10}, 6},
        {{10, 20, 50, 100}, 1.0f, {10, 20, 50, 100}, 24},
        {{10.5f, 20.5f, 50.2f, 14.1f}, 1.0f, {10, 20, 51, 15}, 6},
        // A working image half as wide halves the boxes.
        {{101, 41, 60, 40}, 0.5f, {50, 20, 30, 20}, 8},
        {{-7.5f, -2.5f, 4, 30}, 1.0f, {-8, -3, 4, 30}, 12},
        {{kNan, kHuge, -kHuge, kNan}, 1.0f, {0, 2147483647, -2147483647 - 1, 0}, 6},
        {{0, 0, 10, kHuge}, 1.0f, {0, 0, 10, 2147483647}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.box.x << "," << c.box.y << " " << c.box.w << "x"
                                          << c.box.h << " scale " << c.scale);
        const PixelateArea area = pixelate_area(c.box, c.scale);
        EXPECT_EQ(area.rect, c.rect);
        EXPECT_EQ(area.block, c.block);
    }
}

// The limit applies to the longer side whatever the orientation: 1080x1920 with 960 becomes
// 540x960. An image exactly at the limit stays as it is.
TEST_F(RunStep, ResizeShrinksOnlyWhatIsLargerThanItsLimit) {
    const struct {
        std::uint32_t width, height, max;
        std::uint32_t out_width, out_height;
        bool changed;
    } cases[] = {
        {1920, 1080, 1920, 1920, 1080, false}, {1920, 1080, 4000, 1920, 1080, false},
        {1920, 1080, 800, 800, 450, true},     {1080, 1920, 960, 540, 960, true},
        {300, 300, 299, 299, 299, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " max " << c.max);
        use_image(pattern_image(c.width, c.height));
        WorkflowContext run = context();
        ASSERT_TRUE(run_step(run, {Step::Resize{c.max}}));
        // A resize that changes nothing must not create a working image, since later steps take
        // that as a sign that the pixels differ from the stored PNG.
        EXPECT_EQ(run.working_image.has_value(), c.changed);
        EXPECT_EQ(run.current_image().width(), c.out_width);
        EXPECT_EQ(run.current_image().height(), c.out_height);
    }
}

// The save uses the working image's size for the name and the pixels, and keeps the new path in
// the context. The record's PNG and its own saved path have to stay untouched.
TEST_F(RunStep, ResizedImageIsSavedUnderItsOwnSizeWhileTheCaptureKeepsItsOwn) {
    use_image(pattern_image(1920, 1080));
    record_->set_saved_path(root_ / "own.png");
    // A copy taken before the steps, to compare the record's bytes with afterwards.
    const auto stored_png = record_->png;
    const fs::path folder = root_ / "out";
    WorkflowContext run = context();
    ASSERT_TRUE(run_step(run, {Step::Resize{800}}));
    ASSERT_TRUE(run_step(run, {Step::Save{capture::path_display_text(folder)}}));

    EXPECT_EQ(names(folder), std::set<std::string>{"Shot_region_800x450.png"});
    ASSERT_TRUE(run.saved_path);
    EXPECT_EQ(*run.saved_path, folder / "Shot_region_800x450.png");
    const Image written = decoded(*run.saved_path);
    EXPECT_EQ(written.width(), 800u);
    EXPECT_EQ(written.height(), 450u);
    EXPECT_EQ(record_->png, stored_png);
    EXPECT_EQ(record_->saved_path_copy(), root_ / "own.png");
    // The expected line is put together with the platform's separator, so the test holds on
    // Windows and elsewhere.
    EXPECT_EQ(recorded_.log.back(),
              "INFO mirvane_lib::workflow workflow saved " + capture::path_display_text(folder) +
                  (folder.preferred_separator == '\\' ? "\\" : "/") + "Shot_region_800x450.png");
}

// An empty or blank folder means the output folder, and outer blanks are trimmed from a given one.
// Missing parent folders are created, as for a/b. A relative folder is refused.
TEST_F(RunStep, SaveTakesItsFolderOrTheOutputFolder) {
    const fs::path blocked = root_ / "blocked";
    // The temporary stream closes at the end of this statement, so an ordinary file is in place
    // before the cases run, and creating a folder below it fails.
    std::ofstream(blocked) << "a file where the folder would go";
    const struct {
        std::string folder;
        std::string result;
        fs::path written_to;
    } cases[] = {
        {"", "ok", root_ / "Screenshots"},
        {"  \t", "ok", root_ / "Screenshots"},
        {"  " + capture::path_display_text(root_ / "a" / "b") + " ", "ok", root_ / "a" / "b"},
        {"shots", "error.save", {}},
        {capture::path_display_text(blocked / "inside"), "error.save", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        WorkflowContext run = context();
        EXPECT_EQ(failure(run_step(run, {Step::Save{c.folder}})), c.result);
        if (c.written_to.empty()) {
            // A failed save leaves the context without a path, so a later path step cannot copy
            // the name of a file that was never finished.
            EXPECT_FALSE(run.saved_path);
            continue;
        }
        ASSERT_TRUE(run.saved_path);
        EXPECT_EQ(run.saved_path->parent_path(), c.written_to);
        // Unchanged pixels are the stored PNG, not encoded again.
        std::ifstream in(*run.saved_path, std::ios::binary);
        EXPECT_EQ(testing::Bytes(std::istreambuf_iterator<char>(in), {}), record_->png);
    }
    // The refused relative folder was not created below the test's root either.
    EXPECT_FALSE(fs::exists(root_ / "shots"));
    EXPECT_EQ(recorded_.encodes, 0);
}

// Fails the save at two points, during the write and after it when flushing. In both cases the
// started file must be gone and the context must keep the path it had.
TEST_F(RunStep, FailedWriteOrFlushLeavesNoPartialFile) {
    const fs::path folder = root_ / "out";
    for (const bool flush_fails : {false, true}) {
        SCOPED_TRACE(flush_fails ? "flush fails" : "write fails half-way");
        // Starts each round from the real file steps, so that the step replaced in the round
        // before does not fail as well.
        effects_.file_steps = capture::system_file_steps();
        if (flush_fails) {
            effects_.file_steps.flush = [](const fs::path&) -> mv_core::Status<mv_core::IoError> {
                return mv_core::IoError::last_os_error();
            };
        } else {
            // Really writes the first half before reporting failure, so there is a partial file
            // for the save to remove.
            effects_.file_steps.write = [](mv_core::files::OutputFile& file,
                                           std::span<const std::uint8_t> bytes) {
                auto half = file.write(bytes.first(bytes.size() / 2));
                EXPECT_TRUE(half);
                return mv_core::Status<mv_core::IoError>(mv_core::IoError::last_os_error());
            };
        }
        WorkflowContext run = context();
        // Stands for an earlier save in the same rule. Only a save that succeeds may replace it.
        run.saved_path = root_ / "earlier.png";
        EXPECT_EQ(failure(run_step(run, {Step::Save{capture::path_display_text(folder)}})),
                  "error.save");
        EXPECT_TRUE(names(folder).empty());
        EXPECT_EQ(run.saved_path, root_ / "earlier.png");
    }
}

// The encoded PNG is kept with the working image until the pixels change again. The encode counter
// shows when it is reused and when it is made anew.
TEST_F(RunStep, WorkingImageIsEncodedOncePerChange) {
    const std::string folder = capture::path_display_text(root_ / "out");
    WorkflowContext run = context();
    // Unchanged pixels: the stored bytes, never encoded.
    ASSERT_TRUE(run_step(run, {Step::CopyImage{}}));
    ASSERT_TRUE(run_step(run, {Step::Save{folder}}));
    EXPECT_EQ(recorded_.encodes, 0);
    EXPECT_EQ(recorded_.images.back().second, record_->png);

    ASSERT_TRUE(run_step(run, {Step::Resize{100}}));
    ASSERT_TRUE(run_step(run, {Step::Save{folder}}));
    ASSERT_TRUE(run_step(run, {Step::CopyImage{}}));
    ASSERT_TRUE(run_step(run, {Step::Save{folder}}));
    // Two saves and one copy after the resize share a single encoding.
    EXPECT_EQ(recorded_.encodes, 1);

    // A second resize makes the kept PNG outdated, so the next step that needs one encodes again.
    ASSERT_TRUE(run_step(run, {Step::Resize{64}}));
    ASSERT_TRUE(run_step(run, {Step::CopyImage{}}));
    EXPECT_EQ(recorded_.encodes, 2);
    // Decoding what reached the clipboard proves that it is the 64 pixel image and not the older
    // PNG of 100 pixels.
    const Image shown =
        std::move(mv_core::image::png::decode_png(recorded_.images.back().second, 1u << 28))
            .value();
    EXPECT_EQ(shown.width(), 64u);
    // An image goes to the clipboard in two forms, a DIB first and a PNG second, and both have to
    // show the current pixels.
    EXPECT_EQ(recorded_.images.back().first, mv_core::image::to_dib(run.current_image().view()));

    // The next rule starts from the captured image again.
    run.start_rule();
    ASSERT_TRUE(run_step(run, {Step::CopyImage{}}));
    EXPECT_EQ(recorded_.images.back().second, record_->png);
    EXPECT_EQ(recorded_.encodes, 2);
}

TEST_F(RunStep, EncodingFailureFailsTheStepsThatNeedThePng) {
    // Replaces the encoder with one that fails every time.
    effects_.encode_png =
        [](const mv_core::image::ImageView&) -> mv_core::Result<std::vector<std::uint8_t>> {
        return mv_core::Error::encode("zlib");
    };
    WorkflowContext run = context();
    // The resize is needed for the failure: unchanged pixels use the stored PNG and would not
    // reach the encoder.
    ASSERT_TRUE(run_step(run, {Step::Resize{100}}));
    EXPECT_EQ(failure(run_step(run, {Step::CopyImage{}})), "error.encode");
    EXPECT_EQ(failure(run_step(run, {Step::Save{capture::path_display_text(root_)}})),
              "error.encode");
    // Encoding comes before the clipboard, so a failure leaves the clipboard untouched instead of
    // giving it only the DIB.
    EXPECT_TRUE(recorded_.images.empty());
    EXPECT_FALSE(run.saved_path);
}

TEST_F(RunStep, ClipboardStepsAnswerTheClipboardKeyWhenItIsBusy) {
    // A saved file and recognised text are provided so that the path and text steps get as far as
    // the clipboard. Without them they would fail or stop earlier for another reason.
    record_->set_saved_path(root_ / "own.png");
    ocr_text("hello");
    clipboard_busy_ = true;
    WorkflowContext run = context();
    for (const Step& step :
         {Step{Step::CopyImage{}}, Step{Step::CopyPath{}}, Step{Step::CopyText{}}}) {
        SCOPED_TRACE(step.debug_text());
        EXPECT_EQ(failure(run_step(run, step)), "error.clipboard");
    }
    // A copy that failed must not mark the capture as copied.
    EXPECT_FALSE(record_->copied.load());
}

// Follows the step through its three cases in one context: no file at all, which fails with the
// save key, then the capture's own file, then the file this rule saved, which takes precedence.
TEST_F(RunStep, CopyPathCopiesTheRulesFileElseTheCapturesFile) {
    const std::string folder = capture::path_display_text(root_ / "out");
    WorkflowContext run = context();
    EXPECT_EQ(failure(run_step(run, {Step::CopyPath{}})), "error.save");

    record_->set_saved_path(root_ / "own.png");
    ASSERT_TRUE(run_step(run, {Step::CopyPath{}}));
    ASSERT_TRUE(run_step(run, {Step::Save{folder}}));
    ASSERT_TRUE(run_step(run, {Step::CopyPath{}}));
    ASSERT_EQ(recorded_.texts.size(), 2u);
    EXPECT_EQ(recorded_.texts[0], capture::path_display_text(root_ / "own.png"));
    EXPECT_EQ(recorded_.texts[1], capture::path_display_text(*run.saved_path));
    EXPECT_NE(recorded_.texts[0], recorded_.texts[1]);
    // Copying a path does not count as copying the capture.
    EXPECT_FALSE(record_->copied.load());
}

// Recognition, copying and redacting draw on one result. Redacting in between changes the pixels,
// yet the second copy still uses the text already found.
TEST_F(RunStep, TextIsRecognisedOnceForAllStepsThatNeedIt) {
    ocr_text("Invoice 4711");
    boxes_ = {{10, 10, 40, 20}};
    WorkflowContext run = context();
    for (const Step& step : {Step{Step::Ocr{}}, Step{Step::CopyText{}}, Step{Step::Redact{}},
                             Step{Step::CopyText{}}}) {
        EXPECT_TRUE(run_step(run, step)) << step.debug_text();
    }
    EXPECT_EQ(recorded_.recognitions, 1);
    EXPECT_EQ(recorded_.texts, (std::vector<std::string>{"Invoice 4711", "Invoice 4711"}));
    // The result stays with the context for later rules, and in the record.
    run.start_rule();
    ASSERT_TRUE(run_step(run, {Step::Ocr{}}));
    EXPECT_EQ(recorded_.recognitions, 1);
    EXPECT_EQ(record_->ocr_cache_copy(), run.ocr);
}

// Only a success is kept. Each of the three steps tries again after the failure before it, which
// gives three attempts, and redacting without a result must not produce a working image.
TEST_F(RunStep, FailedRecognitionFailsItsStepsAndIsTriedAgain) {
    ocr_fails("ocr.noLanguage");
    WorkflowContext run = context();
    for (const Step& step : {Step{Step::Ocr{}}, Step{Step::CopyText{}}, Step{Step::Redact{}}}) {
        EXPECT_EQ(failure(run_step(run, step)), "ocr.noLanguage") << step.debug_text();
    }
    EXPECT_EQ(recorded_.recognitions, 3);
    EXPECT_FALSE(run.ocr);
    EXPECT_FALSE(run.working_image);
    EXPECT_TRUE(recorded_.texts.empty());

    // An empty text is a success: the copy step makes the fourth attempt and answers ok, but
    // writes nothing.
    ocr_text("");
    ASSERT_TRUE(run_step(run, {Step::CopyText{}}));
    EXPECT_EQ(recorded_.recognitions, 4);
    EXPECT_TRUE(recorded_.texts.empty()) << "no text leaves the clipboard as it is";
}

// Compares the result with the same pixelation done by hand, first on the captured image and then
// on a resized one. The boxes always refer to the captured image, so the step has to scale them.
TEST_F(RunStep, RedactPixelatesTheBoxesOfTheCurrentImage) {
    use_image(pattern_image(400, 200));
    const Image captured = *image_;
    // The second box reaches from 150 to 250 in an image 200 high, so the step also has to cope
    // with a box that runs past the edge.
    boxes_ = {{100, 40, 80, 20}, {10, 150, 30, 100}};

    {
        SCOPED_TRACE("no sensitive text");
        const auto found = boxes_;
        boxes_.clear();
        WorkflowContext run = context();
        // With nothing to hide the step succeeds and leaves the pixels unchanged, so no working
        // image appears and the stored PNG remains usable.
        ASSERT_TRUE(run_step(run, {Step::Redact{}}));
        EXPECT_FALSE(run.working_image);
        boxes_ = found;
    }
    {
        SCOPED_TRACE("the captured image");
        WorkflowContext run = context();
        ASSERT_TRUE(run_step(run, {Step::Redact{}}));
        Image expected = captured;
        // The block sizes follow from the box heights: 20 gives 8, and 100 reaches the upper limit
        // of 24.
        expected.pixelate({100, 40, 80, 20}, 8);
        expected.pixelate({10, 150, 30, 100}, 24);
        ASSERT_TRUE(run.working_image);
        EXPECT_TRUE(*run.working_image == expected);
        EXPECT_TRUE(*image_ == captured) << "the captured pixels stay";
    }
    {
        SCOPED_TRACE("after a resize to half the width");
        WorkflowContext run = context();
        ASSERT_TRUE(run_step(run, {Step::Resize{200}}));
        // Copied after the resize and before the redaction, so the comparison covers only the
        // pixelated areas.
        Image expected = *run.working_image;
        ASSERT_TRUE(run_step(run, {Step::Redact{}}));
        // Going from 400 to 200 wide halves each box: {100, 40, 80, 20} becomes {50, 20, 40, 10}.
        // A height of 10 gives the smallest block, 6, and the second box, now 50 high, gives 20.
        expected.pixelate({50, 20, 40, 10}, 6);
        expected.pixelate({5, 75, 15, 50}, 20);
        EXPECT_TRUE(*run.working_image == expected);
    }
}

// A tag the row already has in another ASCII case is not added, and the existing spelling stays.
// Writing back trims the tags, drops empty ones and joins the rest with a comma and a space, so "
// a , ,b" plus "urgent" becomes "a, b, urgent".
TEST_F(RunStep, TagMergesIntoTheRowsTagsAndWritesThemBackClean) {
    const struct {
        std::string tags, tag, written;
    } cases[] = {
        {"", "draft", "draft"},
        {"Review, work", "review", "Review, work"},
        {" a , ,b", "urgent", "a, b, urgent"},
        {"a,b", "b", "a, b"},
        {"\xc3\x84rger", "\xc3\xa4rger", "\xc3\x84rger, \xc3\xa4rger"},  // ASCII case only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags + " + " + c.tag);
        // Each case gets a new row and links the record to it, so tags from one case do not reach
        // the next.
        const std::int64_t row = add_history_row(c.tags);
        record_->set_history_id(row);
        WorkflowContext run = context();
        ASSERT_TRUE(run_step(run, {Step::Tag{c.tag}}));
        EXPECT_EQ(history_row(row).tags, c.written);
    }
}

// A capture that repeats an earlier one has no row of its own, so the steps change the row of the
// earlier capture.
TEST_F(RunStep, HistoryStepsUseTheRowTheCaptureDuplicates) {
    const std::int64_t row = add_history_row();
    record_->set_duplicate_of(row);
    EXPECT_EQ(capture_links(*record_), row);
    WorkflowContext run = context();
    ASSERT_TRUE(run_step(run, {Step::Tag{"dup"}}));
    ASSERT_TRUE(run_step(run, {Step::Favorite{}}));
    // The second call shows that the step sets the mark and does not toggle it.
    ASSERT_TRUE(run_step(run, {Step::Favorite{}}));
    const auto item = history_row(row);
    EXPECT_EQ(item.tags, "dup");
    EXPECT_TRUE(item.favorite);

    // Its own row wins over the one it duplicates.
    const std::int64_t own = add_history_row();
    record_->set_history_id(own);
    EXPECT_EQ(capture_links(*record_), own);
}

// Two different failures: a capture without a linked row answers the paused key, while a link to a
// row that is not in the library makes tagging answer the unknown error.
TEST_F(RunStep, HistoryStepsFailWithoutARowAndTagFailsForAGoneRow) {
    WorkflowContext run = context();
    for (const Step& step :
         {Step{Step::Tag{"x"}}, Step{Step::Favorite{}}, Step{Step::Collection{"Work"}}}) {
        EXPECT_EQ(failure(run_step(run, step)), "history.paused") << step.debug_text();
    }
    EXPECT_FALSE(state_.history) << "no row: the library is not even opened";

    // No row with this id was added, so the link leads nowhere.
    record_->set_history_id(999);
    EXPECT_EQ(failure(run_step(run, {Step::Tag{"x"}})), "error.unknown");
}

// "work" has to join the existing "Work", and "Archive" has to be created, which leaves two
// collections. A comparison with exact case would leave three.
TEST_F(RunStep, CollectionJoinsOneOfTheSameNameInAnyAsciiCase) {
    const std::int64_t row = add_history_row();
    record_->set_history_id(row);
    auto created = state::with_history(state_, [](mv_history::store::HistoryStore& store) {
        return store.create_collection("Work", 5);
    });
    ASSERT_TRUE(created);
    WorkflowContext run = context();
    ASSERT_TRUE(run_step(run, {Step::Collection{"work"}}));
    ASSERT_TRUE(run_step(run, {Step::Collection{"Archive"}}));
    auto collections = state::with_history(
        state_, [](mv_history::store::HistoryStore& store) { return store.list_collections(); });
    ASSERT_TRUE(collections);
    ASSERT_EQ(collections->size(), 2u);
    for (const auto& collection : *collections) {
        SCOPED_TRACE(collection.name);
        // Both hold the one capture, so the joined and the new collection were filled alike.
        EXPECT_EQ(collection.count, 1);
        EXPECT_EQ(collection.used_ms, 1741338301045);
        // Checks both directions at once: "Work" still has the id it was created with, and
        // "Archive" has a different one.
        EXPECT_EQ(collection.name == "Work", collection.id == *created);
    }
}

// The pin takes its pixels and size from the working image but its position from the capture, so a
// resize does not move it. The first pin also sets an onboarding flag and saves the config.
TEST_F(RunStep, PinShowsTheCurrentImageWhereTheCaptureWasAndMarksTheFirstPin) {
    WorkflowContext run = context();
    ASSERT_TRUE(run_step(run, {Step::Resize{96}}));
    ASSERT_TRUE(run_step(run, {Step::Pin{}}));
    ASSERT_EQ(recorded_.pins.size(), 1u);
    const PinRequest& pin = recorded_.pins[0];
    // The limit of 96 halves the 192x108 capture to 96x54.
    EXPECT_EQ(pin.width, 96u);
    EXPECT_EQ(pin.height, 54u);
    // A negative x is an ordinary position on a monitor to the left of the primary one.
    EXPECT_EQ(pin.x, -300);
    EXPECT_EQ(pin.y, 40);
    EXPECT_TRUE(std::equal(pin.pixels.begin(), pin.pixels.end(),
                           run.current_image().pixels().begin(),
                           run.current_image().pixels().end()));

    EXPECT_TRUE(state_.config.state.onboarding.pinned);
    ASSERT_TRUE(fs::exists(state_.config_path));
    EXPECT_TRUE(mv_core::config::Config::load(state_.config_path).state.onboarding.pinned);
    // Only the first pin writes the file.
    fs::remove(state_.config_path);
    ASSERT_TRUE(run_step(run, {Step::Pin{}}));
    EXPECT_EQ(recorded_.pins.size(), 2u);
    EXPECT_FALSE(fs::exists(state_.config_path));
}

// The flag may be set and saved only once the pin has been handed over, so a service that does not
// start leaves neither the flag nor a config file behind.
TEST_F(RunStep, PinFailsWhenThePinServiceCannotStart) {
    pins_fail_ = true;
    WorkflowContext run = context();
    EXPECT_EQ(failure(run_step(run, {Step::Pin{}})), "error.unknown");
    EXPECT_FALSE(state_.config.state.onboarding.pinned) << "nothing was pinned";
    EXPECT_FALSE(fs::exists(state_.config_path));
}

}  // namespace
}  // namespace mirvane_lib::workflow
