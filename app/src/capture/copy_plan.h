#pragma once

#include "mv-core/src/config/config.h"

namespace mirvane_lib::capture {

// What copying a capture puts on the clipboard.
enum class CopyContent {
    PathText,      // the saved path as Unicode text, nothing else
    Image,         // the bitmap and the PNG bytes
    File,          // a file list with the saved path only
    ImageAndFile,  // the bitmap, the PNG bytes and the file list
    Nothing,       // the clipboard is left alone
};

// The saved path as text wins whenever it is asked for and there is one;
// the file modes fall back to the image while the capture has no file.
CopyContent copy_content(bool copy_path, mv_core::config::ClipboardMode mode, bool has_saved_path);

}  // namespace mirvane_lib::capture
