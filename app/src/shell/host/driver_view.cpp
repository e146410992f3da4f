/*
 * Translates page view calls into JSON messages, each with an "op" and the window's label, and
 * sends them through the page host. Opening and closing also change the host's own windows before
 * the message goes out. The surface and close handlers are not kept here but passed on to the
 * host.
 */
#include "app/src/shell/host/driver_view.h"

#include "app/src/shell/host/input_message.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::shell::host {

using OrderedJson = mv_core::json::OrderedTree;

// Only a reference is kept, so the host must outlive this view.
DriverPageView::DriverPageView(PageHost& host) : host_(host) {}

void DriverPageView::open(const std::string& label, const std::string& address) {
    const auto launch = host_.open_window(label, address);
    // Without a launch address nothing is sent, so the viewer is never told of a page that the
    // host could not open.
    if (!launch) {
        mv_core::log::log_error("mirvane_lib::shell",
                                "page host: cannot open the page of " + label);
        return;
    }
    OrderedJson message;
    message["op"] = "open";
    message["label"] = label;
    // The message carries the address that the host returned, not the one passed in.
    message["url"] = *launch;
    host_.send_to_driver(message);
}

void DriverPageView::set_bounds(const std::string& label, ViewBounds bounds) {
    OrderedJson message;
    message["op"] = "bounds";
    message["label"] = label;
    message["x"] = bounds.x;
    message["y"] = bounds.y;
    message["width"] = bounds.width;
    message["height"] = bounds.height;
    message["scale"] = bounds.scale;
    host_.send_to_driver(message);
}

void DriverPageView::set_visibility(const std::string& label, Visibility visibility) {
    OrderedJson message;
    message["op"] = "visibility";
    message["label"] = label;
    // Sent as a plain boolean: any value other than Shown goes out as false.
    message["shown"] = visibility == Visibility::Shown;
    host_.send_to_driver(message);
}

void DriverPageView::close(const std::string& label) {
    host_.close_window(label);
    OrderedJson message;
    message["op"] = "close";
    message["label"] = label;
    host_.send_to_driver(message);
}

// Unlike open(), this opens no window on the host and sends the caller's address unchanged, under
// "address" instead of "url".
void DriverPageView::renew(const std::string& label, const std::string& address) {
    OrderedJson message;
    message["op"] = "renew";
    message["label"] = label;
    message["address"] = address;
    host_.send_to_driver(message);
}

void DriverPageView::send_input(const std::string& label, const PageInput& input) {
    OrderedJson message;
    message["op"] = "input";
    message["label"] = label;
    message["event"] = input_event_json(input);
    host_.send_to_driver(message);
}

void DriverPageView::set_surface_handlers(PageSurfaceHandlers handlers) {
    host_.set_driver_surface_handlers(std::move(handlers));
}

void DriverPageView::set_close_request_handler(std::function<void(const std::string&)> handler) {
    host_.set_driver_close_handler(std::move(handler));
}

}  // namespace mirvane_lib::shell::host
