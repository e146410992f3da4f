#pragma once

#include <functional>
#include <string>

#include "app/src/shell/page_cursor.h"
#include "app/src/shell/page_input.h"
#include "mv-core/src/image/image.h"

namespace mirvane_lib::shell {

// A frame's client area on screen, in physical pixels, and its device
// scale factor (1 at 96 DPI).
struct ViewBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1;

    friend bool operator==(const ViewBounds&, const ViewBounds&) = default;
};

enum class Visibility { Hidden, Shown };

// What a viewer that draws pages off-screen sends back, on any thread: a
// page's pixels at its frame's client size, the cursor it wants, and text
// for the system clipboard.
struct PageSurfaceHandlers {
    std::function<void(const std::string& label, mv_core::image::Image frame)> frame;
    std::function<void(const std::string& label, SystemCursor cursor)> cursor;
    std::function<void(const std::string& text)> clipboard;
};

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
    // A kept page now shows `address` (it changed its content by itself):
    // a view that draws in the frame sends no picture until the page has
    // drawn that content.
    virtual void renew(const std::string& /*label*/, const std::string& /*address*/) {}

    // Called with the label when the user closes a page from the viewer.
    virtual void set_close_request_handler(std::function<void(const std::string&)> handler) = 0;

    // Whether the page is drawn inside its frame (the frame then passes its
    // input on and waits for the first picture before it shows); else the
    // page shows in a window of its own over the frame.
    virtual bool draws_in_frame() const { return false; }
    virtual void send_input(const std::string& /*label*/, const PageInput& /*input*/) {}
    virtual void set_surface_handlers(PageSurfaceHandlers /*handlers*/) {}
};

}  // namespace mirvane_lib::shell
