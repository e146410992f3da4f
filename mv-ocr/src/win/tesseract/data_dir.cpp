/*
 * Asks Windows for the executable's path, growing the buffer until it fits, and replaces the file
 * name with the data folder; on failure the folder is relative to the current directory.
 */
#include <windows.h>

#include <string>

#include "mv-ocr/src/tesseract/backend.h"

namespace mv_ocr::tesseract {

// The "tessdata" folder beside the running executable.
std::filesystem::path default_data_dir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A length equal to the buffer size means the path was cut off, so the size doubles, from
        // 260 to 520 to 1040, and the call repeats.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return L"tessdata";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path() / L"tessdata";
}

}  // namespace mv_ocr::tesseract
