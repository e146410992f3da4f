#pragma once

// The text on the clipboard, as the tests read back what was put there.
#include <windows.h>

#include <string>

namespace mv_core::test {

// Empty when the clipboard holds no text or cannot be opened.
inline std::wstring clipboard_text() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace mv_core::test
