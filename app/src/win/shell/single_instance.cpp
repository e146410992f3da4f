/*
 * Lets one instance per user and session take the lead, and passes later starts' command lines to
 * it. claim builds a name from the identifier and the user's SID and tries a mutex of that name,
 * which settles first_. The first instance then calls listen, which opens a message-only window
 * titled with that name; a later one calls forward, which finds the window by its title and sends
 * WM_COPYDATA. proc decodes the data in the first instance, and its TRUE or FALSE decides
 * forward's result.
 */
#include "app/src/win/shell/single_instance.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "app/src/shell/early_log.h"
#include "app/src/win/shell/last_error.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"
#include "mv-core/src/win/window_class.h"

namespace mirvane_lib::win::shell {
namespace {

using mv_core::Error;
using mv_core::Result;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

constexpr wchar_t kInstanceClass[] = L"MirvaneInstance";
constexpr UINT kSendTimeoutMs = 5000;
constexpr int kFindAttempts = 40;  // 2 s while the first instance starts up

Result<std::wstring> user_sid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return last_error();
    mv_core::win::UniqueKernelHandle token(raw);
    DWORD size = 0;
    // This call only asks for the size needed; it stays 0 when even that fails.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return last_error();
    }
    mv_core::win::UniqueLocal<wchar_t> text;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                text.put())) {
        return last_error();
    }
    return std::wstring(text.get());
}

bool register_class() {
    return mv_core::win::register_window_class({kInstanceClass, InstanceListener::proc});
}

}  // namespace

Result<std::unique_ptr<InstanceListener>> InstanceListener::claim(const std::string& identifier) {
    auto sid = user_sid();
    if (!sid) return std::move(sid).error();
    std::unique_ptr<InstanceListener> guard(new InstanceListener());
    guard->name_ = mv_core::win::to_utf16(identifier) + L"-" + *sid;
    const std::wstring mutex_name = L"Local\\" + guard->name_;
    guard->mutex_.reset(CreateMutexW(nullptr, FALSE, mutex_name.c_str()));
    // CreateMutexW also succeeds for a name that exists, so only the error code tells the two
    // cases apart; it is read before later calls can change it.
    const DWORD error = GetLastError();
    if (!guard->mutex_) return Error::io(mv_core::IoError::from_os(static_cast<int>(error)));
    guard->first_ = error != ERROR_ALREADY_EXISTS;
    // A handle kept by a later start would hold the name after the first instance ends, and the
    // next start would not count as first.
    if (!guard->first_) guard->mutex_.reset();  // only the first keeps it
    return guard;
}

InstanceListener::~InstanceListener() {
    // The window goes while on_start_ still exists and before the mutex is released, so no new
    // first instance starts beside an old window.
    window_.reset();
    mutex_.reset();
}

Status<> InstanceListener::forward(const sh::ForwardedStart& start) {
    const auto message = sh::encode_forwarded_start(start);
    if (!message) return Error::other("the command line is too long to hand over");
    HWND target = nullptr;
    for (int attempt = 0; attempt < kFindAttempts && !target; ++attempt) {
        target = FindWindowExW(HWND_MESSAGE, nullptr, kInstanceClass, name_.c_str());
        if (!target) Sleep(50);
    }
    if (!target) return Error::other("the running instance did not answer");
    COPYDATASTRUCT data{};
    data.dwData = kCopyDataTag;
    data.cbData = static_cast<DWORD>(message->size());
    data.lpData = const_cast<std::uint8_t*>(message->data());
    DWORD_PTR answer = 0;
    // Waits while proc runs in the first instance, for 5 s at most, and gives up sooner if that
    // instance hangs.
    if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &answer)) {
        return Error::other("the running instance did not answer");
    }
    if (answer != TRUE) return Error::other("the running instance refused the command line");
    return {};
}

Status<> InstanceListener::listen(std::function<void(sh::ForwardedStart)> on_start) {
    if (!first_) return Error::other("only the first instance listens");
    if (!register_class()) return last_error();
    // Set before the window exists, so a message arriving at once finds it.
    on_start_ = std::move(on_start);
    window_.reset(CreateWindowExW(0, kInstanceClass, name_.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), this));
    if (!window_) return last_error();
    return {};
}

LRESULT CALLBACK InstanceListener::proc(HWND hwnd, UINT msg, WPARAM wparam,
                                        LPARAM lparam) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        // Keeps the listener passed to CreateWindowExW for later messages; anything before this
        // has no self and goes to DefWindowProcW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<InstanceListener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg != WM_COPYDATA || !self) return DefWindowProcW(hwnd, msg, wparam, lparam);
    try {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        // An empty payload may come with a null pointer; a length without data is refused.
        if (!data || data->dwData != kCopyDataTag || (data->cbData != 0 && !data->lpData)) {
            return FALSE;
        }
        auto start = sh::decode_forwarded_start(
            std::span(static_cast<const std::uint8_t*>(data->lpData), data->cbData));
        if (!start) return FALSE;
        start->args = sh::keep_known_options(start->args);
        // Runs inside the sender's wait, so a slow handler makes forward report no answer.
        if (self->on_start_) self->on_start_(std::move(*start));
        return TRUE;
    } catch (...) {
        // proc is noexcept, so an exception leaving it would end the process; the sender gets a
        // refusal instead.
        sh::early_log(mv_core::log::Level::Error, "mirvane_lib::shell",
                      "second start: could not take the command line");
        return FALSE;
    }
}

}  // namespace mirvane_lib::win::shell
