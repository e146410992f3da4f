#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "app/src/shell/host/host.h"
#include "app/src/shell/page_view.h"

namespace mirvane_lib::shell::host {

// Shows the frames' pages in the viewer program: each call becomes one
// message on the host's driver channel, which the viewer follows; a page
// the user closes in the viewer comes back as a close request.
class DriverPageView : public PageView {
public:
    explicit DriverPageView(PageHost& host);

    void open(const std::string& label, const std::string& address) override;
    void set_bounds(const std::string& label, ViewBounds bounds) override;
    void set_visibility(const std::string& label, Visibility visibility) override;
    void close(const std::string& label) override;
    void set_close_request_handler(std::function<void(const std::string&)> handler) override;

private:
    PageHost& host_;
};

}  // namespace mirvane_lib::shell::host
