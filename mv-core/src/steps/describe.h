#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mv-core/src/steps/step_action.h"

// The one-line descriptions of recorded steps. Pure functions; any thread.
namespace mv_core::steps {

// The eight description templates in the interface language, read together
// from the locale keys "steps.say.<field>". Any of them may hold {label},
// {window}, {app} and {combo}.
struct StepPhrases {
    std::string click_label;         // "Click '{label}'"
    std::string click_window;        // "Click in {window}"
    std::string click;               // "Click"
    std::string right_click_label;   // "Right-click '{label}'"
    std::string right_click;         // "Right-click"
    std::string double_click_label;  // "Double-click '{label}'"
    std::string key;                 // "Press {combo}"
    std::string window;              // "Switch to {window}"

    // The English texts.
    static StepPhrases english();
};

// The application's executable name without a final ".exe" or ".EXE"
// (other spellings stay); a name shorter than four bytes stays whole.
std::string app_stem(std::string_view app);

// How a step names its window: the title trimmed, else the app's stem.
std::string window_name(std::string_view title, std::string_view app);

// The phrase with "{label}", "{window}", "{app}" and "{combo}" replaced in
// that order, each over the result of the one before.
std::string fill_template(std::string_view phrase, const std::optional<std::string>& label,
                          std::string_view window, std::string_view app, const StepAction& action);

// The step's description: the phrase its action and label call for, filled.
std::string describe_step(const StepPhrases& phrases, const StepAction& action,
                          const std::optional<std::string>& label, std::string_view title,
                          std::string_view app);

}  // namespace mv_core::steps
