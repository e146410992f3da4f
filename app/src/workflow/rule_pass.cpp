/*
 * Takes the enabled rules from a settings snapshot, matches each against the capture's source and
 * runs the steps of those that match. One context serves the whole pass: recognised text is shared
 * between rules, while start_rule() drops the image and saved path left by the rule before. A
 * failing step only turns the notice to partial. The notice is set before the record's result is
 * taken for the last event.
 */
#include "app/src/workflow/rule_pass.h"

#include "app/src/capture/naming_facts.h"
#include "app/src/state/app_state.h"
#include "app/src/workflow/run_step.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::workflow {
namespace {

using mv_core::config::MatchContext;
using mv_core::config::MatchOutcome;
using mv_core::config::Workflow;
using mv_core::log::format_text;
using mv_core::log::Level;

// Whether the rule applies. The text is recognised only for a rule that
// all its other conditions already admit; none when it could not be
// recognised (logged).
std::optional<bool> rule_matches(WorkflowContext& context, const Workflow& rule,
                                 MatchContext facts) {
    const MatchOutcome outcome = rule.when.matches(facts);
    if (outcome != MatchOutcome::NeedsText) return outcome == MatchOutcome::Match;
    auto recognised = cached_ocr(context);
    if (!recognised) {
        context.effects.log(
            Level::Warn, kLogTarget,
            format_text("workflow '{}': text unavailable ({})", rule.name, recognised.error()));
        return std::nullopt;
    }
    // `facts` is this call's own copy, so the text does not reach the facts of the next rule; that
    // rule asks again and gets the text from the context.
    facts.text = (*recognised)->text;  // the result lives in the context
    // With the text filled in, anything but Match counts as no match, a second NeedsText included.
    return rule.when.matches(facts) == MatchOutcome::Match;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace

std::vector<std::string> run_rules(state::AppState& state,
                                   const std::shared_ptr<capture::CaptureRecord>& record,
                                   const mv_core::image::Image& image,
                                   mv_core::overlay::AfterCapture after, const StepEffects& effects,
                                   const PassEvents& events) {
    // A fresh snapshot: a rule saved while the capture was processed applies.
    std::vector<Workflow> rules = state.config_snapshot().workflows;
    std::erase_if(rules, [](const Workflow& rule) { return !rule.enabled || rule.steps.empty(); });
    if (rules.empty()) return {};

    const bool from_window = record->source.kind == capture::CaptureSource::Kind::Window;
    MatchContext facts;
    // The real title, whether or not the history keeps titles.
    facts.app = from_window ? std::string_view(record->source.window.process) : "";
    facts.title = from_window ? std::string_view(record->source.window.title) : "";
    facts.source = capture::source_word(record->source);

    WorkflowContext context(state, record, image, effects);
    std::vector<std::string> ran;
    bool partial = false;
    for (const Workflow& rule : rules) {
        const std::optional<bool> matched = rule_matches(context, rule, facts);
        // Text that could not be recognised skips the rule just as a mismatch does, and does not
        // make the pass partial.
        if (!matched || !*matched) continue;
        context.start_rule();
        for (const mv_core::config::Step& step : rule.steps) {
            StepResult result = run_step(context, step);
            if (result) continue;
            partial = true;
            effects.log(Level::Warn, kLogTarget,
                        format_text("workflow '{}' step {} failed: {}", rule.name,
                                    step.debug_text(), result.error()));
        }
        effects.log(Level::Info, kLogTarget,
                    format_text("workflow '{}' ran ({} steps)", rule.name, rule.steps.size()));
        // A rule is listed once its steps were tried, even if every one of them failed.
        ran.push_back(rule.name);
    }
    // When no rule ran, the record's notice stays as it was and the pages hear nothing.
    if (ran.empty()) return ran;

    // One failed step marks the whole pass: A clean and B with a failure give "workflow.partial:A,
    // B".
    record->set_notice(std::string(partial ? "workflow.partial:" : "workflow.done:") + joined(ran));
    if (events.preview_open()) {
        // Record 7 gives "id=7", or "id=7&view=text" when the capture was taken for its text.
        std::string query = "id=" + std::to_string(record->id);
        if (after == mv_core::overlay::AfterCapture::Text) query += "&view=text";
        events.preview_show(query);
    }
    events.capture_done(record->result());
    return ran;
}

}  // namespace mirvane_lib::workflow
