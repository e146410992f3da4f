#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "mv-core/src/base/result.h"
#include "mv-ocr/src/actions/smart_actions.h"

// Opening a url, email or phone action with the program the system
// associates with it. Kind and value come from a page, so the value is
// tested again before anything reaches the shell; only http, https, mailto
// and tel targets ever do.
namespace mv_ocr::actions {

// The refusal the command answers.
inline constexpr std::string_view kNotAllowed = "not allowed";

// Opens a target with the shell's "open" verb; fails with the text to
// answer ("ShellExecute failed (…)").
using ShellOpen = std::function<mv_core::Status<std::string>(std::string_view target)>;

// Whether `action` is an e-mail action for the whole of `trimmed`.
bool action_matches(std::string_view trimmed, const SmartAction& action);

// The target to open for `kind` and `value` ("https://…", "mailto:…",
// "tel:…"), or none when either is refused.
std::optional<std::string> text_action_target(std::string_view kind, std::string_view value);

// Tests, then opens through `shell`. Fails with kNotAllowed, opening
// nothing, or with the shell's error text.
mv_core::Status<std::string> open_text_action(std::string_view kind, std::string_view value,
                                              const ShellOpen& shell);

}  // namespace mv_ocr::actions
