#pragma once

// A recorded step guide in a ZIP archive: the guide ("index.html",
// "steps.md" or "steps.txt"), then one screenshot per step as
// images/step-01.png, images/step-02.png …

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/exports/zip_writer.h"

namespace mv_core::exports {

struct ExportStep {
    std::vector<std::uint8_t> png;  // with its click marker drawn, stored unchanged
    std::string text;               // the description; may be blank
    std::string time;               // "hh:mm:ss"
    std::string app;
    std::string window_title;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Texts in the user-interface language.
struct StepsTexts {
    std::string step_label;     // "Step {n}"
    std::string recorded_text;  // "Recorded {date} · {n} steps"
};

enum class StepsFormat : std::uint8_t { Html, Markdown, Images };

// The archive of the guide. Each step's png is released as soon as it is
// in the archive. The first refused entry ends the export.
Result<std::vector<std::uint8_t>, ZipError> export_steps(
    std::string_view title, std::vector<ExportStep> steps, StepsFormat format,
    std::string_view date, std::string_view lang, const StepsTexts& texts, ZipTimestamp time);

std::string steps_html(std::string_view title, std::span<const ExportStep> steps,
                       std::string_view date, std::string_view lang, const StepsTexts& texts);
std::string steps_markdown(std::string_view title, std::span<const ExportStep> steps,
                           std::string_view date, const StepsTexts& texts);
// One line "n. text" per step, nothing else.
std::string steps_text_list(std::span<const ExportStep> steps);

// "images/step-05.png" for step 5 (counted from 1).
std::string step_image_name(std::size_t number);

}  // namespace mv_core::exports
