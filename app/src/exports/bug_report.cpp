/*
 * Builds a ZIP bug report out of picked library rows. write_bug_report settles the target path,
 * loads the rows, turns each into a screenshot with its image, text and error codes, and hands
 * them to the core exporter with the environment and the translated labels. The file is written
 * last, from an archive complete in memory, so an earlier failure returns an error key without
 * touching the target. Missing text is not a failure.
 */
#include "app/src/exports/bug_report.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/src/exports/export_files.h"
#include "app/src/exports/export_names.h"
#include "app/src/exports/loaded_items.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/exports/bug_report.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/text/white_space.h"
#include "mv-ocr/src/actions/smart_actions.h"

namespace mirvane_lib::exports {

namespace {

using mv_core::exports::BugReportLabels;
using mv_core::exports::BugReportScreenshot;

// The labels' keys under "report.", in the order of BugReportLabel.
constexpr std::array<std::string_view, mv_core::exports::kReportLabelCount> kLabelKeys = {
    "title",       "summary",     "environment", "steps", "stepsPlaceholder", "expected", "actual",
    "placeholder", "screenshots", "text",        "app",   "window",           "time",     "size",
    "os",          "version",     "displays",    "codes"};

// None stands both for a row without stored text and for a failed read, so the caller may try
// recognition in either case.
std::optional<std::string> stored_text(state::AppState& state, std::int64_t id) {
    auto text = state::with_history(
        state, [&](mv_history::store::HistoryStore& store) { return store.get_ocr_text(id); });
    // The frame has logged a failure; the report goes on without the text.
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::vector<std::string> error_codes(std::string_view text) {
    std::vector<std::string> codes;
    for (mv_ocr::actions::SmartAction& action : mv_ocr::actions::text_actions(text)) {
        if (action.kind == mv_ocr::actions::ActionKind::Code)
            codes.push_back(std::move(action.value));
    }
    return codes;
}

BugReportLabels report_labels(const state::AppState& state) {
    BugReportLabels labels;
    for (std::size_t i = 0; i < kLabelKeys.size(); ++i) {
        // The index ties a key to its label, so kLabelKeys must keep the enum's order; index 0
        // looks up "report.title".
        labels[i] = state.t("report." + std::string(kLabelKeys[i]));
    }
    return labels;
}

}  // namespace

std::string display_line(const mv_core::screen::MonitorInfo& monitor) {
    // A DPI of 0 is replaced by the default, so the line does not claim a scale of 0%.
    const std::uint64_t dpi = monitor.dpi == 0 ? mv_core::screen::kDefaultDpi : monitor.dpi;
    // Adding 48, half of 96, before the division rounds to the nearest percent: 110 DPI gives
    // 11048 / 96 = 115, where 11000 / 96 would give 114.
    std::string line = std::to_string(monitor.rect.w) + "\u00D7" + std::to_string(monitor.rect.h) +
                       " @" + std::to_string((dpi * 100 + 48) / 96) + "%";
    if (monitor.primary) line += " \u2605";
    return line;
}

mv_core::Result<WrittenFile, std::string> write_bug_report(state::AppState& state,
                                                           std::span<const std::int64_t> ids,
                                                           std::string_view path,
                                                           const ExportSystem& system) {
    // Comes first so that a refused path ends the call before any row is loaded or text
    // recognised.
    auto target = export_target(system, path, "zip");
    if (!target) return std::move(target).error();
    auto loaded = load_history_items(state, ids);
    if (!loaded) return std::move(loaded).error();

    std::vector<BugReportScreenshot> screenshots;
    screenshots.reserve(loaded->size());
    for (std::size_t position = 0; position < loaded->size(); ++position) {
        LoadedItem& loaded_item = (*loaded)[position];
        std::optional<std::vector<std::uint8_t>> png = read_stored_file(loaded_item.file);
        // One unreadable image gives up the whole report instead of leaving a gap in it.
        if (!png) return std::string("error.history");
        mv_history::store::HistoryItem& item = loaded_item.item;

        std::optional<std::string> text = stored_text(state, item.id);
        // The limit counts places in the report, not recognition runs: the eleventh screenshot
        // (position 10) is not recognised even when the first ten all had stored text. A stored
        // empty text counts as present and is not recognised again.
        if (!text && position < kMaxRecognisedScreenshots) text = system.recognise_text(item.id);

        BugReportScreenshot shot;
        shot.png = std::move(*png);
        shot.captured_at = std::move(item.local_time);
        shot.source = std::move(item.source);
        shot.app = std::move(item.app);
        shot.window_title = std::move(item.title);
        if (text) {
            // The codes must be read before the text is moved into the shot below. Text of white
            // space only leaves shot.text unset.
            shot.codes = error_codes(*text);
            if (!mv_core::text::trim_unicode_space(*text).empty()) shot.text = std::move(*text);
        }
        shot.width = item.width;
        shot.height = item.height;
        screenshots.push_back(std::move(shot));
    }

    // One clock reading serves both the printed time and the ZIP time, so the two cannot disagree.
    const mv_core::LocalTime now = system.local_now();
    mv_core::exports::BugReportEnvironment environment;
    environment.app_version = std::string(kAppVersion);
    environment.os = system.os_version();
    for (const mv_core::screen::MonitorInfo& monitor : system.monitors()) {
        environment.displays.push_back(display_line(monitor));
    }
    environment.created_at = second_text(now);

    auto archive = mv_core::exports::export_bug_report(std::move(screenshots), environment,
                                                       report_labels(state), zip_time(now));
    if (!archive) return std::string("error.tooLarge");
    auto written = write_export(std::move(*target), *archive);
    if (!written) return written;
    mv_core::log::log_info(
        "mirvane_lib::commands",
        mv_core::log::format_text("bug report: {} screenshots -> {}", ids.size(), written->path));
    return written;
}

}  // namespace mirvane_lib::exports
