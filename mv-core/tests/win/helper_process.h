#pragma once

#include <windows.h>

#include <string>

#include "mv-core/src/win/handle.h"

namespace mv_core::test {

// Runs mv-core-test-helper.exe (from beside the test executable) as a second
// process and waits until it is set up; ending the object tells it to quit
// and waits for it. See mv-core/test-helper/win/helper_main.cpp.
class HelperProcess {
public:
    // `mode` and `arguments` as the helper takes them, without the events.
    HelperProcess(const std::wstring& mode, const std::wstring& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // True once the helper signalled that it is ready.
    bool ready() const noexcept { return ready_; }
    DWORD pid() const noexcept { return pid_; }

private:
    win::UniqueKernelHandle ready_event_;
    win::UniqueKernelHandle quit_event_;
    win::UniqueKernelHandle process_;
    DWORD pid_ = 0;
    bool ready_ = false;
};

}  // namespace mv_core::test
