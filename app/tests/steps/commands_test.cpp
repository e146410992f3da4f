/*
 * Runs the steps commands by name and checks up to three things: the answer, the session kept in
 * the state, and the journal of side effects. Commands registers them on the fixture's context,
 * call sends one through, and recorded prepares a stopped session to edit. journal->take returns
 * the entries since the last take and clears them. A test therefore has to take after each
 * command, or the next comparison sees the earlier entries as well.
 */
#include "app/src/steps/commands.h"

#include <gtest/gtest.h>

#include "app/tests/commands/run_command.h"
#include "app/tests/steps/steps_fixture.h"

namespace mirvane_lib::steps {
namespace {

using mv_core::json::OrderedTree;
using mv_core::json::Tree;
using testing::Fixture;
using Entries = std::vector<std::string>;

struct Commands : Fixture {
    commands::Services services;

    // The base and services are complete before this body runs, so the context handed over is
    // ready for use.
    Commands() { add_steps_commands(services, context); }

    // An unregistered name is a mistake in the test and throws; an error from the command itself
    // is returned for the test to check.
    shell::host::CommandAnswer call(std::string name, Tree args = Tree::object()) {
        shell::host::CommandCall command;
        command.name = std::move(name);
        command.args = std::move(args);
        auto answer = commands::test::run_command(services, command);
        if (!answer) throw std::runtime_error("not a command");
        return std::move(*answer);
    }

    // A stopped session of steps with these key names.
    std::vector<std::uint64_t> recorded(std::vector<std::string> keys) {
        const std::uint64_t generation = start();
        for (std::string& key : keys)
            add_step(generation, plain(8, 8), Fixture::key(key), std::nullopt);
        stop_recording(*context);
        // Drops the entries from recording, so the first take in a test shows only the command it
        // ran.
        journal->take();
        std::vector<std::uint64_t> uids;
        // Read back from the state because the commands address a step by uid, which stays the
        // same when its position changes.
        for (const StepRecord& step : state->steps->steps) uids.push_back(step.uid);
        return uids;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const StepRecord& step : state->steps->steps) all.push_back(step.text);
        return all;
    }
};

// Compares the whole dump as text, which pins the names and order of the fields along with their
// values. The expected text is split where the uids go, as they are known only at run time.
TEST(StepsCommands, StateListsTheStepsInOrderWithoutScreenshots) {
    Commands c;
    EXPECT_EQ(c.call("steps_state")->dump(),
              R"({"running":false,"session":false,"title":"","started":"","steps":[]})");
    const std::uint64_t generation = c.start();
    c.add_step(generation, Fixture::plain(40, 30), Fixture::left_click(), mv_core::Point{4, 5});
    c.add_step(generation, Fixture::plain(40, 30), Fixture::key("Ctrl+C"), std::nullopt);
    StepRecord& first = c.state->steps->steps[0];
    // Set by hand on the first step only; the second shows that a missing label, like a missing
    // point, is written as null.
    first.label = "OK";
    const std::string uids[] = {std::to_string(first.uid),
                                std::to_string(c.state->steps->steps[1].uid)};
    EXPECT_EQ(c.call("steps_state")->dump(),
              R"({"running":true,"session":true,"title":"Steps 2026-03-07 09:05",)"
              R"("started":"2026-03-07 09:05","steps":[)"
              R"({"index":0,"uid":)" +
                  uids[0] +
                  R"(,"action":{"kind":"click","button":"left","double":false},)"
                  R"("text":"Click in Untitled - Notepad","app":"notepad.exe",)"
                  R"("title":"Untitled - Notepad","time":"09:05:04","width":40,"height":30,)"
                  R"("point":{"x":4,"y":5},"label":"OK"},)"
                  R"({"index":1,"uid":)" +
                  uids[1] +
                  R"(,"action":{"kind":"key","combo":"Ctrl+C"},"text":"Press Ctrl+C",)"
                  R"("app":"notepad.exe","title":"Untitled - Notepad","time":"09:05:04",)"
                  R"("width":40,"height":30,"point":null,"label":null}]})");
}

// The arguments are all valid, so the missing session is the only ground for refusing.
TEST(StepsCommands, EditsWithoutASessionAnswerStepsNoneAndAnnounceNothing) {
    Commands c;
    const struct {
        const char* name;
        Tree args;
    } cases[] = {
        {"steps_move", {{"uid", 2}, {"up", true}}},
        {"steps_delete", {{"uid", 2}}},
        {"steps_set_title", {{"title", "Guide"}}},
        {"steps_set_text", {{"uid", 2}, {"text", "x"}}},
    };
    for (const auto& command : cases) {
        SCOPED_TRACE(command.name);
        auto answer = c.call(command.name, command.args);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "steps.none");
    }
    EXPECT_TRUE(c.journal->take().empty());
    // Stop and discard with nothing there answer null, and stop stays quiet.
    EXPECT_TRUE(c.call("steps_stop")->is_null());
    EXPECT_TRUE(c.journal->take().empty());
    EXPECT_TRUE(c.call("steps_discard")->is_null());
    // Discard announces a change even when there was nothing to discard.
    EXPECT_EQ(c.journal->take(), Entries{"steps:changed"});
}

// The first call lacks `up`, and its error must name it; the second has text where a number
// belongs. The remaining step and the empty journal show that neither command acted.
TEST(StepsCommands, ArgumentsAreCheckedBeforeAnythingRuns) {
    Commands c;
    c.recorded({"A"});
    auto missing = c.call("steps_move", {{"uid", 2}});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("up"), std::string::npos);
    auto mistyped = c.call("steps_delete", {{"uid", "two"}});
    ASSERT_FALSE(mistyped);
    EXPECT_EQ(c.state->steps->steps.size(), 1u);
    EXPECT_TRUE(c.journal->take().empty());
}

// The rows build on each other. uids keeps the recorded order, so step 1 is B wherever it stands:
// B goes up (B A C), back down (A B C) and down again (A C B). A move past either end succeeds and
// is announced, but changes nothing.
TEST(StepsCommands, MoveSwapsWithANeighbourAndStopsAtTheEnds) {
    Commands c;
    const auto uids = c.recorded({"A", "B", "C"});
    const struct {
        std::size_t step;
        bool up;
        std::vector<std::string> order;
    } cases[] = {
        {0, true, {"Press A", "Press B", "Press C"}},   // first, up: stays
        {2, false, {"Press A", "Press B", "Press C"}},  // last, down: stays
        {1, true, {"Press B", "Press A", "Press C"}},
        {1, false, {"Press A", "Press B", "Press C"}},  // B is back down
        {1, false, {"Press A", "Press C", "Press B"}},
    };
    for (const auto& m : cases) {
        auto answer = c.call("steps_move", {{"uid", uids[m.step]}, {"up", m.up}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(c.texts(), m.order);
        EXPECT_EQ(c.journal->take(), Entries{"steps:changed"});
    }
    // An unknown uid is no error and is announced like a real move.
    ASSERT_TRUE(c.call("steps_move", {{"uid", 999999}, {"up", true}}));
    EXPECT_EQ(c.journal->take(), Entries{"steps:changed"});
    const OrderedTree state = *c.call("steps_state");
    // After the last row B stands at the end: its uid is unchanged, while its index follows the
    // position.
    EXPECT_EQ(state["steps"][2]["uid"], uids[1]);
    EXPECT_EQ(state["steps"][2]["index"], 2);
}

// Deleting the last step doesn't end the session; only its list is empty, whereas a discard
// removes the session itself.
TEST(StepsCommands, DeleteOfTheOnlyStepLeavesAnEmptySession) {
    Commands c;
    const auto uids = c.recorded({"A"});
    ASSERT_TRUE(c.call("steps_delete", {{"uid", uids[0]}}));
    EXPECT_EQ(c.journal->take(), Entries{"steps:changed"});
    ASSERT_TRUE(c.state->steps);
    EXPECT_TRUE(c.state->steps->steps.empty());
}

// The limit is 120 characters, not bytes: the two-byte \xC3\xA9 counts once, so 119 letters fit
// behind it and the title has 121 bytes. A title with nothing left is still answered and announced
// as a success.
TEST(StepsCommands, TitlesAreCleanedCutAndNeverBlanked) {
    Commands c;
    c.recorded({"A"});
    const std::string letters130(130, 'a');
    const struct {
        std::string given;
        std::string title;
    } cases[] = {
        {"  My guide  ", "My guide"},
        {"Tab\there", "Tabhere"},
        {" \t\x01\x7f ", "My guide"},  // nothing left: the title stays
        {letters130, std::string(120, 'a')},
        {"\xC3\xA9" + std::string(125, 'b'), "\xC3\xA9" + std::string(119, 'b')},
        {"new\xC2\x85line", "newline"},  // U+0085 is a control character
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.given);
        // Set anew for each row, so that the blank one has a known title to keep.
        c.state->steps->title = "My guide";
        ASSERT_TRUE(c.call("steps_set_title", {{"title", t.given}}));
        EXPECT_EQ(c.state->steps->title, t.title);
        EXPECT_EQ(c.journal->take(), Entries{"steps:changed"});
    }
}

// Of the control characters only the line feed survives. In the fourth row \x01 is dropped first,
// y is then character 500 and z is cut, and trimming leaves "y"; trimming before the cut would
// give "yz". Unlike a title, a text may become empty.
TEST(StepsCommands, TextsKeepLineFeedsAreCutAndMarkTheStepEdited) {
    Commands c;
    const auto uids = c.recorded({"A"});
    const struct {
        std::string given;
        std::string text;
    } cases[] = {
        {"one\r\ntwo", "one\ntwo"},
        {"  padded \n", "padded"},
        {std::string(600, 'x'), std::string(500, 'x')},
        {std::string(499, ' ') + "\x01" + "yz", "y"},  // cut before trimming
        {"", ""},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.given);
        ASSERT_TRUE(c.call("steps_set_text", {{"uid", uids[0]}, {"text", t.given}}));
        EXPECT_EQ(c.state->steps->steps[0].text, t.text);
        EXPECT_TRUE(c.state->steps->steps[0].edited);
    }
    // An unknown uid succeeds here too, as it does for steps_move.
    EXPECT_TRUE(c.call("steps_set_text", {{"uid", 424242}, {"text", "nobody"}}));
}

// Follows one session through its life, with a take after each command that should leave entries.
// Starting hides the main window and closes the preview before the change is announced.
TEST(StepsCommands, StartStopAndDiscardDriveTheSession) {
    Commands c;
    EXPECT_TRUE(c.call("steps_start")->is_null());
    EXPECT_EQ(c.journal->take(), (Entries{"hide main", "close preview", "steps:changed"}));
    EXPECT_TRUE(c.call("steps_start")->is_null());  // running: nothing happens
    EXPECT_TRUE(c.journal->take().empty());
    EXPECT_TRUE(c.call("steps_stop")->is_null());
    EXPECT_EQ(c.journal->take(), Entries{"recorder stopped"});
    EXPECT_TRUE(c.call("steps_discard")->is_null());
    EXPECT_EQ(c.journal->take(), Entries{"steps:changed"});
    EXPECT_FALSE(c.state->steps);
    EXPECT_EQ((*c.call("steps_state"))["session"], false);

    // Makes the next start fail with this text. It comes after the discard because a start during
    // a recording answers null without trying the recorder.
    c.start_error = "step recorder failed to start";
    auto failed = c.call("steps_start");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "step recorder failed to start");
}

// The recorder has to stop before the change is announced. Nothing is taken after start, so the
// exact list also shows that the fixture's own start leaves no entries, unlike steps_start.
TEST(StepsCommands, DiscardWhileRecordingStopsFirst) {
    Commands c;
    c.start();
    EXPECT_TRUE(c.call("steps_discard")->is_null());
    EXPECT_EQ(c.journal->take(), (Entries{"recorder stopped", "steps:changed"}));
    EXPECT_FALSE(c.state->steps);
}

}  // namespace
}  // namespace mirvane_lib::steps
