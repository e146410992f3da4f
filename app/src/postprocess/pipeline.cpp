/*
 * Carries one capture from raw pixels to the window that shows it. process_capture encodes the
 * pixels, fills a CaptureRecord and hands it to keep_capture; the helpers then work on that same
 * record and leave their results in it, such as the notice, the history id and the copied flag.
 * The order of calls matters because later steps read what earlier ones left: the history row
 * takes the saved path, and the announcement is built from the record after text recognition has
 * set its notice. Everything outside the sequence is reached through the PipelineSystem functions.
 */
#include "app/src/postprocess/pipeline.h"

#include <memory>
#include <string>
#include <utility>

#include "app/src/capture/capture_result.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/capture/save_capture.h"
#include "app/src/history/store_capture.h"
#include "app/src/postprocess/history_row.h"
#include "app/src/postprocess/perf_line.h"
#include "app/src/postprocess/preview_queries.h"
#include "app/src/postprocess/settings_notes.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/base/elapsed.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/utf8.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::postprocess {

namespace {

using capture::CaptureRecord;
using mv_core::config::ClipboardMode;
using mv_core::config::Config;
using mv_core::log::format_text;

void log_save_failure(const mv_core::Error& error) {
    mv_core::log::log_warn(kLogTarget, format_text("auto save failed: {}", error.display()));
}

// Saves when the settings want a file, copies, and falls back to a file
// when the clipboard is busy, so the capture is never only in memory.
void save_and_copy(state::AppState& state, const Config& settings, CaptureRecord& record,
                   const std::shared_ptr<const mv_core::image::Image>& image,
                   const PipelineSystem& system) {
    // The file comes first because the copy may need its path. A failed save only sets a notice,
    // and the copy is still tried.
    if (needs_file(settings.output)) {
        if (auto saved = capture::save_capture(state, settings, record); !saved) {
            log_save_failure(saved.error());
            record.set_notice(state::error_key(std::move(saved).error()));
        }
    }

    const auto clip_started = system.monotonic_now();
    auto copied =
        system.copy(record, settings.output.copy_path_after_save, settings.output.clipboard, image);
    if (!copied) {
        mv_core::log::log_warn(kLogTarget,
                               format_text("clipboard failed: {}", copied.error().display()));
        // An existing file already serves as the fallback. Otherwise one is saved now, even with
        // auto_save off, which also gives a save that failed above and left no path a second try.
        if (record.saved_path_copy()) {
            record.set_notice("preview.clipboardFallback");
        } else if (capture::save_capture(state, settings, record)) {
            record.set_notice("preview.clipboardFallback");
        } else {
            // With neither clipboard nor file, the notice names the clipboard's error rather than
            // that of the save.
            record.set_notice(state::error_key(std::move(copied).error()));
        }
    }
    // The level is tested first so that no text is built for a line nobody logs. The end time is
    // read here, so after a failed copy the clip time includes the fallback save, while the first
    // save above is in no stage time.
    if (mv_core::log::enabled(mv_core::log::Level::Info)) {
        const float clip_ms = mv_core::ms_between(clip_started, system.monotonic_now());
        mv_core::log::log_info(kLogTarget, perf_line(record.mode, record.width, record.height,
                                                     record.perf, record.encode_ms, clip_ms));
    }
}

void pin_capture(state::AppState& state, const CaptureRecord& record,
                 const mv_core::image::Image& image, const PipelineSystem& system) {
    system.pin(image, record.rect);
    note_pinned(state);
}

void add_to_history(state::AppState& state, const Config& settings, CaptureRecord& record,
                    const mv_core::image::Image& image, const PipelineSystem& system) {
    // The row is built before the store is touched, so an excluded application's capture never
    // reaches it.
    auto row = history_row(record, settings.privacy, system.unix_ms_now());
    if (!row) {
        mv_core::log::log_info(kLogTarget, "history: capture not kept (excluded app)");
        return;
    }
    using mv_history::store::AddCaptureResult;
    using mv_history::store::HistoryResult;
    using mv_history::store::HistoryStore;
    const std::uint32_t keep = settings.history.keep;
    // The add and the trim to `keep` share one with_history call. The lambda borrows the image,
    // the PNG and the row by reference, so it must finish before this function returns.
    auto added =
        state::with_history(state, [&](HistoryStore& store) -> HistoryResult<AddCaptureResult> {
            return history::store_and_trim(store, image.view(), record.png, *row, keep);
        });
    if (!added) {
        mv_core::log::log_warn(kLogTarget, format_text("history add failed: {}", added.error()));
        return;
    }
    // Set only after a successful add; an excluded or failed capture leaves this function with
    // both untouched.
    record.set_history_id(added->item.id);
    record.set_duplicate_of(added->duplicate_of);
}

// Each way out sets one notice: the recognition error, "ocr.empty", the clipboard error, or the
// copied count.
void recognise_text(state::AppState& state, CaptureRecord& record,
                    const mv_core::image::Image& image, const PipelineSystem& system) {
    auto text = system.recognise(state, record, &image);
    if (!text) {
        record.set_notice(std::move(text).error());
        return;
    }
    const std::string& found = (*text)->text;
    // An empty result returns before put_text, so it does not replace what the clipboard holds.
    if (found.empty()) {
        record.set_notice("ocr.empty");
        return;
    }
    if (auto put = system.put_text(found); !put) {
        record.set_notice(state::error_key(std::move(put).error()));
        return;
    }
    // Set only once put_text has succeeded. The notice then carries the count after a colon: for a
    // count of 12 it reads "ocr.copied:12".
    record.copied.store(true);
    record.set_notice("ocr.copied:" + std::to_string(mv_core::text::count_chars(found)));
}

// The windows receive only the record's id in their query, and the two preview cards also the
// monitor of the capture. The editor gets no monitor.
void show(const CaptureRecord& record, AfterCapture after,
          const mv_core::config::CaptureOptions& options, const PipelineSystem& system) {
    switch (card_after(after, options)) {
        case Card::TextView:
            system.show_preview(capture_query(record.id, CardView::Text), record.monitor);
            break;
        case Card::Editor:
            system.open_editor(editor_query(record.id));
            break;
        case Card::Preview:
            system.show_preview(capture_query(record.id), record.monitor);
            break;
        case Card::Nothing:
            break;
    }
}

}  // namespace

// local_now and the clipboard, pin, window and workflow functions stay empty here. process_capture
// calls them without testing, and an empty std::function throws when called, so the caller must
// fill them first; monotonic_now has a default.
PipelineSystem portable_system() {
    PipelineSystem system;
    system.encode_png = [](const mv_core::image::ImageView& view) {
        return mv_core::image::png::encode_png(view);
    };
    system.unix_ms_now = [] { return postprocess::unix_ms_now(); };
    system.recognise = [](state::AppState& state, CaptureRecord& record,
                          const mv_core::image::Image* image) {
        return ocr::capture_text(state, record, image);
    };
    return system;
}

// With auto_save off and the clipboard mode File, the answer is still true, because the clipboard
// can only carry a file that exists.
bool needs_file(const mv_core::config::Output& output) {
    return output.auto_save || output.clipboard == ClipboardMode::File ||
           output.clipboard == ClipboardMode::Both || output.copy_path_after_save;
}

// The order of the tests is the priority. A text capture gets its text view even with open_editor
// on, a pin opens nothing even with show_preview on, and with both options on a plain capture
// opens the editor.
Card card_after(AfterCapture after, const mv_core::config::CaptureOptions& options) {
    if (after == AfterCapture::Text) return Card::TextView;
    if (after == AfterCapture::Pin) return Card::Nothing;
    if (after == AfterCapture::Edit || options.open_editor) return Card::Editor;
    return options.show_preview ? Card::Preview : Card::Nothing;
}

mv_core::Status<> process_capture(state::AppState& state,
                                  mv_core::capture_service::CaptureOutcome outcome,
                                  const PipelineSystem& system) {
    // One copy serves the whole sequence, so settings changed meanwhile cannot mix old and new
    // values within a capture.
    const Config settings = state.config_snapshot();
    // Shared with the clipboard, which makes its bitmap only when pasted.
    const auto shared_image =
        std::make_shared<const mv_core::image::Image>(std::move(outcome.image));
    const mv_core::image::Image& image = *shared_image;

    const auto encode_started = system.monotonic_now();
    auto png = system.encode_png(image.view());
    const auto encode_ended = system.monotonic_now();
    if (!png) return std::move(png).error();

    auto record = std::make_shared<CaptureRecord>();
    // fetch_add returns the old value and advances it in one step, so captures processed side by
    // side get different ids.
    record->id = state.next_capture_id.fetch_add(1);
    record->monitor = outcome.monitor;
    record->mode = outcome.mode;
    record->png = std::move(png).value();
    record->source = outcome.source;
    record->rect = outcome.rect;
    record->perf = outcome.perf;
    record->width = image.width();
    record->height = image.height();
    record->encode_ms = mv_core::ms_between(encode_started, encode_ended);
    record->time = system.local_now();
    // The plain fields are filled before the state receives the shared record; what this sequence
    // changes afterwards goes through setters and the copied flag.
    capture::keep_capture(state, record);
    if (outcome.notice) record->set_notice(*outcome.notice);

    switch (outcome.after) {
        // A pinned capture is neither saved nor copied here, whatever the output settings say.
        case AfterCapture::Pin:
            pin_capture(state, *record, image, system);
            break;
        case AfterCapture::Text:
            // The image is not copied, since the clipboard is meant for the recognised text. Only
            // auto_save asks for a file here, and a failed save is logged without a notice.
            if (settings.output.auto_save) {
                if (auto saved = capture::save_capture(state, settings, *record); !saved) {
                    log_save_failure(saved.error());
                }
            }
            break;
        case AfterCapture::None:
        case AfterCapture::Edit:
            save_and_copy(state, settings, *record, shared_image, system);
            break;
    }

    // Runs after the switch so that the row can include the path of a file saved there.
    if (settings.history.enabled) add_to_history(state, settings, *record, image, system);
    if (outcome.after == AfterCapture::Text) recognise_text(state, *record, image, system);
    note_capture(state, record->source, record->rect);

    (void)capture::emit_capture_done(system.emit, record->result());
    show(*record, outcome.after, settings.capture, system);
    // The rules get the shared record and may hold on to it, but the image is only borrowed from
    // shared_image.
    system.workflow_pass(record, image, outcome.after);
    return {};
}

}  // namespace mirvane_lib::postprocess
