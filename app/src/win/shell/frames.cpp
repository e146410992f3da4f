/*
 * Owns the frames by label until their window's last message, which comes back through forget and
 * erases the map entry. That entry holds the Frame itself, so destroying a window can free the
 * frame behind it. start makes the owner window and the icon that create passes to each frame, and
 * stop takes down the frames before that owner.
 */
#include "app/src/win/shell/frames.h"

#include <windows.h>

#include "app/src/win/shell/application.h"
#include "app/src/win/shell/frame_classes.h"

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

}  // namespace

Frames::~Frames() { stop(); }

void Frames::start() {
    if (!register_frame_classes()) return;
    hidden_owner_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    icon_ = make_icon(app_.identity().icon);
}

void Frames::stop() {
    // Each frame's window is destroyed rather than its handle reset: the
    // window's last message releases the handle and forgets the frame.
    while (!frames_.empty()) {
        Frame* frame = frames_.begin()->second.get();
        // A frame whose window is missing or cannot be destroyed gets no last message, so it is
        // erased here; otherwise the loop would not end.
        if (!frame->hwnd() || !DestroyWindow(frame->hwnd())) frames_.erase(frames_.begin());
    }
    hidden_owner_.reset();
}

Status<> Frames::create(const sh::FrameOptions& options) {
    if (options.label.empty()) return Error::other("a window needs a label");
    if (frames_.count(options.label)) {
        return Error::other("a window labelled " + options.label + " exists already");
    }
    if (!register_frame_classes()) return Error::io(mv_core::IoError::last_os_error());
    auto [at, inserted] = frames_.emplace(options.label, std::make_unique<Frame>(*this, options));
    Frame* frame = at->second.get();
    Status<> created = frame->create(hidden_owner_.get(), icon_.get());
    if (!created) {
        // The window may exist half-made; its last message forgets it.
        if (frame->hwnd()) {
            // The frame may be freed inside this call, so it is not touched afterwards.
            DestroyWindow(frame->hwnd());
        } else {
            frames_.erase(options.label);
        }
        return created;
    }
    return {};
}

Frame* Frames::find(const std::string& label) {
    const auto at = frames_.find(label);
    return at == frames_.end() ? nullptr : at->second.get();
}

void Frames::request_close(const std::string& label) {
    if (Frame* frame = find(label)) frame->request_close();
}

void Frames::forget(Frame* frame) {
    const auto at = frames_.find(frame->label());
    // Only the entry holding this very frame is erased; another frame under the same label stays.
    if (at == frames_.end() || at->second.get() != frame) return;
    frames_.erase(at);
    if (frames_.empty()) app_.on_last_frame_gone();
}

}  // namespace mirvane_lib::win::shell
