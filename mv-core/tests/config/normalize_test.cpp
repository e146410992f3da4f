/*
 * Checks the rules that bring a settings document into its accepted range after reading.
 * Normalising does not fail: a bad value is replaced, limited, emptied or dropped, depending on
 * the field. The helpers for sizes, folders and application names are tested directly, and
 * Config::normalize is then tested on whole documents. Lists need the most care, because the order
 * of cleaning and cutting decides which entries survive. Workflow ids must end up unique, even
 * against ids that were generated a moment earlier.
 */
#include "mv-core/src/config/normalize.h"

#include <gtest/gtest.h>

#include <functional>

#include "mv-core/src/config/config.h"

namespace mv_core::config {
namespace {

// If a default broke one of the rules, normalising would silently change it, so this test guards
// every new default.
TEST(ConfigNormalize, DefaultsComeBackUnchanged) {
    EXPECT_EQ(Config::normalize(Config::defaults()), Config::defaults());
}

// Most fields with a fixed set return to the default when the value is not in it: a delay of 4
// becomes 3, and 25 frames per second becomes 15. The preview time is limited instead, so 61
// becomes 60. Matching is exact, so "EN" and "Dark" are refused. Zero is accepted for preview and
// keep but not for delay.
TEST(ConfigNormalize, ValuesOutsideTheirSetsFallBack) {
    const struct {
        const char* label;
        std::function<void(Config&)> set;     // the value given
        std::function<void(Config&)> expect;  // turns the input into the expected document
    } cases[] = {
        {"version", [](Config& c) { c.version = 7; }, [](Config& c) { c.version = 1; }},
        {"language EN", [](Config& c) { c.general.language = "EN"; },
         [](Config& c) { c.general.language = "system"; }},
        {"language en-US", [](Config& c) { c.general.language = "en-US"; },
         [](Config& c) { c.general.language = "system"; }},
        {"language zh-TW", [](Config& c) { c.general.language = "zh-TW"; }, [](Config&) {}},
        {"theme Dark", [](Config& c) { c.general.theme = "Dark"; },
         [](Config& c) { c.general.theme = "system"; }},
        {"tray click", [](Config& c) { c.general.tray_click = " region"; },
         [](Config& c) { c.general.tray_click = "open"; }},
        {"preview 61", [](Config& c) { c.capture.preview_seconds = 61; },
         [](Config& c) { c.capture.preview_seconds = 60; }},
        {"preview 0", [](Config& c) { c.capture.preview_seconds = 0; }, [](Config&) {}},
        {"delay 4", [](Config& c) { c.capture.delay_seconds = 4; },
         [](Config& c) { c.capture.delay_seconds = 3; }},
        {"delay 0", [](Config& c) { c.capture.delay_seconds = 0; },
         [](Config& c) { c.capture.delay_seconds = 3; }},
        {"delay 10", [](Config& c) { c.capture.delay_seconds = 10; }, [](Config&) {}},
        {"fps 25", [](Config& c) { c.capture.gif_fps = 25; },
         [](Config& c) { c.capture.gif_fps = 15; }},
        {"gif secs 45", [](Config& c) { c.capture.gif_max_secs = 45; },
         [](Config& c) { c.capture.gif_max_secs = 30; }},
        {"keep 250", [](Config& c) { c.history.keep = 250; },
         [](Config& c) { c.history.keep = 500; }},
        {"keep 0", [](Config& c) { c.history.keep = 0; }, [](Config&) {}},
        {"pattern blank", [](Config& c) { c.output.file_pattern = "   "; },
         [](Config& c) { c.output.file_pattern = "Screenshot_{yyyy}{MM}{dd}_{HH}{mm}{ss}"; }},
        {"pattern with blanks", [](Config& c) { c.output.file_pattern = " {title} "; },
         [](Config&) {}},
        {"save dir relative", [](Config& c) { c.output.save_dir = "Shots"; },
         [](Config& c) { c.output.save_dir.reset(); }},
        {"save dir absolute", [](Config& c) { c.output.save_dir = " D:\\Shots "; }, [](Config&) {}},
        {"hot keys stay", [](Config& c) { c.hotkeys.region = "garbage"; }, [](Config&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Config input = Config::defaults();
        c.set(input);
        // Copied after the value is set, so an empty expect function means that the value must
        // survive unchanged.
        Config expected = input;
        c.expect(expected);
        EXPECT_EQ(Config::normalize(input), expected);
    }
}

// The separator may be x, X or the multiplication sign, with spaces around it but no tab. A number
// may have one leading plus sign. Each side must lie between 1 and 16384, so 0x100 and 16385x10
// fail, and a number too large for 32 bits is refused and does not wrap.
TEST(ParseFixedSize, AcceptsWidthXHeightFromOneTo16384) {
    const struct {
        const char* text;
        std::optional<FixedSize> size;
    } cases[] = {
        {"1280 x 720", FixedSize{1280, 720}},
        {"1920\u00d71080", FixedSize{1920, 1080}},
        {"800X600", FixedSize{800, 600}},
        {"+640x480", FixedSize{640, 480}},
        {"1x16384", FixedSize{1, 16384}},
        {"0x100", std::nullopt},
        {"100x", std::nullopt},
        {"x100", std::nullopt},
        {"16385x10", std::nullopt},
        {"-5x10", std::nullopt},
        {"1280 by 720", std::nullopt},
        {"1280\tx720", std::nullopt},
        {"++5x5", std::nullopt},
        {"99999999999x5", std::nullopt},
        {"10x10x10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_fixed_size(c.text), c.size);
    }
    // In a list, an entry that does not parse is dropped and the others keep their order.
    EXPECT_EQ(parse_fixed_sizes({"1x2", "bad", "3 x 4"}), (std::vector<FixedSize>{{1, 2}, {3, 4}}));
}

TEST(ConfigNormalize, FixedSizesKeepTheirTextAndTheFirstNine) {
    Config config;
    config.capture.fixed_sizes = {"1x1", "bad", "2 x 2"};
    // With these, the list has thirteen entries, of which twelve are valid.
    for (int i = 3; i <= 12; ++i)
        config.capture.fixed_sizes.push_back(std::to_string(i) + "x" + std::to_string(i));
    const auto sizes = Config::normalize(config).capture.fixed_sizes;
    // Bad entries are removed before the cut to nine. Cutting first would keep "bad" among the
    // nine and end with eight sizes, the last being 8x8.
    ASSERT_EQ(sizes.size(), 9u);
    EXPECT_EQ(sizes[0], "1x1");
    // The text stays as it was typed, with its spaces, and is not rewritten from the parsed
    // numbers.
    EXPECT_EQ(sizes[1], "2 x 2");
    EXPECT_EQ(sizes[8], "9x9");
}

// A drive path needs a letter, a colon and a separator, so "C:" and "C:Shots" fail. A share path
// needs both server and share, so "\\ab" fails, and the "\\?\" and "\\.\" prefixes are refused.
// Either slash works. Blanks around the path are ignored, and U+0085 counts as one at the end but
// as a forbidden control character in the middle.
TEST(IsAbsoluteDir, DriveAndSharePathsOnly) {
    const struct {
        const char* text;
        bool absolute;
    } cases[] = {
        {"D:\\Shots", true},         {"d:/shots", true},
        {"\\\\server\\share", true}, {"  C:\\x  ", true},
        {"//srv/s", true},           {"Shots", false},
        {"\\Shots", false},          {"C:", false},
        {"C:Shots", false},          {"\\\\?\\C:\\x", false},
        {"\\\\.\\pipe", false},      {"C:\\a|b", false},
        {"C:\\a\x01", false},        {"C:\\a:b", false},
        {"\\\\ab", false},           {"1:\\x", false},
        {"C:\\\u00e9\u4e2d", true},  {"C:\\a\u0085b", false},
        {"C:\\a\u0085", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_absolute_dir(c.text), c.absolute);
    }
}

TEST(CleanAppNames, TrimsRemovesControlsCutsAndLimits) {
    const std::vector<std::string> given = {"   ", "\x01\x02", std::string(100, 'a'), "\x01 keep",
                                            " b.exe "};
    // The control character goes first and the blank behind it is trimmed afterwards, so "\x01
    // keep" becomes "keep". Names with nothing left are dropped, and the hundred letters are cut
    // to 80.
    EXPECT_EQ(clean_app_names(given),
              (std::vector<std::string>{std::string(80, 'a'), "keep", "b.exe"}));
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) many.push_back(i == 3 ? " " : "app" + std::to_string(i));
    const auto kept = clean_app_names(many);
    ASSERT_EQ(kept.size(), 50u);
    // The blank at position 3 does not use up a place: app0 to app2 and app4 to app50 make exactly
    // 50 names.
    EXPECT_EQ(kept.back(), "app50");
}

TEST(CleanAppNames, CleaningAgainChangesNothing) {
    // Blanks that only a removed control character or the cut brings to an
    // end are trimmed as well.
    const std::vector<std::string> given = {"\x01 keep",      "keep \x7f",
                                            "\x01\u3000\x02", std::string(79, 'a') + " b",
                                            " \x01 x \x02 ",  std::string(81, 'c')};
    // The fourth entry is 79 letters, a blank and "b". Cutting at 80 leaves the blank at the end,
    // and trimming it gives 79 letters. The third entry holds only a wide space between control
    // characters, so it disappears and six names become five.
    const std::vector<std::string> once = clean_app_names(given);
    EXPECT_EQ(once, (std::vector<std::string>{"keep", "keep", std::string(79, 'a'), "x",
                                              std::string(80, 'c')}));
    EXPECT_EQ(clean_app_names(once), once);
}

// Runs the ids through a whole normalise and returns them in rule order, so the tests below can
// compare plain lists.
std::vector<std::string> ids_after_normalize(const std::vector<std::string>& ids) {
    Config config;
    for (const auto& id : ids) {
        Workflow rule;
        rule.id = id;
        config.workflows.push_back(rule);
    }
    std::vector<std::string> out;
    for (const auto& rule : Config::normalize(config).workflows) out.push_back(rule.id);
    return out;
}

// The first holder keeps its id. A repeat gets "wf-", its position counted from 1, and a counter
// that starts one below that position: the third "a" becomes "wf-3-2".
TEST(ConfigNormalize, WorkflowsAreCutAndTheirIdsMadeUnique) {
    EXPECT_EQ(ids_after_normalize({"a", "a", "a"}),
              (std::vector<std::string>{"a", "wf-2-1", "wf-3-2"}));
    // An empty id becomes "wf-" and its position. Rules are handled in order, so the generated
    // "wf-1" comes first and the third rule, which really had that id, must change.
    EXPECT_EQ(ids_after_normalize({"", "", "wf-1"}),
              (std::vector<std::string>{"wf-1", "wf-2", "wf-3-2"}));
    // Only the first 20 of the 25 rules are kept.
    EXPECT_EQ(ids_after_normalize(std::vector<std::string>(25, "")).size(), 20u);
}

TEST(ConfigNormalize, TakenGeneratedIdsCountOn) {
    // "wf-3-2" is already taken when the third rule needs a new id.
    EXPECT_EQ(ids_after_normalize({"wf-3-2", "a", "a"}),
              (std::vector<std::string>{"wf-3-2", "a", "wf-3-3"}));
    // Rule 2 tries "wf-2-1", finds it taken and uses "wf-2-2". That in turn makes the given id of
    // rule 3 a repeat, so it becomes "wf-3-2".
    EXPECT_EQ(ids_after_normalize({"wf-2-1", "wf-2-1", "wf-2-2", "wf-2-1"}),
              (std::vector<std::string>{"wf-2-1", "wf-2-2", "wf-3-2", "wf-4-3"}));
}

// A folder that is not absolute is emptied, but its step stays, so the number and order of the
// steps do not change.
TEST(ConfigNormalize, SaveStepsKeepOnlyAbsoluteFolders) {
    Config config;
    Workflow rule;
    rule.steps = {{Step::Save{"Shots"}},
                  {Step::Save{"D:\\Shots"}},
                  {Step::Save{""}},
                  {Step::Save{"C:\\a|b"}}};
    config.workflows = {rule};
    const auto steps = Config::normalize(config).workflows[0].steps;
    EXPECT_EQ(
        steps,
        (std::vector<Step>{
            {Step::Save{""}}, {Step::Save{"D:\\Shots"}}, {Step::Save{""}}, {Step::Save{""}}}));
}

}  // namespace
}  // namespace mv_core::config
