/*
 * Builds the guide in memory from the session's stored PNGs. The locale texts are copied first;
 * then steps_lock is held until the bytes are finished. Both kinds of output get their pictures
 * from one function that decodes a step's PNG and marks the click on that copy. An archive encodes
 * each marked picture as PNG again, while the PDF writer is given the pixels page by page.
 */
#include "app/src/steps/export.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>

#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "app/src/steps/session.h"
#include "mv-core/src/exports/steps.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/output_file.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace mirvane_lib::steps {

namespace {

using mv_core::exports::ExportStep;
using mv_core::exports::StepsFormat;
using mv_core::image::Image;

// Equal to 16,384 by 16,384 pixels. Recorded screenshots stay far below it, as they are shrunk to
// at most 2,560 a side, about 6.5 million pixels.
constexpr std::uint64_t kMaxDecodePixels = 268'435'456;

// A step's screenshot decoded, with its click marked.
mv_core::Result<Image> marked_picture(const StepRecord& step) {
    auto picture = mv_core::image::png::decode_png(step.png, kMaxDecodePixels);
    if (!picture) return std::move(picture).error();
    // Steps without a click position keep a plain picture.
    if (step.point) draw_step_marker(*picture, *step.point);
    return picture;
}

// The PDF's pages, each decoded and marked when the writer asks for it, so
// that only the pictures of the pages being compressed are held.
class MarkedPages final : public mv_core::pdf::PageSource {
public:
    explicit MarkedPages(const std::vector<StepRecord>& steps) : steps_(steps) {}

    std::size_t page_count() const override { return steps_.size(); }
    // Keeps nothing between calls: each one decodes its own picture and hands it over, so a page
    // can be asked for in any order.
    mv_core::Result<mv_core::pdf::PagePixels> page(std::size_t index) const override {
        auto picture = marked_picture(steps_[index]);
        if (!picture) return std::move(picture).error();
        return mv_core::pdf::PagePixels::owned(std::move(*picture));
    }

private:
    // Borrowed, so the list must outlive this object and stay unchanged; build_steps_export
    // ensures it by holding steps_lock until the PDF is written.
    const std::vector<StepRecord>& steps_;
};

struct ArchiveTexts {
    mv_core::exports::StepsTexts texts;
    std::string lang;
};

// One lock covers all three reads, so the texts and the language code belong to the same language.
ArchiveTexts archive_texts(const state::AppState& state) {
    std::shared_lock lock(state.locale_lock);
    return {{state.locale.t("steps.stepN"), state.locale.t("steps.recordedAt")},
            state.locale.code()};
}

// Pdf is listed only so that the switch names each format; build_steps_export sends PDFs another
// way before this is called.
StepsFormat archive_format(ExportFormat format) {
    switch (format) {
        case ExportFormat::Markdown:
            return StepsFormat::Markdown;
        case ExportFormat::Images:
            return StepsFormat::Images;
        case ExportFormat::Html:
        case ExportFormat::Pdf:
            break;
    }
    return StepsFormat::Html;
}

// One picture that cannot be decoded or encoded ends the whole export with its error key. Decoded
// pixels last for one round of the loop; only the encoded PNGs pile up.
ExportBytes build_archive(const StepsSession& session, ExportFormat format,
                          const ArchiveTexts& texts, const mv_core::LocalTime& now) {
    std::vector<ExportStep> steps;
    steps.reserve(session.steps.size());
    for (const StepRecord& step : session.steps) {
        auto picture = marked_picture(step);
        if (!picture) return state::error_key(std::move(picture).error());
        auto png = mv_core::image::png::encode_png(picture->view());
        if (!png) return state::error_key(std::move(png).error());
        steps.push_back(ExportStep{std::move(*png), step.text, step.time, step.app, step.title,
                                   step.width, step.height});
    }
    // The time of the export, for the archive's entries; the recording's own start goes in
    // separately as session.started.
    const mv_core::exports::ZipTimestamp stamp{now.year, now.month,  now.day,
                                               now.hour, now.minute, now.second};
    auto archive =
        mv_core::exports::export_steps(session.title, std::move(steps), archive_format(format),
                                       session.started, texts.lang, texts.texts, stamp);
    if (!archive) return std::string("error.tooLarge");
    return std::move(*archive);
}

}  // namespace

std::optional<ExportFormat> parse_export_format(std::string_view format) {
    if (format == "html") return ExportFormat::Html;
    if (format == "md") return ExportFormat::Markdown;
    if (format == "images") return ExportFormat::Images;
    if (format == "pdf") return ExportFormat::Pdf;
    return std::nullopt;
}

std::string_view export_extension(ExportFormat format) {
    return format == ExportFormat::Pdf ? "pdf" : "zip";
}

float marker_scale(std::uint32_t width, std::uint32_t height) {
    const float longer = static_cast<float>(std::max(width, height));
    // Examples: 1920 x 1080 gives 1.0 and 2560 x 1440 about 1.33, while 1280 x 720 would give 0.67
    // and is raised to 0.75.
    return std::clamp(longer / 1920.0f, 0.75f, 2.0f);
}

void draw_step_marker(Image& picture, mv_core::Point click) {
    const float s = marker_scale(picture.width(), picture.height());
    // The centre of the clicked pixel.
    const float cx = static_cast<float>(click.x) + 0.5f;
    const float cy = static_cast<float>(click.y) + 0.5f;
    // Both rings share one radius and the red one is half as thick, so white must be drawn first;
    // in the other order it would cover the red. At scale 1 the radius is 22 pixels and the
    // thicknesses are 8 and 4.
    picture.draw_ring(cx, cy, 22.0f * s, 8.0f * s, 0xFFFFFF, 0.0f);
    picture.draw_ring(cx, cy, 22.0f * s, 4.0f * s, 0xEF4444, 0.18f);
}

ExportBytes build_steps_export(state::AppState& state, ExportFormat format,
                               const mv_core::LocalTime& now) {
    // The texts first, so the locale's lock is never taken inside the session's.
    const ArchiveTexts texts = archive_texts(state);
    // Held to the end of the function, since both ways below read the steps in place; edits and
    // newly recorded steps wait until the export is built.
    std::lock_guard lock(state.steps_lock);
    if (!state.steps || state.steps->steps.empty()) return std::string("steps.none");
    const StepsSession& session = *state.steps;
    if (format != ExportFormat::Pdf) return build_archive(session, format, texts, now);

    MarkedPages pages(session.steps);
    auto document = mv_core::pdf::write_pdf(pages, session.title);
    if (!document) return state::error_key(std::move(document).error());
    return std::move(*document);
}

}  // namespace mirvane_lib::steps
