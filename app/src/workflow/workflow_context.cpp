/*
 * Holds what the steps of a pass share: the effects that work on any platform, the working image
 * with its PNG, and the recognised text. The PNG is encoded on first request and dropped whenever
 * the image is replaced, so current_png() cannot answer bytes of an older image. start_rule()
 * clears what belongs to one rule but keeps the text, which belongs to the capture.
 */
#include "app/src/workflow/workflow_context.h"

#include <chrono>

#include "app/src/state/error_key.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-ocr/src/recognition/ocr_result.h"
#include "mv-ocr/src/redact/boxes.h"

namespace mirvane_lib::workflow {
namespace {

std::vector<SensitiveBox> find_sensitive_boxes(const mv_ocr::recognition::OcrResult& result,
                                               float margin) {
    // The finder reads lines of its own shape.
    std::vector<mv_ocr::redact::OcrLine> lines;
    lines.reserve(result.lines.size());
    for (const auto& line : result.lines) {
        mv_ocr::redact::OcrLine copy{line.text, {}};
        copy.words.reserve(line.words.size());
        for (const auto& word : line.words) {
            copy.words.push_back({word.text, word.x, word.y, word.w, word.h});
        }
        lines.push_back(std::move(copy));
    }
    std::vector<SensitiveBox> boxes;
    for (const auto& box : mv_ocr::redact::redact_boxes(lines, margin)) {
        boxes.push_back({box.x, box.y, box.w, box.h});
    }
    return boxes;
}

}  // namespace

// Calling an effect left unset here throws std::bad_function_call, so the caller fills in the
// clipboard and pin effects before running steps that use them.
StepEffects portable_effects() {
    StepEffects effects;
    effects.recognize = ocr::capture_text;
    effects.sensitive_boxes = find_sensitive_boxes;
    effects.encode_png = [](const mv_core::image::ImageView& view) {
        return mv_core::image::png::encode_png(view);
    };
    effects.file_steps = capture::system_file_steps();
    effects.now_ms = [] {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
        // A system clock set before 1970 gives 0 rather than a negative time.
        return ms < 0 ? std::int64_t{0} : static_cast<std::int64_t>(ms);
    };
    effects.log = [](mv_core::log::Level level, std::string_view target, std::string_view message) {
        mv_core::log::log(level, target, message);
    };
    return effects;
}

void WorkflowContext::set_working_image(mv_core::image::Image changed) {
    working_image = std::move(changed);
    working_png.reset();
}

void WorkflowContext::start_rule() {
    working_image.reset();
    working_png.reset();
    saved_path.reset();
}

mv_core::Result<SharedOcrResult, std::string> cached_ocr(WorkflowContext& context) {
    if (context.ocr) return context.ocr;
    auto recognised = context.effects.recognize(context.state, *context.record, &context.image);
    if (!recognised) return std::move(recognised).error();
    // Turning an empty pointer into an error here lets callers dereference a successful result
    // without a test of their own.
    if (!*recognised) return std::string("ocr.failed");  // a recogniser that answered nothing
    context.ocr = *recognised;
    return context.ocr;
}

mv_core::Result<std::span<const std::uint8_t>, std::string> current_png(WorkflowContext& context) {
    // Borrowed from the record, which the context's shared pointer keeps alive.
    if (!context.working_image) return std::span<const std::uint8_t>(context.record->png);
    if (!context.working_png) {
        auto encoded = context.effects.encode_png(context.working_image->view());
        if (!encoded) return state::error_key(std::move(encoded).error());
        // Stored in the context before the span is made, so the bytes outlive this call. A failure
        // above stores nothing, and the next call encodes again.
        context.working_png = std::move(encoded).value();
    }
    return std::span<const std::uint8_t>(*context.working_png);
}

// Own row 12 with duplicate 5 gives 12; a duplicate of 5 alone gives 5. With neither there is no
// row, which the history steps report as "history.paused".
std::optional<std::int64_t> capture_links(const capture::CaptureRecord& record) {
    const capture::CaptureRecordChanges now = record.changes();
    if (now.history_id) return now.history_id;
    return now.duplicate_of;
}

}  // namespace mirvane_lib::workflow
