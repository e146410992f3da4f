/*
 * Puts one capture record on the clipboard in the form that copy_content picks from the path flag,
 * the mode and whether a saved path exists. The path is copied out of the record once and serves
 * both that choice and the text, and the record is marked only after the clipboard call has
 * succeeded.
 */
#include "app/src/win/capture/copy_capture.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/src/capture/copy_plan.h"
#include "app/src/capture/view_values.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/win/clipboard.h"

namespace mirvane_lib::win::capture {

using mirvane_lib::capture::CopyContent;

mv_core::Status<> copy_capture(bool copy_path, mv_core::config::ClipboardMode mode,
                               CaptureRecord& record,
                               std::shared_ptr<const mv_core::image::Image> pixels) {
    const auto saved_path = record.saved_path_copy();
    // The dereferences of saved_path below rest on copy_content answering PathText, File or
    // ImageAndFile only when a path exists.
    const CopyContent content =
        mirvane_lib::capture::copy_content(copy_path, mode, saved_path.has_value());
    if (content == CopyContent::Nothing) return {};

    mv_core::Status<> put;
    if (content == CopyContent::PathText) {
        put =
            mv_core::win::clipboard::put_text(mirvane_lib::capture::path_display_text(*saved_path));
    } else {
        std::vector<std::string> files;
        if (content == CopyContent::File || content == CopyContent::ImageAndFile) {
            files.push_back(mirvane_lib::capture::path_display_text(*saved_path));
        }
        if (content == CopyContent::File) {
            put = mv_core::win::clipboard::put(std::nullopt, std::nullopt, files);
        } else if (pixels) {
            // The list holds one path for ImageAndFile and is empty for an image alone, so one
            // call serves both.
            put = mv_core::win::clipboard::offer({std::move(pixels), record.png}, files);
        } else {
            // The limit of 268435456 pixels equals an image of 16384 by 16384.
            auto image = mv_core::image::png::decode_png(record.png, kCopyPixelLimit);
            if (!image) return std::move(image).error();
            const std::vector<std::uint8_t> dib = mv_core::image::to_dib(image->view());
            put =
                mv_core::win::clipboard::put(dib, std::span<const std::uint8_t>(record.png), files);
        }
    }
    if (!put) return put;
    record.copied.store(true);
    return {};
}

}  // namespace mirvane_lib::win::capture
