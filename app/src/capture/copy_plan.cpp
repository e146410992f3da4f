/*
 * Decides what a copy puts on the clipboard, without touching the clipboard itself.
 */
#include "app/src/capture/copy_plan.h"

namespace mirvane_lib::capture {

CopyContent copy_content(bool copy_path, mv_core::config::ClipboardMode mode, bool has_saved_path) {
    using mv_core::config::ClipboardMode;
    // Checked before the mode, so a requested path is copied even under None. Without a saved
    // path, the mode decides.
    if (copy_path && has_saved_path) return CopyContent::PathText;
    switch (mode) {
        case ClipboardMode::Image:
            return CopyContent::Image;
        case ClipboardMode::File:
            return has_saved_path ? CopyContent::File : CopyContent::Image;
        case ClipboardMode::Both:
            return has_saved_path ? CopyContent::ImageAndFile : CopyContent::Image;
        case ClipboardMode::None:
            return CopyContent::Nothing;
    }
    return CopyContent::Nothing;
}

}  // namespace mirvane_lib::capture
