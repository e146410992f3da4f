#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "app/src/shell/host/host.h"
#include "app/src/shell/page_view.h"

namespace mirvane_lib::shell::host {

// Shows the frames' pages in the viewer program: each call becomes one
// message on the host's driver channel, which the viewer follows; a page
// the user closes in the viewer comes back as a close request. The viewer
// draws the pages off-screen and posts their pictures back, which the
// frames paint, and the frames' input goes to it in order.
class DriverPageView : public PageView {
public:
    explicit DriverPageView(PageHost& host);

    void open(const std::string& label, const std::string& address) override;
    void set_bounds(const std::string& label, ViewBounds bounds) override;
    void set_visibility(const std::string& label, Visibility visibility) override;
    void close(const std::string& label) override;
    void renew(const std::string& label, const std::string& address) override;
    void set_close_request_handler(std::function<void(const std::string&)> handler) override;
    bool draws_in_frame() const override { return true; }
    void send_input(const std::string& label, const PageInput& input) override;
    void set_surface_handlers(PageSurfaceHandlers handlers) override;

private:
    PageHost& host_;
};

}  // namespace mirvane_lib::shell::host
