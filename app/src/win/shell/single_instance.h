#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/src/shell/forwarded_start.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/win/handle.h"

namespace mirvane_lib::win::shell {

// The per-user, per-session guard: a mutex named "Local\" + identifier +
// the user's SID. The first instance keeps it and listens on a
// message-only window of the same name for WM_COPYDATA from later starts.
// Main thread.
class InstanceListener {
public:
    static constexpr ULONG_PTR kCopyDataTag = 0x4D564653;  // "MVFS"

    static mv_core::Result<std::unique_ptr<InstanceListener>> claim(const std::string& identifier);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    bool first() const noexcept { return first_; }
    // A later start: hands this start to the first instance.
    mv_core::Status<> forward(const mirvane_lib::shell::ForwardedStart& start);
    // The first instance: from now on every well-formed message from a later
    // start reaches `on_start`, with only the known options kept.
    mv_core::Status<> listen(std::function<void(mirvane_lib::shell::ForwardedStart)> on_start);

    // "Local\com.korvath.mirvane-S-1-5-21-..." without the "Local\".
    const std::wstring& name() const noexcept { return name_; }

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

private:
    InstanceListener() = default;

    std::wstring name_;
    bool first_ = false;
    mv_core::win::UniqueKernelHandle mutex_;
    mv_core::win::UniqueWindow window_;
    std::function<void(mirvane_lib::shell::ForwardedStart)> on_start_;
};

}  // namespace mirvane_lib::win::shell
