/*
 * Writes images, file lists and text to the clipboard. put and put_text convert their file paths
 * or text first, then call open, whose returned scope keeps the clipboard open while set_data adds
 * each format. The scope's destructor closes it on every way out, including early error returns.
 * set_data opens nothing itself, so it depends on its caller holding a scope.
 */
#include "mv-core/src/win/clipboard.h"

#include <algorithm>
#include <cstring>

#include "mv-core/src/clipboard/blocks.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::win::clipboard {

namespace {

constexpr int kOpenAttempts = 12;
constexpr char kLogTarget[] = "mv_core::win::clipboard";

Error failed(const char* what) { return Error::clipboard(std::string(what) + " failed"); }

Error failed(const char* what, DWORD code) {
    return Error::clipboard(std::string(what) + " failed (" + std::to_string(code) + ")");
}

// wchar_t is 16 bits on Windows, so units carry over one for one and surrogate pairs stay intact.
std::u16string units_of(std::string_view utf8) {
    const std::wstring wide = to_utf16(utf8);
    return {wide.begin(), wide.end()};
}

}  // namespace

ClipboardScope::~ClipboardScope() {
    if (owner_) CloseClipboard();  // before the owner window goes
}

Result<ClipboardScope> open() {
    UniqueWindow owner(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
    if (!owner) return failed("CreateWindowExW", GetLastError());
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(owner.get())) return ClipboardScope(std::move(owner));
        Sleep(static_cast<DWORD>(15 + 10 * attempt));
    }
    return failed("OpenClipboard", GetLastError());
}

Status<> set_data(std::uint32_t format, std::span<const std::uint8_t> bytes) {
    // At least one byte, because a movable block of size zero has no memory to lock; empty input
    // thus still yields a valid block.
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(bytes.size(), 1)));
    if (!block) return failed("GlobalAlloc");
    void* target = GlobalLock(block.get());
    if (!target) return failed("GlobalLock");
    if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block.get());
    if (!SetClipboardData(format, block.get())) {
        // Read before the message is built, since the allocations there could overwrite the code.
        const DWORD code = GetLastError();
        return Error::clipboard("SetClipboardData(" + std::to_string(format) + ") failed (" +
                                std::to_string(code) + ")");
    }
    // Released only on success: after a refusal the block is still ours, and `block` frees it on
    // return.
    block.release();  // the clipboard owns it now
    return {};
}

std::vector<std::uint8_t> drop_files_block(std::span<const std::string> paths) {
    std::vector<std::u16string> units;
    units.reserve(paths.size());
    for (const std::string& path : paths) units.push_back(units_of(path));
    return mv_core::clipboard::drop_files_block(units);
}

Status<> put(std::optional<std::span<const std::uint8_t>> dib,
             std::optional<std::span<const std::uint8_t>> png, std::span<const std::string> files) {
    // Built before opening, so the clipboard is held only for the copying.
    const std::vector<std::uint8_t> file_list =
        files.empty() ? std::vector<std::uint8_t>() : drop_files_block(files);
    auto scope = open();
    if (!scope) return std::move(scope).error();
    // From here on the previous contents are gone, even if a later step fails.
    if (!EmptyClipboard()) return failed("EmptyClipboard", GetLastError());
    if (dib) {
        if (auto set = set_data(CF_DIB, *dib); !set) return set;
    }
    if (png) {
        // Every program registering this name gets the same format number; 0 means registration
        // failed, and the PNG is then skipped without failing the call.
        if (const UINT format = RegisterClipboardFormatW(L"PNG"); format != 0) {
            if (auto set = set_data(format, *png); !set) {
                // A failure no caller sees: the DIB is there.
                log::log_warn(kLogTarget, log::format_text("clipboard PNG: {}", set.error()));
            }
        }
    }
    if (!files.empty()) {
        // A refusal here fails the call but does not take back the formats already set.
        if (auto set = set_data(CF_HDROP, file_list); !set) return set;
    }
    return {};
}

Status<> put_text(std::string_view text) {
    // Converted before opening, so other programs are not kept waiting meanwhile.
    const std::vector<std::uint8_t> block = mv_core::clipboard::unicode_text_block(units_of(text));
    auto scope = open();
    if (!scope) return std::move(scope).error();
    EmptyClipboard();  // a failure here still lets the text through
    return set_data(CF_UNICODETEXT, block);
}

}  // namespace mv_core::win::clipboard
