/*
 * Checks how run_rules picks the rules for a capture, what it reports and logs, and what one rule
 * passes on to the next. Tests prepare the fixture's record and recogniser, then call run(), which
 * puts the rules into the config and starts the pass with recording events and effects. Events
 * collect in events_ and effects in recorded_. Both keep growing over several calls, so a test
 * with many cases clears what it compares.
 */
#include "app/src/workflow/rule_pass.h"

#include <gtest/gtest.h>

#include "app/tests/workflow/workflow_fixture.h"

namespace mirvane_lib::workflow {
namespace {

using mv_core::config::Conditions;
using mv_core::config::Step;
using mv_core::config::Workflow;
using mv_core::overlay::AfterCapture;
using testing::WorkflowFixture;
namespace fs = std::filesystem;

// A step that always succeeds and changes nothing.
const Step kHarmless{Step::Resize{100000}};

// By default a rule has one step that succeeds and no conditions, so a test spells out only what
// it is about.
Workflow rule(std::string name, std::vector<Step> steps = {kHarmless}, Conditions when = {}) {
    Workflow out;
    // The id is built first, because the next line moves the name away.
    out.id = "wf-" + name;
    out.name = std::move(name);
    out.when = std::move(when);
    out.steps = std::move(steps);
    return out;
}

// Adds recording events to the shared fixture, along with helpers to run a list of rules and to
// read the log by level.
class RulePass : public WorkflowFixture {
protected:
    struct Events {
        std::vector<std::string> previews;
        std::vector<capture::CaptureResult> done;
    };

    // Replaces the whole rule list of the config, then returns the names of the rules that ran.
    // The events capture this object, so preview_open_ counts with the value it has during the
    // pass, and results are appended to events_ without clearing it.
    std::vector<std::string> run(std::vector<Workflow> rules,
                                 AfterCapture after = AfterCapture::None) {
        state_.config.workflows = std::move(rules);
        PassEvents events;
        events.preview_open = [this] { return preview_open_; };
        events.preview_show = [this](std::string_view query) {
            events_.previews.emplace_back(query);
        };
        events.capture_done = [this](const capture::CaptureResult& result) {
            events_.done.push_back(result);
        };
        return run_rules(state_, record_, *image_, after, effects_, events);
    }
    void from_window(std::string process, std::string title) {
        mv_core::window::WindowInfo window;
        window.process = std::move(process);
        window.title = std::move(title);
        record_->source = capture::CaptureSource::of_window(std::move(window));
    }
    // Searching backwards from position 0 can match only at the start of the line. The added space
    // makes the level match as a whole word.
    std::vector<std::string> log_lines(std::string_view level) const {
        std::vector<std::string> out;
        for (const auto& line : recorded_.log) {
            if (line.rfind(std::string(level) + " ", 0) == 0) out.push_back(line);
        }
        return out;
    }

    bool preview_open_ = false;
    Events events_;
};

// Each case runs a single rule with its conditions against one capture. Every condition that is
// set has to hold, which the last two cases show by changing only the recognised text.
TEST_F(RulePass, ChoosesRulesByTheirConditions) {
    // Takes the conditions in a fixed order, where an empty value means that the condition is not
    // set.
    const auto when = [](std::string app, std::string title, std::vector<std::string> sources,
                         std::string text) {
        Conditions c;
        c.app = std::move(app);
        c.title_contains = std::move(title);
        c.sources = std::move(sources);
        c.text_contains = std::move(text);
        return c;
    };
    enum class Source { Region, Window, Monitor, All };
    // App names match without regard to case, outer spaces or the .exe ending, so " chrome " fits
    // chrome.exe. Commas separate alternatives: "jira, INBOX" fits "Inbox - Mail" through its
    // second term. A region has no window, so app and title conditions fail on it, while a term of
    // blanks counts as no condition.
    const struct {
        const char* name;
        Conditions when;
        Source source;
        std::string text;
        bool runs;
    } cases[] = {
        {"no conditions", {}, Source::Region, "", true},
        {"app with .exe", when("Chrome.EXE", "", {}, ""), Source::Window, "", true},
        {"app without .exe", when(" chrome ", "", {}, ""), Source::Window, "", true},
        {"other app", when("firefox", "", {}, ""), Source::Window, "", false},
        {"app on a region", when("chrome", "", {}, ""), Source::Region, "", false},
        {"title term", when("", "jira, INBOX", {}, ""), Source::Window, "", true},
        {"title missing", when("", "jira", {}, ""), Source::Window, "", false},
        {"title on a region", when("", "inbox", {}, ""), Source::Region, "", false},
        {"source listed", when("", "", {"monitor", "window"}, ""), Source::Monitor, "", true},
        {"all monitors word", when("", "", {"all"}, ""), Source::All, "", true},
        {"source not listed", when("", "", {"region"}, ""), Source::Window, "", false},
        {"text found", when("", "", {}, "invoice, receipt"), Source::Region, "Your RECEIPT", true},
        {"text not found", when("", "", {}, "invoice"), Source::Region, "a letter", false},
        {"blank text term", when("", "", {}, "   "), Source::Region, "", true},
        {"all of them", when("chrome", "inbox", {"window"}, "total"), Source::Window, "Total: 5",
         true},
        {"all but text", when("chrome", "inbox", {"window"}, "total"), Source::Window, "none",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.source) {
            case Source::Region:
                record_->source = capture::CaptureSource::region();
                break;
            case Source::Window:
                // All window cases share this window, so their outcome depends on the conditions
                // and the text alone.
                from_window("chrome.exe", "Inbox - Mail");
                break;
            case Source::Monitor:
                record_->source = capture::CaptureSource::of_monitor(1);
                break;
            case Source::All:
                record_->source = capture::CaptureSource::all_monitors();
                break;
        }
        ocr_text(c.text);
        WorkflowFixture::recorded_ = {};
        // With one rule, the list of names has one entry or none, and capture_done has to follow
        // it: no event for a rule that was passed over.
        const auto ran = run({rule("R", {kHarmless}, c.when)});
        EXPECT_EQ(ran.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(events_.done.size(), c.runs ? 1u : 0u);
        events_ = {};
    }
}

// A failed step does not take its rule out of the notice. One failure in any rule turns the notice
// from done to partial for the whole pass, and rules that did not match are left out.
TEST_F(RulePass, NoticeNamesTheRulesThatRanInListOrder) {
    // Tagging needs a history row, and this record has none, so the step fails without a special
    // effect.
    const Step failing{Step::Tag{"draft"}};  // no history row
    const struct {
        const char* name;
        std::vector<Workflow> rules;
        std::string notice;
    } cases[] = {
        {"both clean", {rule("Tidy"), rule("Archive")}, "workflow.done:Tidy, Archive"},
        {"one step of B fails",
         {rule("A"), rule("B", {kHarmless, failing})},
         "workflow.partial:A, B"},
        {"every step fails", {rule("A", {failing, failing}), rule("B")}, "workflow.partial:A, B"},
        {"one of two matches",
         {rule("A", {kHarmless},
               [] {
                   Conditions c;
                   c.sources = {"window"};
                   return c;
               }()),
          rule("B")},
         "workflow.done:B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An older notice is set before each case, so the expected text can come only from this
        // pass and not from the case before.
        record_->set_notice("save.failed");
        events_ = {};
        run(c.rules);
        EXPECT_EQ(record_->notice_copy(), c.notice);
        ASSERT_EQ(events_.done.size(), 1u);
        EXPECT_EQ(events_.done[0].notice, c.notice) << "the second capture:done carries it";
    }
}

// Covers an empty list as well as a list whose rules are either disabled or without steps. The
// pass then has to leave the notice, preview, events and log as they were.
TEST_F(RulePass, NothingHappensWithoutAnEnabledRuleWithSteps) {
    Workflow off = rule("Off");
    off.enabled = false;
    // Both settings make an unwanted effect visible: the notice would be overwritten, and the open
    // preview would receive a query.
    record_->set_notice("save.failed");
    preview_open_ = true;
    for (auto rules : {std::vector<Workflow>{}, std::vector<Workflow>{off, rule("Empty", {})}}) {
        EXPECT_TRUE(run(rules).empty());
        EXPECT_EQ(record_->notice_copy(), "save.failed");
        EXPECT_TRUE(events_.previews.empty());
        EXPECT_TRUE(events_.done.empty());
        EXPECT_TRUE(recorded_.log.empty());
    }
}

TEST_F(RulePass, RefreshesAnOpenPreviewWithTheCapturesQuery) {
    // AfterCapture::Text adds the text view to the query, while None and Edit give the id alone. A
    // closed preview gets no query, but capture_done is still sent.
    const struct {
        bool open;
        AfterCapture after;
        std::vector<std::string> previews;
    } cases[] = {
        {true, AfterCapture::None, {"id=7"}},
        {true, AfterCapture::Text, {"id=7&view=text"}},
        {true, AfterCapture::Edit, {"id=7"}},
        {false, AfterCapture::Text, {}},
    };
    for (const auto& c : cases) {
        preview_open_ = c.open;
        events_ = {};
        run({rule("A")}, c.after);
        EXPECT_EQ(events_.previews, c.previews);
        EXPECT_EQ(events_.done.size(), 1u);
    }
}

// A failed step does not end its rule: three of the four steps fail here, and the last one is
// still tried. The tag and the collection fail for want of a history row, the save because "shots"
// is not an absolute folder.
TEST_F(RulePass, LogsEachFailedStepWithItsDebugFormAndEachRuleThatRan) {
    record_->set_saved_path(root_ / "own.png");
    run({rule("Tidy", {Step{Step::Tag{"draft"}}, Step{Step::Save{"shots"}}, kHarmless,
                       Step{Step::Collection{"Work"}}})});
    EXPECT_EQ(log_lines("WARN"),
              (std::vector<std::string>{
                  "WARN mirvane_lib::workflow workflow 'Tidy' step Tag { tag: \"draft\" } failed: "
                  "history.paused",
                  "WARN mirvane_lib::workflow workflow 'Tidy' step Save { folder: \"shots\" } "
                  "failed: error.save",
                  "WARN mirvane_lib::workflow workflow 'Tidy' step Collection { name: \"Work\" } "
                  "failed: history.paused"}));
    // The count covers the steps of the rule, failed ones included.
    EXPECT_EQ(log_lines("INFO"),
              std::vector<std::string>{"INFO mirvane_lib::workflow workflow 'Tidy' ran (4 steps)"});
}

// Recognition waits until a rule or step needs the text, and its result is then shared by the
// whole pass.
TEST_F(RulePass, TextIsRecognisedOnceAndOnlyForRulesThatNeedIt) {
    Conditions text;
    text.text_contains = "total";
    Conditions blank;
    blank.text_contains = " \t ";
    // This rule does have a text condition, but the capture is not from a window. The source
    // already rules it out, so no text should be recognised for it.
    Conditions window_text = text;
    window_text.sources = {"window"};
    {
        SCOPED_TRACE("no rule needs text");
        run({rule("A", {kHarmless}, blank), rule("B", {kHarmless}, window_text)});
        EXPECT_EQ(recorded_.recognitions, 0);
    }
    {
        SCOPED_TRACE("two rules and a step need it");
        ocr_text("Total 12");
        // Three users of the text, the conditions of A and B and the copy step in B, share one
        // recognition.
        run({rule("A", {kHarmless}, text), rule("B", {Step{Step::CopyText{}}}, text)});
        EXPECT_EQ(recorded_.recognitions, 1);
        EXPECT_EQ(recorded_.texts, std::vector<std::string>{"Total 12"});
    }
}

// When a text condition cannot be checked, the rule counts as not matching. The pass goes on with
// the next rule.
TEST_F(RulePass, RuleWhoseTextCannotBeRecognisedIsSkipped) {
    Conditions text;
    text.text_contains = "total";
    ocr_fails("ocr.failed");
    // A and C both ask for the text and fail, which makes two attempts. B has no text condition
    // and runs between them.
    const auto ran = run({rule("A", {kHarmless}, text), rule("B"), rule("C", {kHarmless}, text)});
    EXPECT_EQ(ran, std::vector<std::string>{"B"});
    // Skipped rules neither appear in the notice nor turn it into a partial one.
    EXPECT_EQ(record_->notice_copy(), "workflow.done:B");
    EXPECT_EQ(recorded_.recognitions, 2) << "a failed recognition is tried again";
    EXPECT_EQ(log_lines("WARN"),
              (std::vector<std::string>{
                  "WARN mirvane_lib::workflow workflow 'A': text unavailable (ocr.failed)",
                  "WARN mirvane_lib::workflow workflow 'C': text unavailable (ocr.failed)"}));
}

TEST_F(RulePass, PipelinesTextIsReusedFromTheRecord) {
    Conditions text;
    text.text_contains = "total";
    // What the text step of the pipeline left: a recogniser that answers
    // from the record's cache first, as the real one does.
    auto cached = std::make_shared<mv_ocr::recognition::OcrResult>();
    cached->text = "total 3";
    record_->set_ocr_cache(cached);
    // A cached result is returned without being counted. If the cache were not used, this function
    // would count one recognition and fail, rule A would be skipped, and both checks below would
    // catch it.
    effects_.recognize =
        [this](state::AppState&, capture::CaptureRecord& record,
               const mv_core::image::Image*) -> mv_core::Result<SharedOcrResult, std::string> {
        if (auto cache = record.ocr_cache_copy()) return cache;
        ++recorded_.recognitions;
        return std::string("ocr.failed");
    };
    EXPECT_EQ(run({rule("A", {kHarmless}, text)}, AfterCapture::Text),
              std::vector<std::string>{"A"});
    EXPECT_EQ(recorded_.recognitions, 0);
}

// The first rule resizes and saves, the second does not resize. If the working image or the saved
// file carried over, the second file's size or the copied path would be wrong.
TEST_F(RulePass, EachRuleStartsFromTheCapturedImageWithNoSavedFile) {
    record_->set_saved_path(root_ / "own.png");
    const std::string folder = capture::path_display_text(root_ / "out");
    run({rule("Small", {Step{Step::Resize{96}}, Step{Step::Save{folder}}}),
         rule("Full", {Step{Step::CopyPath{}}, Step{Step::Save{folder}}})});
    // The captured image is 192x108. A limit of 96 halves it to 96x54 for the first rule, and the
    // second rule saves the full size again.
    EXPECT_EQ(names(root_ / "out"),
              (std::set<std::string>{"Shot_region_96x54.png", "Shot_region_192x108.png"}));
    ASSERT_EQ(recorded_.texts.size(), 1u);
    // The path step comes before its own rule's save, so it falls back to the capture's file and
    // not to the one Small wrote.
    EXPECT_EQ(recorded_.texts[0], capture::path_display_text(root_ / "own.png"));
    EXPECT_EQ(record_->notice_copy(), "workflow.done:Small, Full");
}

// Turning off title storage must not weaken the conditions: the rule is still compared with the
// title held in the capture's source.
TEST_F(RulePass, MatchesTheRealWindowTitleWhenTitlesAreNotStored) {
    state_.config.privacy.store_window_titles = false;
    from_window("code.exe", "secret.txt - Editor");
    Conditions title;
    title.title_contains = "secret";
    EXPECT_EQ(run({rule("A", {kHarmless}, title)}), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace mirvane_lib::workflow
