#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "app/src/shell/page_view.h"

namespace mirvane_lib::shell::host {

// What the viewer posts about the pages it draws: their pictures, their
// cursors and text for the clipboard. Each post is checked, a picture is
// decoded here (on the server's thread, never the main one), and the result
// goes to the surface handlers. Thread-safe.
class DriverInbox {
public:
    // The largest picture taken: well above a 4K page at any scale.
    static constexpr std::uint64_t kMaxFramePixels = std::uint64_t(1) << 26;
    static constexpr std::size_t kMaxCursorBody = 4096;

    struct Answer {
        int status = 204;
        std::string text;  // why, when refused
    };

    explicit DriverInbox(std::function<bool(const std::string& label)> is_window)
        : is_window_(std::move(is_window)) {}

    void set_handlers(PageSurfaceHandlers handlers);

    // POST /driver/frame/<label>: a PNG of the page.
    Answer frame(const std::string& label, std::string_view content_type, std::string_view body);
    // POST /driver/cursor/<label>: {"cursor": <CSS keyword>}.
    Answer cursor(const std::string& label, std::string_view body);
    // POST /driver/clipboard: {"text": ...}.
    Answer clipboard(std::string_view body);

private:
    PageSurfaceHandlers handlers() const;

    std::function<bool(const std::string&)> is_window_;
    mutable std::mutex mutex_;
    PageSurfaceHandlers handlers_;  // guarded by mutex_
};

}  // namespace mirvane_lib::shell::host
