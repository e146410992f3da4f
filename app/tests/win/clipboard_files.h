/*
 * Reads the names in the clipboard's file list, in order, and gives an empty list when the
 * clipboard cannot be opened or holds no files.
 */
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace mirvane_lib::testing {

// The file list on the clipboard, as Explorer would paste it.
inline std::vector<std::wstring> clipboard_files() {
    std::vector<std::wstring> files;
    if (!OpenClipboard(nullptr)) return files;
    if (HANDLE data = GetClipboardData(CF_HDROP)) {
        auto drop = static_cast<HDROP>(data);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // One more for the terminating null; the second call returns the length without it.
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
            files.push_back(std::move(name));
        }
    }
    CloseClipboard();
    return files;
}

}  // namespace mirvane_lib::testing
