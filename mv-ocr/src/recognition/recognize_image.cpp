/*
 * Turns an image into text and suggested actions with two readers: QR decoding runs first, then
 * the text engine. The QR payloads stand in for the text when the engine fails or reads only
 * blanks. Otherwise the recognised lines are trimmed, joined and passed to the context, which
 * finds further actions in them.
 */
#include "mv-ocr/src/recognition/recognize_image.h"

#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/white_space.h"
#include "mv-ocr/src/engine/recognize.h"
#include "mv-ocr/src/qr/decode.h"

namespace mv_ocr::recognition {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::string preferred_language(std::string_view ocr_language_setting,
                               std::string_view interface_language) {
    const std::string_view chosen = mv_core::text::trim_unicode_space(ocr_language_setting);
    if (!chosen.empty()) return std::string(chosen);
    return interface_language == "ko" ? "ko" : "en-US";
}

mv_core::Result<OcrResult, std::string> recognize_image(const RecognitionContext& context,
                                                        engine::Backend& backend,
                                                        const mv_core::image::Image& image) {
    // Held until the function returns, so both readers and the context's callbacks run under it.
    std::lock_guard lock(ocr_lock());
    const std::string language = context.preferred_language();
    const std::vector<std::string> payloads = qr::decode_qr_codes(image);
    const std::vector<ResultAction> qr =
        payloads.empty() ? std::vector<ResultAction>{} : context.qr_actions(payloads);

    auto output = engine::recognize(backend, image.view(), language);
    if (!output) {
        // Payloads already read turn an engine failure into a success without lines or language.
        if (!payloads.empty()) {
            return OcrResult{join(payloads, "\n"), {}, {}, 0.0f, qr, false};
        }
        mv_core::log::log_warn("mirvane_lib::ocr", output.error());
        // The key depends on the wording of the engine's error, so that text and this search must
        // change together.
        if (output.error().find("language pack") != std::string::npos) {
            return std::string(kNoLanguageKey);
        }
        return std::string(kFailedKey);
    }

    std::vector<std::string> kept;
    // Trimming and dropping blank lines affects the joined text only; the result carries
    // output->lines as the engine gave them.
    for (const OcrLine& line : output->lines) {
        const std::string_view text = mv_core::text::trim_unicode_space(line.text);
        if (!text.empty()) kept.emplace_back(text);
    }
    std::string text = join(kept, context.keep_lines() ? "\n" : " ");
    std::vector<ResultAction> actions = qr;
    if (mv_core::text::trim_unicode_space(text).empty()) {
        if (!payloads.empty()) text = join(payloads, "\n");
    } else {
        // Actions of QR codes stay in front of those found in the text.
        auto found = context.text_actions(text);
        actions.insert(actions.end(), found.begin(), found.end());
    }
    return OcrResult{std::move(text), std::move(output->lines), std::move(output->language),
                     output->ms,      std::move(actions),       false};
}

}  // namespace mv_ocr::recognition
