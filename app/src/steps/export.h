#pragma once

// The steps export: the guide of the current session as one file, a PDF
// with a page per step or a ZIP with a web page, a Markdown document or the
// bare images and a list. Each click is marked on its screenshot with a
// two-tone ring; the session itself stays unmarked and unchanged.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/local_time.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/image/image.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::steps {

enum class ExportFormat : std::uint8_t { Html, Markdown, Images, Pdf };

// "html", "md", "images" or "pdf", byte for byte; none for anything else.
std::optional<ExportFormat> parse_export_format(std::string_view format);
// "pdf" for the PDF, "zip" for the archives.
std::string_view export_extension(ExportFormat format);

// The marker's size factor: the longer side over 1920, held to 0.75 … 2.0.
float marker_scale(std::uint32_t width, std::uint32_t height);
// A white ring, then a red one with a light red inside, centred on the
// click's pixel; what falls outside the picture is left out.
void draw_step_marker(mv_core::image::Image& picture, mv_core::Point click);

// The file's bytes, built while the session lock is held; the error is a
// locale key ("steps.none", an image error's key, "error.tooLarge").
using ExportBytes = mv_core::Result<std::vector<std::uint8_t>, std::string>;
ExportBytes build_steps_export(state::AppState& state, ExportFormat format,
                               const mv_core::LocalTime& now);

}  // namespace mirvane_lib::steps
