#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "app/src/shell/page_view.h"
#include "app/src/shell/shell.h"
#include "app/src/win/shell/frame.h"
#include "app/src/win/shell/icon.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {

class Application;

// The frames by label, and the hidden window that owns the frames kept
// off the taskbar. Main thread.
class Frames {
public:
    Frames(Application& app, mirvane_lib::shell::PageView& view) : app_(app), view_(view) {}
    ~Frames();

    void start();
    // Destroys every frame (no close requests) and the owner window.
    void stop();

    mv_core::Status<> create(const mirvane_lib::shell::FrameOptions& options);
    Frame* find(const std::string& label);
    bool any() const { return !frames_.empty(); }
    void request_close(const std::string& label);

    Application& app() noexcept { return app_; }
    mirvane_lib::shell::PageView& view() noexcept { return view_; }
    HWND hidden_owner() const noexcept { return hidden_owner_.get(); }

private:
    friend class Frame;
    void forget(Frame* frame);  // from the frame's last message

    Application& app_;
    mirvane_lib::shell::PageView& view_;
    std::map<std::string, std::unique_ptr<Frame>> frames_;
    mv_core::win::UniqueWindow hidden_owner_;
    UniqueIcon icon_;
};

}  // namespace mirvane_lib::win::shell
