/*
 * Turns a recorded step into one line of text. describe_step first settles the window's name, then
 * lets the action, the label and that name pick a phrase, and finally fills the phrase's
 * placeholders. The name is worked out first because whether it is empty decides between two of
 * the click phrases.
 */
#include "mv-core/src/steps/describe.h"

#include "mv-core/src/locale/locale.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::steps {
namespace {

// Merges several lambdas into one visitor, so std::visit picks the branch by the action's type and
// a new alternative without a branch fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The result refers into `phrases`, which must outlive its use. The lambdas spell out their return
// type because they would otherwise return copies.
const std::string& choose_phrase(const StepPhrases& phrases, const StepAction& action,
                                 const std::optional<std::string>& label,
                                 const std::string& window) {
    return std::visit(
        Overloaded{
            [&](const StepAction::Key&) -> const std::string& { return phrases.key; },
            [&](const StepAction::Window&) -> const std::string& { return phrases.window; },
            [&](const StepAction::Click& click) -> const std::string& {
                // Tested before double_click, so a right double click reads as a plain right
                // click. Middle clicks share the left button's phrases below.
                if (click.button == ClickButton::Right) {
                    return label ? phrases.right_click_label : phrases.right_click;
                }
                if (label && click.double_click) return phrases.double_click_label;
                if (label) return phrases.click_label;
                // Reached without a label, even for a double click, as no phrase exists for an
                // unlabelled one.
                return window.empty() ? phrases.click : phrases.click_window;
            },
        },
        action.value);
}

}  // namespace

StepPhrases StepPhrases::english() {
    // Positional: the order must match the field order of StepPhrases.
    return {"Click '{label}'", "Click in {window}",      "Click",         "Right-click '{label}'",
            "Right-click",     "Double-click '{label}'", "Press {combo}", "Switch to {window}"};
}

std::string app_stem(std::string_view app) {
    // A name that is just ".exe" becomes empty, which can leave window_name empty too.
    if (app.size() >= 4 && (app.ends_with(".exe") || app.ends_with(".EXE"))) app.remove_suffix(4);
    return std::string(app);
}

std::string window_name(std::string_view title, std::string_view app) {
    const std::string_view trimmed = text::trim_unicode_space(title);
    if (!trimmed.empty()) return std::string(trimmed);
    return app_stem(app);
}

std::string fill_template(std::string_view phrase, const std::optional<std::string>& label,
                          std::string_view window, std::string_view app, const StepAction& action) {
    const auto* key = std::get_if<StepAction::Key>(&action.value);
    std::string text = locale::replace_all(phrase, "{label}", label ? *label : std::string());
    text = locale::replace_all(text, "{window}", window);
    text = locale::replace_all(text, "{app}", app_stem(app));
    // Actions other than Key have no combination, so the placeholder vanishes, as {label} does
    // without a label.
    return locale::replace_all(text, "{combo}", key ? key->combo : std::string());
}

std::string describe_step(const StepPhrases& phrases, const StepAction& action,
                          const std::optional<std::string>& label, std::string_view title,
                          std::string_view app) {
    const std::string window = window_name(title, app);
    return fill_template(choose_phrase(phrases, action, label, window), label, window, app, action);
}

}  // namespace mv_core::steps
