#pragma once

#include <functional>
#include <string>

namespace mirvane_lib::shell {

// A frame's client area on screen, in physical pixels.
struct ViewBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class Visibility { Hidden, Shown };

// What shows the page of a page-window frame. The frames drive it from the
// main thread, by window label; the viewer reports back, on any thread, when
// the user asks to close a page's window from the viewer's side.
class PageView {
public:
    virtual ~PageView() = default;

    // Shows `address` (a document path with its query or route, such as
    // "index.html#general") as the page of `label`.
    virtual void open(const std::string& label, const std::string& address) = 0;
    virtual void set_bounds(const std::string& label, ViewBounds bounds) = 0;
    virtual void set_visibility(const std::string& label, Visibility visibility) = 0;
    // The frame is gone: the page goes with it.
    virtual void close(const std::string& label) = 0;

    // Called with the label when the user closes a page from the viewer.
    virtual void set_close_request_handler(std::function<void(const std::string&)> handler) = 0;
};

}  // namespace mirvane_lib::shell
