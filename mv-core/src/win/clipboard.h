#pragma once

// The only writer of the Windows clipboard. Each put is one complete
// transaction on the calling thread: open (retrying while another program
// holds the clipboard, up to about 840 ms), empty, put every format, close.
// Failures are Error::clipboard; a failure leaves no memory of ours behind
// and the clipboard closed.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/win/handle.h"

namespace mv_core::win::clipboard {

// The open clipboard, closed when the scope ends. It is opened for a
// message-only owner window made on the calling thread: without an owner,
// EmptyClipboard leaves the clipboard ownerless and SetClipboardData fails.
// The window goes with the scope, so no thread keeps an owner that other
// programs' EmptyClipboard would have to wait on.
class ClipboardScope {
public:
    ClipboardScope(ClipboardScope&& other) noexcept = default;
    ClipboardScope& operator=(ClipboardScope&&) = delete;
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    ~ClipboardScope();

private:
    friend Result<ClipboardScope> open();
    explicit ClipboardScope(UniqueWindow owner) noexcept : owner_(std::move(owner)) {}

    UniqueWindow owner_;  // null once moved from: nothing to close then
};

// Twelve attempts, pausing 15, 25, … 125 ms after each failure; then
// "OpenClipboard failed ({code})".
Result<ClipboardScope> open();

// An image whose clipboard bytes are made only when a program asks for them.
struct LaterImage {
    std::shared_ptr<const image::Image> pixels;  // CF_DIB, by image::to_dib
    std::vector<std::uint8_t> png;               // the "PNG" format; none when empty
};

// put() for an image, without copying it: the DIB and the PNG are promised
// (delayed rendering) and the file list is put at once. One owner thread of
// the process holds the image, makes a format when a program reads it,
// drops the image once another copy empties the clipboard, and makes every
// format still owed before it ends (keep_promised(), or the end of the
// process). The caller waits until the clipboard is closed again; a busy
// clipboard fails as put() does. Null pixels promise nothing.
Status<> offer(LaterImage image, std::span<const std::string> files);

// Puts every promised format still owed on the clipboard and ends the owner
// thread, so the copy outlives the process; at shutdown. A later offer()
// starts the thread again.
void keep_promised() noexcept;

// Empties the clipboard and puts, in this order, the DIB (CF_DIB), the PNG
// (the registered "PNG" format) and the file list (CF_HDROP) when given.
// A refused PNG is only logged; any other refusal fails the call.
Status<> put(std::optional<std::span<const std::uint8_t>> dib,
             std::optional<std::span<const std::uint8_t>> png, std::span<const std::string> files);

// Empties the clipboard and puts `text` (UTF-8) as CF_UNICODETEXT.
Status<> put_text(std::string_view text);

// Copies `bytes` into a new movable block and hands it to the open clipboard.
Status<> set_data(std::uint32_t format, std::span<const std::uint8_t> bytes);

// The CF_HDROP block (DROPFILES, wide paths) for UTF-8 paths, unchanged.
std::vector<std::uint8_t> drop_files_block(std::span<const std::string> paths);

}  // namespace mv_core::win::clipboard
