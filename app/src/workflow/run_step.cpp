/*
 * Sends each step to the function for its kind and holds the shorter steps itself. Redact and
 * resize replace the rule's working image, and later steps read it through current_image() and
 * current_png(), so the order of steps in a rule decides which pixels are copied, saved or pinned.
 * Steps that need text share the one recognition kept in the context. A failure comes back as a
 * string and leaves it to the caller whether to go on.
 */
#include "app/src/workflow/run_step.h"

#include <algorithm>
#include <type_traits>

#include "app/src/capture/view_values.h"
#include "app/src/state/error_key.h"
#include "app/src/workflow/redact_area.h"
#include "app/src/workflow/step_kinds.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/resize.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::workflow {
namespace {

using mv_core::config::Step;
using mv_core::image::Image;

constexpr float kRedactMargin = 3.0f;

StepResult run_redact(WorkflowContext& context) {
    auto recognised = cached_ocr(context);
    if (!recognised) return std::move(recognised).error();
    const std::vector<SensitiveBox> boxes =
        context.effects.sensitive_boxes(**recognised, kRedactMargin);
    // Without boxes the working image is left unset or as it was, so a PNG already at hand is used
    // again instead of being encoded anew.
    if (boxes.empty()) return {};

    // The rule's working image is changed in place; the captured pixels are
    // copied only when the rule has not changed them yet.
    Image target = context.working_image ? std::move(*context.working_image) : context.image;
    // Boxes are in captured pixels, but an earlier resize may have shrunk the target: from 2000 to
    // 1000 pixels wide the scale is 0.5, and a box at x 300 lands at 150.
    const float scale =
        static_cast<float>(target.width()) / static_cast<float>(context.image.width());
    for (const SensitiveBox& box : boxes) {
        const PixelateArea area = pixelate_area(box, scale);
        target.pixelate(area.rect, area.block);
    }
    // Needed even though the pixels were changed in place: the image was moved out of the context,
    // and this call also drops the PNG encoded before the redaction, which a later copy or save
    // would otherwise still use.
    context.set_working_image(std::move(target));
    return {};
}

StepResult run_resize(WorkflowContext& context, const Step::Resize& step) {
    const Image& current = context.current_image();
    // Only shrinks: with a limit of 1000, an 800 by 600 image returns here unchanged, while 1600
    // by 900 goes on to be resized.
    if (std::max(current.width(), current.height()) <= step.max) return {};
    context.set_working_image(mv_core::image::resize_to_fit(current.view(), step.max, step.max));
    return {};
}

// The text itself is not used here; the step's effect is the result left in the context for later
// steps and rules.
StepResult run_ocr(WorkflowContext& context) {
    auto recognised = cached_ocr(context);
    if (!recognised) return std::move(recognised).error();
    return {};
}

StepResult run_copy_image(WorkflowContext& context) {
    // Fetched before the clipboard is touched, so an encoding failure leaves its contents alone.
    // Nothing below replaces the working image, so the bytes stay valid until they are put.
    auto png = current_png(context);
    if (!png) return std::move(png).error();
    const std::vector<std::uint8_t> dib = mv_core::image::to_dib(context.current_image().view());
    auto put = context.effects.put_image(dib, *png);
    if (!put) return state::error_key(std::move(put).error());
    return {};
}

StepResult run_copy_path(WorkflowContext& context) {
    // The file this rule saved goes before the capture's own file; with neither, the step fails
    // and the clipboard is not written.
    std::optional<std::filesystem::path> path = context.saved_path;
    if (!path) path = context.record->saved_path_copy();
    if (!path) return std::string("error.save");
    auto put = context.effects.put_text(capture::path_display_text(*path));
    if (!put) return state::error_key(std::move(put).error());
    return {};
}

StepResult run_copy_text(WorkflowContext& context) {
    auto recognised = cached_ocr(context);
    if (!recognised) return std::move(recognised).error();
    const std::string& text = (*recognised)->text;
    if (text.empty()) return {};  // the clipboard keeps what it holds
    auto put = context.effects.put_text(text);
    if (!put) return state::error_key(std::move(put).error());
    return {};
}

}  // namespace

StepResult run_step(WorkflowContext& context, const Step& step) {
    return std::visit(
        [&](const auto& kind) -> StepResult {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Step::Redact>) {
                return run_redact(context);
            } else if constexpr (std::is_same_v<Kind, Step::Resize>) {
                return run_resize(context, kind);
            } else if constexpr (std::is_same_v<Kind, Step::Ocr>) {
                return run_ocr(context);
            } else if constexpr (std::is_same_v<Kind, Step::Tag>) {
                return run_tag(context, kind);
            } else if constexpr (std::is_same_v<Kind, Step::Favorite>) {
                return run_favorite(context);
            } else if constexpr (std::is_same_v<Kind, Step::Collection>) {
                return run_collection(context, kind);
            } else if constexpr (std::is_same_v<Kind, Step::Save>) {
                return run_save(context, kind);
            } else if constexpr (std::is_same_v<Kind, Step::CopyImage>) {
                return run_copy_image(context);
            } else if constexpr (std::is_same_v<Kind, Step::CopyPath>) {
                return run_copy_path(context);
            } else if constexpr (std::is_same_v<Kind, Step::CopyText>) {
                return run_copy_text(context);
            } else {
                // A kind added to the variant without a branch above stops the build here instead
                // of running as a pin.
                static_assert(std::is_same_v<Kind, Step::Pin>);
                return run_pin(context);
            }
        },
        step.value);
}

}  // namespace mirvane_lib::workflow
