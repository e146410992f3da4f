// Repair of workflow rules, their conditions, and the excluded-application
// test.
#include <algorithm>
#include <string>

#include "mv-core/src/config/config.h"
#include "mv-core/src/config/text_checks.h"
#include "mv-core/src/config/workflow.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::config {

// The match against these words is exact and case-sensitive, so a rule holding "Region" loses that
// word in normalize.
const std::vector<std::string_view> kSourceWords = {"all", "region", "window", "scroll", "monitor"};

namespace {

constexpr std::size_t kMaxSteps = 12;

// The empty check is needed because all_of is true for an empty range.
bool is_valid_id(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-';
    });
}

// The step repaired, or none when it is to be removed.
std::optional<Step> repair_step(Step step) {
    if (auto* resize = std::get_if<Step::Resize>(&step.value)) {
        // A limit of 63 removes the step, 64 stays, and 20000 is lowered to 16384.
        if (resize->max < 64) return std::nullopt;
        resize->max = std::min<std::uint32_t>(resize->max, 16384);
    } else if (auto* tag = std::get_if<Step::Tag>(&step.value)) {
        tag->tag = clean_text(tag->tag, 40);
        if (tag->tag.empty()) return std::nullopt;
    } else if (auto* collection = std::get_if<Step::Collection>(&step.value)) {
        collection->name = clean_text(collection->name, 80);
        if (collection->name.empty()) return std::nullopt;
    } else if (auto* save = std::get_if<Step::Save>(&step.value)) {
        save->folder = clean_text(save->folder, 260);  // empty: the output folder
    }
    // Kinds without a payload, such as Pin, match no branch and come back unchanged.
    return step;
}

bool is_blank(std::string_view text) { return text::trim_unicode_space(text).empty(); }

}  // namespace

Workflow Workflow::normalize(Workflow rule, std::size_t position) {
    const std::string number = std::to_string(position + 1);
    rule.name = clean_text(rule.name, 60);
    if (rule.name.empty()) rule.name = "Workflow " + number;
    rule.id = clean_text(rule.id, 40);
    // An unusable id is replaced whole, not stripped of its bad characters: "my_rule" at position
    // 2 becomes "wf-3".
    if (!is_valid_id(rule.id)) rule.id = "wf-" + number;

    rule.when.app = clean_text(rule.when.app, 80);
    rule.when.title_contains = clean_text(rule.when.title_contains, 120);
    rule.when.text_contains = clean_text(rule.when.text_contains, 120);
    // A list left empty here no longer restricts the source, since matches skips the test for an
    // empty list.
    std::erase_if(rule.when.sources, [](const std::string& word) {
        return std::find(kSourceWords.begin(), kSourceWords.end(), word) == kSourceWords.end();
    });

    std::vector<Step> kept;
    for (Step& step : rule.steps) {
        // Only kept steps count towards the limit: of 14 steps with two unusable ones, the other
        // 12 all stay.
        if (kept.size() == kMaxSteps) break;
        if (auto repaired = repair_step(std::move(step))) kept.push_back(std::move(*repaired));
    }
    rule.steps = std::move(kept);
    return rule;
}

// The text comes last so that NeedsText is answered only when recognised text can still decide the
// result.
MatchOutcome Conditions::matches(const MatchContext& context) const {
    if (!is_blank(app)) {
        const std::string wanted = normalize_app(app);
        // A condition such as ".exe" is not blank but has an empty normal form. Without the first
        // test it would equal the empty form of a capture that has no window.
        if (wanted.empty() || wanted != normalize_app(context.app)) return MatchOutcome::NoMatch;
    }
    if (!is_blank(title_contains) && !contains_any(context.title, title_contains)) {
        return MatchOutcome::NoMatch;
    }
    if (!sources.empty() &&
        std::find(sources.begin(), sources.end(), context.source) == sources.end()) {
        return MatchOutcome::NoMatch;
    }
    if (is_blank(text_contains)) return MatchOutcome::Match;
    // Only an absent text asks for recognition; a text that is present but empty goes on to the
    // term test.
    if (!context.text) return MatchOutcome::NeedsText;
    return contains_any(*context.text, text_contains) ? MatchOutcome::Match : MatchOutcome::NoMatch;
}

// Both names go through normalize_app, as in Conditions::matches, so the list and the rules
// compare names in the same form.
bool PrivacyOptions::is_excluded(std::string_view app) const {
    const std::string form = normalize_app(app);
    if (form.empty()) return false;  // blank, or ".exe" alone
    return std::any_of(excluded_apps.begin(), excluded_apps.end(), [&](const std::string& entry) {
        const std::string entry_form = normalize_app(entry);
        return !entry_form.empty() && entry_form == form;
    });
}

}  // namespace mv_core::config
