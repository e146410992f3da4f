/*
 * Finds an installed browser, starts it on the address the page host gives for a label, and
 * watches the process so that its end becomes a close request. open first closes what the label
 * had, then launches with the last bounds set. The process wait calls back on a thread-pool
 * thread, so mutex_ guards the handler, the bounds and the browsers map. A Browser is taken out of
 * the map under the lock but destroyed after its release: destruction waits for a running
 * callback, which itself takes the lock.
 */
#include "app/src/win/shell/host/browser_view.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <filesystem>

#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::shell::host {

namespace {

constexpr std::string_view kLogTarget = "mirvane_lib::shell";

// The browser's path from the App Paths registration, per user first.
std::wstring find_browser() {
    // Edge is tried under both roots before Chrome, so a per-machine Edge wins over a per-user
    // Chrome.
    for (const wchar_t* exe : {L"msedge.exe", L"chrome.exe"}) {
        const std::wstring key =
            std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe;
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            wchar_t path[MAX_PATH * 2] = {};
            // RegGetValueW counts bytes, here 1040 for 520 characters; a longer path fails and the
            // search goes on.
            DWORD size = sizeof(path);
            if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) ==
                    ERROR_SUCCESS &&
                GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
                return path;
            }
        }
    }
    return {};
}

// One folder per label keeps the browsers apart: Chromium started on a profile already in use
// hands the page to the running process and exits, so the process watched here would end at once.
// The path is empty when LocalAppData cannot be found, which open treats as a failure.
std::filesystem::path profile_folder(const std::string& label) {
    // The caller frees the path even when the call fails.
    mv_core::win::UniqueTaskMemory<wchar_t> local;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, local.put()))) return {};
    return std::filesystem::path(local.get()) / L"com.korvath.mirvane" / L"browser" /
           mv_core::win::to_utf16(label);
}

}  // namespace

struct BrowserPageView::Browser {
    BrowserPageView* owner = nullptr;
    std::string label;
    mv_core::win::UniqueKernelHandle process;
    // Declared after the process: it goes first, waiting for a running
    // callback, before the handle it waits on is closed.
    mv_core::win::UniqueRegisteredWait wait;
    std::atomic<bool> closing{false};  // we end it: no close request
};

BrowserPageView::BrowserPageView(mirvane_lib::shell::host::PageHost& host) : host_(host) {}

BrowserPageView::~BrowserPageView() {
    std::map<std::string, std::unique_ptr<Browser>> browsers;
    {
        std::lock_guard lock(mutex_);
        browsers.swap(browsers_);
    }
    for (auto& [label, browser] : browsers) {
        // Set before the process ends, so the callback sees it and reports no close request.
        browser->closing = true;
        TerminateProcess(browser->process.get(), 0);
    }
}

void BrowserPageView::open(const std::string& label, const std::string& address) {
    close(label);
    const auto launch = host_.open_window(label, address);
    const std::wstring exe = find_browser();
    const std::filesystem::path profile = profile_folder(label);
    if (!launch || exe.empty() || profile.empty()) {
        mv_core::log::log_error(kLogTarget, "page host: no browser to show " + label);
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(profile, ignored);
    std::wstring command = L"\"" + exe + L"\" --app=" + mv_core::win::to_utf16(*launch) +
                           L" \"--user-data-dir=" + profile.wstring() +
                           L"\" --no-first-run --no-default-browser-check";
    {
        std::lock_guard lock(mutex_);
        // Without a known width the browser chooses the place itself; 10, 20, 800 and 600 add
        // --window-position=10,20 --window-size=800,600.
        if (auto found = bounds_.find(label); found != bounds_.end() && found->second.width > 0) {
            const auto& b = found->second;
            command += L" --window-position=" + std::to_wstring(b.x) + L"," + std::to_wstring(b.y) +
                       L" --window-size=" + std::to_wstring(b.width) + L"," +
                       std::to_wstring(b.height);
        }
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer.
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        mv_core::log::log_error(kLogTarget, "page host: the browser did not start (error " +
                                                std::to_string(GetLastError()) + ")");
        return;
    }
    const mv_core::win::UniqueKernelHandle thread(info.hThread);  // only the process is watched
    mv_core::win::UniqueKernelHandle process(info.hProcess);
    auto browser = std::make_unique<Browser>();
    browser->owner = this;
    browser->label = label;
    browser->process = std::move(process);
    Browser* raw = browser.get();
    // Fires once, when the process ends for whatever reason. The raw pointer stays good when the
    // unique_ptr moves into the map, as the Browser itself does not move.
    RegisterWaitForSingleObject(
        browser->wait.put(), browser->process.get(),
        [](PVOID context, BOOLEAN) {
            auto* ended = static_cast<Browser*>(context);
            if (ended->closing) return;
            // The handler is copied under the lock and called after its release, so it can call
            // back into code that takes mutex_.
            std::function<void(const std::string&)> handler;
            {
                std::lock_guard lock(ended->owner->mutex_);
                handler = ended->owner->close_handler_;
            }
            if (handler) handler(ended->label);
        },
        raw, INFINITE, WT_EXECUTEONLYONCE);
    std::lock_guard lock(mutex_);
    browsers_[label] = std::move(browser);
}

void BrowserPageView::set_bounds(const std::string& label, mirvane_lib::shell::ViewBounds bounds) {
    std::lock_guard lock(mutex_);
    // Kept after close, so a reopened label comes up at its last bounds.
    bounds_[label] = bounds;
}

void BrowserPageView::set_visibility(const std::string&, mirvane_lib::shell::Visibility) {
    // An app-mode window of another process is shown when it opens.
}

void BrowserPageView::close(const std::string& label) {
    std::unique_ptr<Browser> browser;
    {
        std::lock_guard lock(mutex_);
        if (auto found = browsers_.find(label); found != browsers_.end()) {
            browser = std::move(found->second);
            browsers_.erase(found);
        }
    }
    host_.close_window(label);
    if (browser) {
        browser->closing = true;
        TerminateProcess(browser->process.get(), 0);
    }
}

void BrowserPageView::set_close_request_handler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    close_handler_ = std::move(handler);
}

}  // namespace mirvane_lib::win::shell::host
