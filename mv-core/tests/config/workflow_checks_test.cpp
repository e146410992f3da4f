/*
 * Checks what happens to workflow rules after they are read: normalize repairs or removes bad
 * values, and matches then decides whether a rule applies to a capture. The outcome has three
 * values, because a rule can also ask for the recognised text before it decides. The exclusion
 * list of the privacy options is covered as well, since it compares app names in the same reduced
 * form as the rule conditions.
 */
#include <gtest/gtest.h>

#include "mv-core/src/config/config.h"
#include "mv-core/src/config/workflow.h"

namespace mv_core::config {
namespace {

Workflow named(std::string name, std::string id) {
    Workflow rule;
    rule.name = std::move(name);
    rule.id = std::move(id);
    return rule;
}

// The position counts from zero and the repaired texts from one, so position 4 gives "Workflow 5".
// An id is trimmed and cut to 40 characters, but one with an inner blank, an underscore or a
// non-ASCII letter is replaced as a whole by "wf-" and the number. Names are cut at 60 characters
// before the trim, which is why ten blanks and 70 letters leave 50.
TEST(WorkflowNormalize, RepairsNamesAndIds) {
    const std::string letters70(70, 'n');
    const struct {
        std::string name;
        std::string id;
        std::size_t position;
        std::string fixed_name;
        std::string fixed_id;
    } cases[] = {
        {"", "", 0, "Workflow 1", "wf-1"},
        {"", "x", 4, "Workflow 5", "x"},
        {"\x01 \t\n ", "a b", 2, "Workflow 3", "wf-3"},
        {"first\nsecond", "\u00e4", 2, "firstsecond", "wf-3"},
        {std::string(10, ' ') + letters70, "a_b", 2, std::string(50, 'n'), "wf-3"},
        {"Keep", " abc-9 ", 2, "Keep", "abc-9"},
        {"Long", std::string(41, 'A'), 2, "Long", std::string(40, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.id);
        const Workflow fixed = Workflow::normalize(named(c.name, c.id), c.position);
        EXPECT_EQ(fixed.name, c.fixed_name);
        EXPECT_EQ(fixed.id, c.fixed_id);
    }
}

TEST(WorkflowNormalize, RepairsConditionsAndKeepsEnabled) {
    Workflow rule = named("n", "i");
    rule.enabled = false;
    rule.when.app = std::string(90, 'a');
    rule.when.title_contains = std::string(130, 't');
    rule.when.text_contains = " \x02x ";
    // Source names must fit exactly: "Region" and " window" are dropped rather than folded or
    // trimmed, and "screen" is not accepted. Duplicates stay, and the order is kept.
    rule.when.sources = {"region", "Region", " window", "window", "window", "scroll", "screen"};
    const Workflow fixed = Workflow::normalize(rule, 0);
    EXPECT_FALSE(fixed.enabled);
    EXPECT_EQ(fixed.when.app, std::string(80, 'a'));
    EXPECT_EQ(fixed.when.title_contains, std::string(120, 't'));
    EXPECT_EQ(fixed.when.text_contains, "x");
    EXPECT_EQ(fixed.when.sources,
              (std::vector<std::string>{"region", "window", "window", "scroll"}));
}

// A resize below 64 is removed, while one above 16384 is lowered to that limit. A blank tag or
// collection removes its step, but a blank save folder is valid and becomes the empty string.
TEST(WorkflowNormalize, RepairsOrRemovesStepsAndKeepsTwelve) {
    const struct {
        Step step;
        std::vector<Step> fixed;  // empty: removed
    } cases[] = {
        {{Step::Resize{63}}, {}},
        {{Step::Resize{64}}, {{Step::Resize{64}}}},
        {{Step::Resize{16384}}, {{Step::Resize{16384}}}},
        {{Step::Resize{16385}}, {{Step::Resize{16384}}}},
        {{Step::Resize{4294967295u}}, {{Step::Resize{16384}}}},
        {{Step::Tag{"   "}}, {}},
        {{Step::Tag{" bug "}}, {{Step::Tag{"bug"}}}},
        {{Step::Collection{" \t"}}, {}},
        {{Step::Save{"   "}}, {{Step::Save{""}}}},
        {{Step::Save{std::string(300, 'f')}}, {{Step::Save{std::string(260, 'f')}}}},
        {{Step::Pin{}}, {{Step::Pin{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.debug_text());
        Workflow rule;
        rule.steps = {c.step};
        EXPECT_EQ(Workflow::normalize(rule, 0).steps, c.fixed);
    }

    // Fifteen steps, the third and fifth invalid: removed steps do not
    // count, so twelve remain and only the fifteenth is cut.
    Workflow rule;
    for (std::uint32_t i = 1; i <= 15; ++i) {
        // Each valid step carries its own number in max, 1000 + i, so the survivors tell which
        // steps went. A max of 1 lies below the minimum of 64 and gets the step removed.
        rule.steps.push_back(i == 3 || i == 5 ? Step{Step::Resize{1}}
                                              : Step{Step::Resize{1000 + i}});
    }
    std::vector<std::uint32_t> kept;
    for (const Step& step : Workflow::normalize(rule, 0).steps)
        kept.push_back(std::get<Step::Resize>(step.value).max);
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{1001, 1002, 1004, 1006, 1007, 1008, 1009, 1010,
                                                1011, 1012, 1013, 1014}));
}

// Text is looked at last, so a missing text yields NeedsText only when the app, title and source
// conditions already hold. In the row "sources before text" the source fails first and the answer
// is NoMatch. An empty condition matches anything, but an app of " .EXE " or a title of " , ," is
// set and has nothing left to compare, so it matches nothing.
TEST(ConditionsMatches, TestsAppTitleSourceThenText) {
    const auto when = [](std::string app, std::string title, std::vector<std::string> sources,
                         std::string text) {
        // The helper takes the sources before the text, while Conditions is filled in the order
        // app, title, text, sources. The swap here matters when either side changes.
        return Conditions{app, title, text, sources};
    };
    // std::nullopt means that no text is available yet, which differs from a text that lacks the
    // term.
    const MatchContext chrome{"chrome.exe", "my receipt.pdf", "region", std::nullopt};
    const struct {
        const char* label;
        Conditions conditions;
        MatchContext context;
        MatchOutcome outcome;
    } cases[] = {
        {"all empty", {}, {"", "", "", std::nullopt}, MatchOutcome::Match},
        {"app with case and blanks", when(" Chrome.EXE ", "", {}, ""), chrome, MatchOutcome::Match},
        {"app CHROME",
         when(" Chrome.EXE ", "", {}, ""),
         {"CHROME", "", "region", {}},
         MatchOutcome::Match},
        {"app without exe", when("chrome", "", {}, ""), chrome, MatchOutcome::Match},
        {"app .exe never",
         when(" .EXE ", "", {}, ""),
         {".exe", "", "region", {}},
         MatchOutcome::NoMatch},
        {"no window", when("chrome", "", {}, ""), {"", "", "region", {}}, MatchOutcome::NoMatch},
        {"app umlaut case",
         when("\u00c4pp", "", {}, ""),
         {"\u00e4pp.exe", "", "", {}},
         MatchOutcome::NoMatch},
        {"title term", when("", "Invoice, Receipt", {}, ""), chrome, MatchOutcome::Match},
        {"title commas only", when("", " , ,", {}, ""), chrome, MatchOutcome::NoMatch},
        {"title umlaut case",
         when("", "\u00dcBER", {}, ""),
         {"", "\u00fcber uns", "", {}},
         MatchOutcome::Match},
        {"source listed", when("", "", {"window", "region"}, ""), chrome, MatchOutcome::Match},
        {"source case", when("", "", {"Region"}, ""), chrome, MatchOutcome::NoMatch},
        {"sources before text", when("", "", {"window"}, "error"), chrome, MatchOutcome::NoMatch},
        {"text needed", when("", "", {}, "error"), chrome, MatchOutcome::NeedsText},
        {"text found",
         when("", "", {}, "error"),
         {"", "", "", std::string_view("FATAL ERROR")},
         MatchOutcome::Match},
        {"text missing",
         when("", "", {}, "error"),
         {"", "", "", std::string_view("all fine")},
         MatchOutcome::NoMatch},
        {"blank text condition", when("", "", {}, "  "), chrome, MatchOutcome::Match},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.conditions.matches(c.context), c.outcome);
    }
}

// Entries that reduce to an empty form, such as "  " and ".exe", exclude nothing; otherwise a
// capture with an unknown, empty app name would be excluded by them.
TEST(PrivacyOptions, IsExcludedComparesTheAppForm) {
    PrivacyOptions privacy;
    privacy.excluded_apps = {"  ", ".exe", " Chrome.EXE "};
    const struct {
        const char* app;
        bool excluded;
    } cases[] = {
        {"chrome", true}, {"chrome.exe", true}, {"CHROME.EXE", true},      {"", false},
        {"   ", false},   {".exe", false},      {"chrome.exe.exe", false}, {"chromium", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        EXPECT_EQ(privacy.is_excluded(c.app), c.excluded);
    }
    PrivacyOptions only_exe;
    // An entry of ".exe" is not a suffix pattern: a list made of such entries leaves "x.exe"
    // alone.
    only_exe.excluded_apps = {".exe", ".EXE"};
    EXPECT_FALSE(only_exe.is_excluded("x.exe"));
}

}  // namespace
}  // namespace mv_core::config
