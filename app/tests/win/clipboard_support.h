#pragma once

// The clipboard as the tests see it: what it holds, and a holder that keeps
// it open from another thread, as a busy clipboard manager does, so that
// every put of ours fails meanwhile.

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::testing_support {

inline UINT png_format() { return RegisterClipboardFormatW(L"PNG"); }

// What the clipboard holds now (blocks cut to the sizes given, as the
// system may round a block up): the formats that were put (not those the
// system derives from them) and their bytes.
struct ClipboardContents {
    std::set<UINT> formats;
    std::vector<std::uint8_t> dib;
    std::vector<std::uint8_t> png;
    std::vector<std::string> files;
    std::wstring text;
};

inline std::vector<std::uint8_t> block(UINT format, std::size_t size) {
    HANDLE data = GetClipboardData(format);
    if (!data) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(data));
    if (!bytes) return {};
    std::vector<std::uint8_t> out(bytes, bytes + std::min<std::size_t>(size, GlobalSize(data)));
    GlobalUnlock(data);
    return out;
}

inline ClipboardContents read_clipboard(std::size_t dib_size = SIZE_MAX,
                                        std::size_t png_size = SIZE_MAX) {
    ClipboardContents out;
    if (!OpenClipboard(nullptr)) return out;
    static const std::set<UINT> kDerived = {CF_BITMAP, CF_DIBV5,   CF_PALETTE,
                                            CF_TEXT,   CF_OEMTEXT, CF_LOCALE};
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
        if (!kDerived.count(f)) out.formats.insert(f);
    }
    out.dib = block(CF_DIB, dib_size);
    out.png = block(png_format(), png_size);
    if (auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            wchar_t name[MAX_PATH] = {};
            DragQueryFileW(drop, i, name, MAX_PATH);
            out.files.push_back(mv_core::win::to_utf8(name));
        }
    }
    if (HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(text))) {
            out.text = chars;
            GlobalUnlock(text);
        }
    }
    CloseClipboard();
    return out;
}

class ClipboardHolder {
public:
    ClipboardHolder() {
        thread_ = std::thread([this] {
            const bool opened = OpenClipboard(nullptr) != FALSE;
            std::unique_lock lock(mutex_);
            held_ = opened;
            answered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return release_; });
            if (opened) CloseClipboard();
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return answered_; });
    }
    ~ClipboardHolder() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    // False when the thread could not open the clipboard.
    bool held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool answered_ = false;
    bool release_ = false;
    std::thread thread_;
};

}  // namespace mirvane_lib::testing_support
