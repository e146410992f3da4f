#pragma once

// A bug-report bundle in a ZIP archive: a Markdown report for the user to
// complete ("report.md"), the screenshots, their recognised texts
// ("ocr.txt") and a machine-readable description ("metadata.json").

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/exports/zip_writer.h"

namespace mv_core::exports {

struct BugReportScreenshot {
    std::vector<std::uint8_t> png;  // stored unchanged
    std::string file;               // its name in the archive; set by the exporter
    std::string captured_at;
    std::string source;
    std::string app;
    std::string window_title;
    std::vector<std::string> codes;  // error codes found in its text
    std::optional<std::string> text;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct BugReportEnvironment {
    std::string app_version;
    std::string os;
    std::vector<std::string> displays;
    std::string created_at;
};

// The eighteen texts of the report in the user-interface language, in the
// order of these indices.
enum BugReportLabel : std::size_t {
    kReportTitle,
    kReportSummary,
    kReportEnvironment,
    kReportSteps,
    kReportStepsPlaceholder,
    kReportExpected,
    kReportActual,
    kReportPlaceholder,
    kReportScreenshots,
    kReportText,
    kReportApp,
    kReportWindow,
    kReportTime,
    kReportSize,
    kReportOs,
    kReportVersion,
    kReportDisplays,
    kReportCodes,
    kReportLabelCount,
};
using BugReportLabels = std::array<std::string, kReportLabelCount>;

// The bundle's archive; every screenshot's file name is set first and each
// png is released once it is in the archive. The first refused entry ends
// the export.
Result<std::vector<std::uint8_t>, ZipError> export_bug_report(
    std::vector<BugReportScreenshot> screenshots, const BugReportEnvironment& environment,
    const BugReportLabels& labels, ZipTimestamp time);

// "screenshot.png" alone, else "screenshots/01.png", "screenshots/02.png" …
void name_screenshot_files(std::span<BugReportScreenshot> screenshots);

// The line holding the first screenshot's first error code, else the
// first window title, else the report label; trimmed and cut to 80
// characters.
std::string bug_report_title(std::span<const BugReportScreenshot> screenshots,
                             const BugReportLabels& labels);

// Whole up to 80 characters, else the first 79 and "…".
std::string truncate_title(std::string_view text);

// A value for the environment table: escaped, trimmed, "—" when empty.
std::string markdown_cell(std::string_view value);

std::string bug_report_markdown(std::span<const BugReportScreenshot> screenshots,
                                const BugReportEnvironment& environment,
                                const BugReportLabels& labels, std::string_view title);

// The recognised texts of all screenshots that have one; empty when none.
std::string bug_report_ocr_text(std::span<const BugReportScreenshot> screenshots);

std::string bug_report_metadata(std::span<const BugReportScreenshot> screenshots,
                                const BugReportEnvironment& environment, std::string_view title);

}  // namespace mv_core::exports
