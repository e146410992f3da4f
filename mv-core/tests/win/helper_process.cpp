/*
 * Starts the helper with the names of two events on its command line, then waits for the ready
 * event, the helper's end or ten seconds, whichever comes first. The outcome stays in ready_, so
 * callers check ready() before they rely on the helper. The destructor sets the quit event and
 * gives the process up to ten seconds to end.
 */
#include "mv-core/tests/win/helper_process.h"

#include <atomic>

namespace mv_core::test {

namespace {

std::wstring helper_path() {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    // Keeps everything up to and including the last backslash.
    path.resize(path.rfind(L'\\') + 1);
    return path + L"mv-core-test-helper.exe";
}

}  // namespace

HelperProcess::HelperProcess(const std::wstring& mode, const std::wstring& arguments) {
    static std::atomic<int> serial{0};
    const std::wstring base = L"MirvaneTestHelper-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(serial++);
    const std::wstring ready_name = base + L"-ready", quit_name = base + L"-quit";
    // Created before the process starts, so the names already exist when the helper looks for
    // them.
    ready_event_.reset(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()));
    quit_event_.reset(CreateEventW(nullptr, TRUE, FALSE, quit_name.c_str()));
    if (!ready_event_ || !quit_event_) return;

    const std::wstring path = helper_path();
    std::wstring command =
        L"\"" + path + L"\" " + mode + L" " + ready_name + L" " + quit_name + L" " + arguments;
    // Under a loaded Wine desktop a helper now and then ends before it is
    // set up; such a start is tried once more.
    for (int attempt = 0; attempt < 2 && !ready_; ++attempt) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &startup, &info)) {
            return;
        }
        CloseHandle(info.hThread);
        process_.reset(info.hProcess);
        pid_ = info.dwProcessId;
        const HANDLE waits[] = {ready_event_.get(), process_.get()};
        // With both signalled the lower index is returned, so a helper that got ready and then
        // ended still counts as ready.
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 10000);
        ready_ = woke == WAIT_OBJECT_0;
        if (woke != WAIT_OBJECT_0 + 1) break;  // only a helper that ended is started again
    }
}

HelperProcess::~HelperProcess() {
    if (quit_event_) SetEvent(quit_event_.get());
    if (process_) WaitForSingleObject(process_.get(), 10000);
}

}  // namespace mv_core::test
