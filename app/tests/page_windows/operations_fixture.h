// A recording shell for the page windows' operations, with the events and
// native shows they make written into its call list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/src/page_windows/operations.h"
#include "app/tests/captured_log.h"
#include "app/tests/shell/recording_shell.h"

namespace mirvane_lib::page_windows::test {

namespace sh = mirvane_lib::shell;
using Calls = std::vector<std::string>;

constexpr char kOrigin[] = "http://127.0.0.1:49152";

// A shell whose frames have a native window, and which can refuse to
// create one; with `keeps_pages`, it parks frames as a shell whose view
// draws the pages does, and `refuse_renewal` makes it fail to renew one.
class TestShell : public sh::test::RecordingShell {
public:
    std::uintptr_t handle = 0;
    bool refuse_creation = false;
    bool keeps_pages = false;
    bool refuse_renewal = false;
    std::vector<std::string> parked;

    mv_core::Status<> park(const std::string& label) override {
        if (!keeps_pages) return RecordingShell::park(label);
        calls.push_back("park " + label);
        if (!frames.count(label)) return mv_core::Error::other("no window labelled " + label);
        frames[label].visible = false;
        if (!is_parked(label)) parked.push_back(label);
        return {};
    }
    bool is_parked(const std::string& label) override {
        return std::find(parked.begin(), parked.end(), label) != parked.end();
    }
    mv_core::Status<> renew(const std::string& label, const std::string& address) override {
        calls.push_back("renew " + label + " " + address);
        if (!is_parked(label) || refuse_renewal) return mv_core::Error::other("not parked");
        parked.erase(std::find(parked.begin(), parked.end(), label));
        frames[label].options.address = address;
        return {};
    }

    mv_core::Result<sh::FrameShow> show_or_create(const sh::FrameOptions& options,
                                                  std::function<void()> when_existing) override {
        if (refuse_creation && !frames.count(options.label)) {
            return mv_core::Error::other("CreateWindowExW failed");
        }
        return RecordingShell::show_or_create(options, std::move(when_existing));
    }
    mv_core::Result<std::uintptr_t> native_handle(const std::string& label) override {
        if (!frames.count(label)) return mv_core::Error::other("no window labelled " + label);
        return handle;
    }
};

// Events and native shows go into the shell's call list, so that their
// order against the shell's requests shows.
inline Pages recording_pages(TestShell& shell) {
    return {kOrigin, [&shell](std::string_view event, const mv_core::json::OrderedTree& payload,
                              std::optional<std::string> label) {
                shell.calls.push_back("event " + std::string(event) + " " + payload.dump() + " " +
                                      label.value_or("*"));
            }};
}

inline PreviewSystem recording_system(TestShell& shell,
                                      std::vector<mv_core::screen::MonitorInfo> list) {
    return {[list] { return list; },
            [&shell](std::uintptr_t handle) {
                shell.calls.push_back("show-no-activate " + std::to_string(handle));
            }};
}

inline void open(TestShell& shell, const std::string& label, bool visible = true) {
    sh::FrameOptions options;
    options.label = label;
    shell.frames[label] = {options, visible, false, {}, {}, {}};
}

using testing_support::captured_log;
using testing_support::CapturedLog;

}  // namespace mirvane_lib::page_windows::test
