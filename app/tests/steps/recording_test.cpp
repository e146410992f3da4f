/*
 * Drives the recording session from start to stop and checks its state and the calls it makes to
 * the outside. Tests start a session through the fixture, feed it recorder events tagged with the
 * session's generation, and compare the journal, whose order matters. Taking the journal empties
 * it, so a check sees just what happened since the previous one. Label reading is a separate call
 * here: a click only files a request, and the label tests then run read_step_label themselves.
 */
#include "app/src/steps/recording.h"

#include <gtest/gtest.h>

#include "app/tests/steps/steps_fixture.h"
#include "mv-core/src/image/png/decode.h"

namespace mirvane_lib::steps {
namespace {

using testing::Fixture;
using Entries = std::vector<std::string>;

TEST(LocalTimestamps, PadsEveryField) {
    // The fields run from year to second and then a smaller unit that neither text shows. The date
    // text also drops the seconds; the time text keeps them.
    const auto [date, time] = local_timestamps({987, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(date, "0987-01-02 03:04");
    EXPECT_EQ(time, "03:04:05");
}

TEST(StepsStart, HidesTheWindowsNamesTheGuideAndAnnounces) {
    Fixture f;
    ASSERT_TRUE(start_recording(*f.context));
    // The windows go away before the pages hear of the new session. The title below comes from the
    // fixture's fixed clock, 2026-03-07 09:05:04.
    EXPECT_EQ(f.journal->take(), (Entries{"hide main", "close preview", "steps:changed"}));
    ASSERT_TRUE(f.state->steps);
    EXPECT_EQ(f.state->steps->title, "Steps 2026-03-07 09:05");
    EXPECT_EQ(f.state->steps->started, "2026-03-07 09:05");
    EXPECT_TRUE(is_recording(*f.state));

    // A second start while recording changes nothing.
    const std::uint64_t generation = f.state->steps->generation;
    // It still reports success, but returns before the windows are hidden or a new generation is
    // drawn.
    ASSERT_TRUE(start_recording(*f.context));
    EXPECT_TRUE(f.journal->take().empty());
    EXPECT_EQ(f.state->steps->generation, generation);
}

// The setting is trimmed, and one that is blank after trimming counts as unset: no hot key goes to
// the recorder and the bubble points to the tray. The bytes \xC2\xB7 are a middle dot in UTF-8.
TEST(StepsStart, BubbleFollowsTheHotKeySettingOnly) {
    const struct {
        std::optional<std::string> hotkey;
        std::string bubble;
        std::optional<std::string> option;
    } cases[] = {
        {"Alt+Shift+PrintScreen", "Recording steps \xC2\xB7 Alt+Shift+PrintScreen to stop",
         "Alt+Shift+PrintScreen"},
        {" Ctrl+F9\t", "Recording steps \xC2\xB7 Ctrl+F9 to stop", "Ctrl+F9"},
        {"   ", "Recording steps \xC2\xB7 stop from the tray", std::nullopt},
        {std::nullopt, "Recording steps \xC2\xB7 stop from the tray", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bubble);
        Fixture f;
        f.state->config.hotkeys.steps = c.hotkey;
        const RecorderOptions options = recorder_options(*f.state);
        EXPECT_EQ(options.bubble, c.bubble);
        EXPECT_EQ(options.hotkey, c.option);
        EXPECT_EQ(options.limit, 100u);
    }
}

TEST(StepsStart, FailureKeepsTheSessionAndBringsBackTheWindowItHid) {
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        Fixture f;
        const std::uint64_t old = f.start();
        ASSERT_TRUE(f.context->state.steps);
        // Without a recorder the session no longer counts as recording, so the next start really
        // tries. The dropped fake was still running and writes "recorder released", which the
        // following take discards.
        f.state->steps->recorder.reset();  // the old recording has ended
        f.journal->take();
        // The first start has already hidden the window, so the visibility is set again for this
        // case.
        f.main_visible = visible;
        f.start_error = "step recorder already running";
        auto started = start_recording(*f.context);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), "step recorder already running");
        // The old session may be replaced only after the recorder has started; otherwise a failed
        // start would lose the steps already recorded.
        EXPECT_EQ(f.state->steps->generation, old);
        EXPECT_EQ(f.main_visible, visible);
        // Hiding is asked for in both cases, but it reports whether the window was visible, and
        // only then is the window shown again. A window the user had closed stays closed.
        const Entries expected = visible ? Entries{"hide main", "close preview", "show main"}
                                         : Entries{"hide main", "close preview"};
        EXPECT_EQ(f.journal->take(), expected);
    }
}

// Generations and step uids come from one rising sequence: first generation, its two uids, second
// generation. A late request holding an old uid therefore cannot match a step of a newer session.
TEST(StepsSequence, UidsKeepCountingAcrossSessions) {
    Fixture f;
    const std::uint64_t first = f.start();
    f.add_step(first, Fixture::plain(40, 30), Fixture::left_click(), mv_core::Point{1, 1});
    f.add_step(first, Fixture::plain(40, 30), Fixture::key("Ctrl+C"), std::nullopt);
    const std::uint64_t first_uid = f.state->steps->steps[0].uid;
    const std::uint64_t second_uid = f.state->steps->steps[1].uid;
    EXPECT_GT(first_uid, first);
    EXPECT_GT(second_uid, first_uid);
    stop_recording(*f.context);
    const std::uint64_t second = f.start();
    EXPECT_GT(second, second_uid);
    EXPECT_TRUE(f.state->steps->steps.empty());
}

TEST(StepsEvents, LargeScreenshotIsStoredAt2560WithItsClickScaled) {
    Fixture f;
    const std::uint64_t generation = f.start();
    // The longer side is cut from 3840 to 2560, a factor of 2/3. The height goes from 2160 to 1440
    // and the click from (3000, 1500) to (2000, 1000), so the marker still lands on the same spot.
    on_recorder_event(*f.context, generation,
                      Fixture::step_event(Fixture::plain(3840, 2160), Fixture::left_click(),
                                          mv_core::Point{3000, 1500}));
    EXPECT_EQ(f.journal->take(), Entries{"steps:changed"});
    ASSERT_EQ(f.state->steps->steps.size(), 1u);
    const StepRecord& step = f.state->steps->steps[0];
    EXPECT_EQ(step.width, 2560u);
    EXPECT_EQ(step.height, 1440u);
    EXPECT_EQ(step.point, (mv_core::Point{2000, 1000}));
    // Decoding the stored bytes proves that the picture itself was scaled and not just the
    // recorded width and height.
    auto stored = mv_core::image::png::decode_png(step.png, 1u << 28);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->width(), 2560u);
    EXPECT_EQ(stored->height(), 1440u);
    // No label has been read yet, so the text falls back to the window title.
    EXPECT_EQ(step.text, "Click in Untitled - Notepad");
    EXPECT_EQ(step.time, "09:05:04");
    EXPECT_FALSE(step.edited);
    // The click files one request, carrying the generation and uid that read_step_label needs to
    // find the step later.
    EXPECT_EQ(f.journal->label_requests,
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{generation, step.uid}}));
}

TEST(StepsEvents, KeysAndWindowsAskForNoLabelAndTitlesFollowThePrivacySetting) {
    Fixture f;
    // With titles off, the step's title is stored empty and the text uses the program name without
    // its extension: "notepad.exe" gives "Switch to notepad".
    f.state->config.privacy.store_window_titles = false;
    const std::uint64_t generation = f.start();
    f.add_step(generation, Fixture::plain(64, 48), Fixture::key("Ctrl+C"), std::nullopt);
    f.add_step(generation, Fixture::plain(64, 48), StepAction{StepAction::Window{}}, std::nullopt);
    ASSERT_EQ(f.state->steps->steps.size(), 2u);
    EXPECT_EQ(f.state->steps->steps[0].text, "Press Ctrl+C");
    EXPECT_EQ(f.state->steps->steps[1].text, "Switch to notepad");
    EXPECT_EQ(f.state->steps->steps[1].title, "");
    EXPECT_EQ(f.state->steps->steps[1].app, "notepad.exe");
    // add_step empties the journal's entries but not its label requests, so an empty list here
    // covers both steps.
    EXPECT_TRUE(f.journal->label_requests.empty());
}

TEST(StepsEvents, EventsOfAnEarlierSessionNeverReachALaterOne) {
    Fixture f;
    const std::uint64_t old = f.start();
    f.add_step(old, Fixture::plain(20, 20), Fixture::left_click(), mv_core::Point{5, 5});
    stop_recording(*f.context);
    f.start();
    // The click of the first session left a request behind; it must go so that the last check sees
    // only the late event.
    f.journal->label_requests.clear();
    on_recorder_event(
        *f.context, old,
        Fixture::step_event(Fixture::plain(20, 20), Fixture::left_click(), mv_core::Point{5, 5}));
    EXPECT_TRUE(f.journal->take().empty());
    EXPECT_TRUE(f.state->steps->steps.empty());
    EXPECT_TRUE(f.journal->label_requests.empty());
}

TEST(StepsEvents, DoubleClickMarksOnlyAClickInRange) {
    Fixture f;
    const std::uint64_t generation = f.start();
    f.add_step(generation, Fixture::plain(20, 20), Fixture::left_click(), mv_core::Point{5, 5});
    f.add_step(generation, Fixture::plain(20, 20), Fixture::key("Enter"), std::nullopt);
    f.state->steps->steps[0].label = "OK";

    // Index 1 is a key press and 7 is past the two steps. Both leave the steps alone, yet the
    // change event is still sent.
    for (const std::uint32_t index : {1u, 7u}) {
        on_recorder_event(*f.context, generation, RecorderEvent{RecorderEvent::DoubleClick{index}});
        EXPECT_EQ(f.journal->take(), Entries{"steps:changed"});
    }
    EXPECT_EQ(f.state->steps->steps[1].text, "Press Enter");

    on_recorder_event(*f.context, generation, RecorderEvent{RecorderEvent::DoubleClick{0}});
    EXPECT_EQ(f.journal->take(), Entries{"steps:changed"});
    const StepRecord& click = f.state->steps->steps[0];
    EXPECT_TRUE(std::get<StepAction::Click>(click.action.value).double_click);
    // The text is built again from the label already read, so the change to a double click does
    // not lose 'OK'.
    EXPECT_EQ(click.text, "Double-click 'OK'");
}

TEST(StepsEvents, StoppedEndsTheRecordingKeepsTheStepsAndShowsTheStepsView) {
    for (const bool limit : {true, false}) {
        SCOPED_TRACE(limit);
        Fixture f;
        const std::uint64_t generation = f.start();
        f.add_step(generation, Fixture::plain(20, 20), Fixture::key("F5"), std::nullopt);
        on_recorder_event(*f.context, generation, RecorderEvent{RecorderEvent::Stopped{limit}});
        // The recorder ended by itself, so it is dropped without a stop call and the fake logs
        // "released". That comes before the pages are told, so they already find the recording
        // over.
        EXPECT_EQ(
            f.journal->take(),
            (Entries{"recorder released", "steps:changed",
                     std::string("steps:stopped ") + (limit ? "true" : "false"), "show steps"}));
        EXPECT_FALSE(is_recording(*f.state));
        EXPECT_EQ(f.state->steps->steps.size(), 1u);
    }
}

TEST(StepsStop, TakesTheRecorderOutAndStopsIt) {
    Fixture f;
    stop_recording(*f.context);  // nothing to stop
    f.start();
    stop_recording(*f.context);
    // One entry: the fake stays silent when destroyed after a stop, and a stop sends no event of
    // its own.
    EXPECT_EQ(f.journal->take(), Entries{"recorder stopped"});
    EXPECT_FALSE(is_recording(*f.state));
    ASSERT_TRUE(f.state->steps);
    toggle_recording(*f.context);  // not recording: starts anew
    EXPECT_TRUE(is_recording(*f.state));
}

// Recognition that finds one word, "Save", at a fixed place of the crop.
mv_core::Result<std::vector<mv_ocr::engine::OcrLine>, std::string> one_word(float x, float y) {
    mv_ocr::engine::OcrLine line;
    line.text = "Save";
    line.words.push_back({"Save", x - 10, y - 8, 40, 16});
    return std::vector<mv_ocr::engine::OcrLine>{line};
}

TEST(StepsLabel, ReadsTheCropAroundTheClickAndNamesTheStep) {
    Fixture f;
    mv_core::Rect seen;
    f.recognize = [&seen](const mv_core::image::Image& crop) {
        seen = {0, 0, std::int32_t(crop.width()), std::int32_t(crop.height())};
        return one_word(100, 90);
    };
    const std::uint64_t generation = f.start();
    f.add_step(generation, Fixture::plain(1280, 720), Fixture::left_click(),
               mv_core::Point{100, 300});
    const std::uint64_t uid = f.state->steps->steps[0].uid;
    // The crop reaches 320 pixels to either side of the click and 90 above and below. Here the
    // left side is cut at 100, giving 100 + 320 = 420 by 180, and the click sits at (100, 90) in
    // the crop.
    read_step_label(*f.context, generation, uid);
    // 100 px from the left edge: the crop starts at 0 and is 420 wide.
    EXPECT_EQ(seen.w, 420);
    EXPECT_EQ(seen.h, 180);
    EXPECT_EQ(f.journal->take(), Entries{"steps:changed"});
    EXPECT_EQ(f.state->steps->steps[0].label, "Save");
    EXPECT_EQ(f.state->steps->steps[0].text, "Click 'Save'");
}

TEST(StepsLabel, KeepsEditedTextsAndDropsWhatCannotBeRead) {
    Fixture f;
    // The click at (640, 360) is far from the edges, so it falls in the middle of the crop, at
    // (320, 90).
    f.recognize = [](const mv_core::image::Image&) { return one_word(320, 90); };
    const std::uint64_t generation = f.start();
    f.add_step(generation, Fixture::plain(1280, 720), Fixture::left_click(),
               mv_core::Point{640, 360});
    StepRecord& step = f.state->steps->steps[0];
    step.text = "";
    // The edited flag protects the text even when the user emptied it; the label is stored all the
    // same.
    step.edited = true;
    read_step_label(*f.context, generation, step.uid);
    EXPECT_EQ(step.label, "Save");
    EXPECT_EQ(step.text, "");

    // A failed recognition and a step that has gone: no label, no event
    // for the first, an event for the second.
    f.journal->take();
    f.recognize = [](const mv_core::image::Image&) -> RecognizedLines {
        return std::string("no language");
    };
    step.label.reset();
    read_step_label(*f.context, generation, step.uid);
    EXPECT_FALSE(step.label);
    EXPECT_TRUE(f.journal->take().empty());

    f.recognize = [](const mv_core::image::Image&) { return one_word(320, 90); };
    // Copied now because clearing the list below destroys the record that step refers to.
    const std::uint64_t uid = step.uid;
    std::function<RecognizedLines(const mv_core::image::Image&)> deleting =
        [&f](const mv_core::image::Image&) {
            // The step vanishes between the start of recognition and its result, so the reader has
            // to look the uid up again afterwards and cope with finding nothing.
            f.state->steps->steps.clear();  // deleted while being read
            return one_word(320, 90);
        };
    f.recognize = deleting;
    read_step_label(*f.context, generation, uid);
    EXPECT_EQ(f.journal->take(), Entries{"steps:changed"});
}

}  // namespace
}  // namespace mirvane_lib::steps
