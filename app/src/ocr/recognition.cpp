/*
 * Connects the general recognizer to this application's state. recognize_image fills a context
 * with callbacks for the language, line joining and actions, then runs it with the backend chosen
 * for the state. Settings are read through the callbacks when they are called, not copied when the
 * context is made. The functions here take the config and locale locks themselves, for short reads
 * only, so callers must not already hold them.
 */
#include "app/src/ocr/recognition.h"

#include <mutex>
#include <shared_mutex>

#include "app/src/state/app_state.h"
#include "mv-core/src/text/white_space.h"
#include "mv-ocr/src/actions/smart_actions.h"
#include "mv-ocr/src/recognition/recognize_image.h"

namespace mirvane_lib::ocr {
namespace {

using mv_ocr::recognition::ResultAction;

// Replaces each action's kind by its name and copies its texts, so the results do not depend on
// `found` staying alive.
std::vector<ResultAction> result_actions(const std::vector<mv_ocr::actions::SmartAction>& found) {
    std::vector<ResultAction> out;
    out.reserve(found.size());
    for (const auto& action : found) {
        out.push_back({std::string(mv_ocr::actions::action_kind_name(action.kind)), action.text,
                       action.value});
    }
    return out;
}

}  // namespace

std::vector<ResultAction> text_actions(std::string_view text) {
    return result_actions(mv_ocr::actions::text_actions(text));
}

mv_ocr::engine::Backend& backend(state::AppState& state) {
    // A recognizer set in the state wins; platform_backend is not even called then, so the
    // platform's one is not created on this path.
    return state.ocr_backend != nullptr ? *state.ocr_backend : platform_backend();
}

std::string preferred_language(const state::AppState& state) {
    std::string setting;
    {
        // The setting is copied and the lock released at the end of this block, so the config and
        // locale locks are never held together here.
        std::shared_lock lock(state.config_lock);
        setting = state.config.capture.ocr_language;
    }
    // The interface language matters only when no language is configured,
    // so the locale lock is taken only then.
    if (!mv_core::text::trim_unicode_space(setting).empty()) {
        // Trimming is used only for the test; the setting is passed on as written, with any
        // surrounding spaces.
        return mv_ocr::recognition::preferred_language(setting, "");
    }
    std::string interface_language;
    {
        std::shared_lock lock(state.locale_lock);
        interface_language = state.locale.code();
    }
    return mv_ocr::recognition::preferred_language(setting, interface_language);
}

mv_core::Result<OcrResult, std::string> recognize_image(state::AppState& state,
                                                        const mv_core::image::Image& image) {
    mv_ocr::recognition::RecognitionContext context;
    // The callbacks hold `state` by reference, so it must outlive the context, which lasts for
    // this call.
    context.preferred_language = [&state] { return preferred_language(state); };
    context.keep_lines = [&state] {
        std::shared_lock lock(state.config_lock);
        return state.config.capture.ocr_keep_lines;
    };
    // QR payloads and plain text have separate finders, but both end in result_actions and so give
    // actions of the same form.
    context.qr_actions = [](const std::vector<std::string>& payloads) {
        return result_actions(mv_ocr::actions::qr_actions(payloads));
    };
    context.text_actions = [](std::string_view text) { return text_actions(text); };
    return mv_ocr::recognition::recognize_image(context, backend(state), image);
}

}  // namespace mirvane_lib::ocr
