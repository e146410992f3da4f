#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/src/shell/host/host.h"
#include "app/src/shell/page_view.h"

namespace mirvane_lib::win::shell::host {

// Shows each frame's page in the system's Chromium-based browser (Edge,
// else Chrome) in app mode, one browser process per window label, each with
// a profile folder of ours under LocalAppData. The browser places its
// window from the bounds known when the page opens; later bounds apply to
// the next opening. A browser window the user closes is reported as that
// label's close request. Main thread.
class BrowserPageView : public mirvane_lib::shell::PageView {
public:
    explicit BrowserPageView(mirvane_lib::shell::host::PageHost& host);
    ~BrowserPageView() override;

    void open(const std::string& label, const std::string& address) override;
    void set_bounds(const std::string& label, mirvane_lib::shell::ViewBounds bounds) override;
    void set_visibility(const std::string& label,
                        mirvane_lib::shell::Visibility visibility) override;
    void close(const std::string& label) override;
    void set_close_request_handler(std::function<void(const std::string&)> handler) override;

    struct Browser;

private:
    mirvane_lib::shell::host::PageHost& host_;
    std::mutex mutex_;
    std::function<void(const std::string&)> close_handler_;
    std::map<std::string, mirvane_lib::shell::ViewBounds> bounds_;
    std::map<std::string, std::unique_ptr<Browser>> browsers_;
};

}  // namespace mirvane_lib::win::shell::host
