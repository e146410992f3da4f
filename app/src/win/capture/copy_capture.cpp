#include "app/src/win/capture/copy_capture.h"

#include <string>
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
                               std::optional<std::span<const std::uint8_t>> dib) {
    const auto saved_path = record.saved_path_copy();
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
        std::optional<std::span<const std::uint8_t>> bitmap;
        std::optional<std::span<const std::uint8_t>> png;
        std::vector<std::uint8_t> decoded_dib;
        if (content != CopyContent::File) {
            if (!dib) {
                auto image = mv_core::image::decode_png(record.png, kCopyPixelLimit);
                if (!image) return std::move(image).error();
                decoded_dib = mv_core::image::to_dib(image->view());
                dib = decoded_dib;
            }
            bitmap = dib;
            png = std::span<const std::uint8_t>(record.png);
        }
        put = mv_core::win::clipboard::put(bitmap, png, files);
    }
    if (!put) return put;
    record.copied.store(true);
    return {};
}

}  // namespace mirvane_lib::win::capture
