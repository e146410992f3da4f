#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mv-ocr/src/actions/smart_actions.h"
#include "mv-ocr/src/pattern/pattern.h"
#include "mv-ocr/src/redact/rules.h"

namespace mv_ocr::pattern {
namespace {

struct DifferentialCase {
    const char* text;
    const char* expected;
};

#include "mv-ocr/tests/pattern/differential_cases.inc"

// The same form as the table's: "index:[s,e|g1s,g1e|-]…" per pattern with
// matches, ";"-separated; rules have no capture groups.
std::string describe(std::string_view text) {
    std::string out;
    const auto add = [&](std::size_t index, const Pattern& pattern, bool with_groups) {
        const std::vector<Match> matches = pattern.find_all(text);
        if (matches.empty()) return;
        if (!out.empty()) out += ';';
        out += std::to_string(index) + ':';
        for (const Match& match : matches) {
            out += '[';
            const std::size_t groups = with_groups ? match.groups.size() : 1;
            for (std::size_t g = 0; g < groups; ++g) {
                if (g > 0) out += '|';
                if (!match.groups[g]) {
                    out += '-';
                    continue;
                }
                out += std::to_string(match.groups[g]->start) + ',' +
                       std::to_string(match.groups[g]->end);
            }
            out += ']';
        }
    };
    const auto& rules = redact::rule_table();
    for (std::size_t i = 0; i < rules.size(); ++i) add(i, rules[i].pattern, false);
    const auto& actions = actions::pattern_table();
    for (std::size_t i = 0; i < actions.size(); ++i) add(rules.size() + i, actions[i], true);
    return out;
}

TEST(PatternDifferential, TableWasMadeWithTheseExactPatterns) {
    ASSERT_EQ(std::size(kRuleSources), redact::rule_sources().size());
    for (std::size_t i = 0; i < std::size(kRuleSources); ++i)
        EXPECT_EQ(kRuleSources[i], redact::rule_sources()[i]) << i;
    ASSERT_EQ(std::size(kActionSources), actions::pattern_sources().size());
    for (std::size_t i = 0; i < std::size(kActionSources); ++i)
        EXPECT_EQ(kActionSources[i], actions::pattern_sources()[i]) << i;
}

// Python's regex module, with ASCII classes over bytes for the rules and
// Unicode classes over characters for the actions, found these matches.
TEST(PatternDifferential, MatchesAgreeWithPythonRegex) {
    EXPECT_GE(std::size(kDifferentialCases), 2000u);
    std::size_t with_matches = 0;
    for (const DifferentialCase& c : kDifferentialCases) {
        EXPECT_EQ(describe(c.text), c.expected) << "text: " << c.text;
        if (*c.expected != '\0') ++with_matches;
    }
    // Most strings hold something to find, or the table would prove little.
    EXPECT_GT(with_matches, std::size(kDifferentialCases) / 2);
}

}  // namespace
}  // namespace mv_ocr::pattern
