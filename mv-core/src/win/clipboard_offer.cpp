// offer() and keep_promised(): the clipboard's delayed rendering. One owner
// thread keeps a message-only window that owns the promised formats, so the
// system can ask it for their bytes whenever a program reads them.
#include <windows.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mv-core/src/image/dib.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/threads/message_thread.h"
#include "mv-core/src/win/window_class.h"

namespace mv_core::win::clipboard {

namespace {

constexpr char kLogTarget[] = "mv_core::win::clipboard";
constexpr UINT kWakeMessage = WM_APP + 41;
constexpr wchar_t kOwnerClass[] = L"MirvaneClipboardOwner";
constexpr int kOpenAttempts = 12;

Error failed(const char* what, DWORD code) {
    return Error::clipboard(std::string(what) + " failed (" + std::to_string(code) + ")");
}

struct OfferRequest {
    LaterImage image;
    std::vector<std::uint8_t> file_list;  // the CF_HDROP block; none when empty
    std::promise<Status<>> reply;
};

using OwnerThread = threads::MessageThread<OfferRequest>;

// Waits up to `ms` while answering the messages other threads send us: a
// program holding the clipboard may be waiting for one of our formats.
void pause_answering(DWORD ms) noexcept {
    const ULONGLONG until = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_SENDMESSAGE, 0);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The last offer's image and the formats of it still owed. Owner thread only.
class Owner {
public:
    Owner() : png_format_(RegisterClipboardFormatW(L"PNG")) {}

    bool create() noexcept {
        if (!register_window_class({kOwnerClass, &Owner::procedure})) return false;
        window_ = CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), this);
        return window_ != nullptr;
    }

    // Makes what is still owed, then lets the window go.
    void destroy() noexcept {
        render_all();
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
    }

    Status<> place(OfferRequest& request) {
        if (!open()) return failed("OpenClipboard", GetLastError());
        struct Closer {
            ~Closer() { CloseClipboard(); }
        } closer;
        // Tells the last owner, this window too, that its formats are gone.
        if (!EmptyClipboard()) return failed("EmptyClipboard", GetLastError());
        forget();
        if (request.image.pixels) {
            if (!promise(CF_DIB)) return failed("SetClipboardData(8)", GetLastError());
            dib_owed_ = true;
            if (!request.image.png.empty() && png_format_ != 0) {
                if (promise(png_format_)) {
                    png_owed_ = true;
                } else {
                    // A failure no caller sees: the DIB is there.
                    log::log_warn(kLogTarget,
                                  log::format_text("clipboard PNG: error {}", GetLastError()));
                }
            }
            image_ = std::move(request.image);
        }
        if (!request.file_list.empty()) return set_data(CF_HDROP, request.file_list);
        return {};
    }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
        Owner* owner = window_object<Owner>(hwnd, msg, lparam);
        if (!owner) return DefWindowProcW(hwnd, msg, wparam, lparam);
        try {
            switch (msg) {
                case WM_RENDERFORMAT:
                    // The clipboard is open for the reader; no OpenClipboard here.
                    owner->render(static_cast<UINT>(wparam));
                    return 0;
                case WM_RENDERALLFORMATS:
                    owner->render_all();
                    return 0;
                case WM_DESTROYCLIPBOARD:
                    owner->forget();
                    return 0;
                default:
                    break;
            }
        } catch (const std::exception& e) {
            log::log_or_drop(log::Level::Warn, kLogTarget,
                             std::string("clipboard owner: ") + e.what());
            return 0;
        } catch (...) {
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }

    static bool promise(UINT format) noexcept {
        // A promise answers a null handle on success as on failure.
        SetLastError(ERROR_SUCCESS);
        SetClipboardData(format, nullptr);
        return GetLastError() == ERROR_SUCCESS;
    }

    bool open() noexcept {
        for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
            if (OpenClipboard(window_)) return true;
            pause_answering(static_cast<DWORD>(15 + 10 * attempt));
        }
        return false;
    }

    void render(UINT format) {
        Status<> set;
        if (format == CF_DIB && dib_owed_) {
            dib_owed_ = false;
            set = set_data(CF_DIB, image::to_dib(image_.pixels->view()));
        } else if (format == png_format_ && png_owed_) {
            png_owed_ = false;
            set = set_data(png_format_, image_.png);
        }
        if (!set) log::log_warn(kLogTarget, log::format_text("render: {}", set.error()));
        if (!dib_owed_ && !png_owed_) forget();
    }

    void render_all() {
        if (!dib_owed_ && !png_owed_) return;
        if (!open()) {
            log::log_warn(kLogTarget, log::format_text("render all: OpenClipboard failed "
                                                       "({})",
                                                       GetLastError()));
            forget();
            return;
        }
        if (GetClipboardOwner() == window_) {
            render(CF_DIB);
            render(png_format_);
        }
        CloseClipboard();
        forget();
    }

    void forget() noexcept {
        dib_owed_ = false;
        png_owed_ = false;
        image_ = {};
    }

    const UINT png_format_;
    HWND window_ = nullptr;
    LaterImage image_;
    bool dib_owed_ = false;
    bool png_owed_ = false;
};

void run_owner(OwnerThread& thread) {
    Owner owner;
    if (!owner.create()) {
        log::log_warn(kLogTarget,
                      log::format_text("clipboard owner window failed ({})", GetLastError()));
        return;  // the queued offers are answered "thread stopped"
    }
    MSG msg;
    while (!thread.stopping() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kWakeMessage) {
            if (thread.stopping()) break;
            for (auto batch = thread.take(); !batch.empty(); batch = thread.take()) {
                for (OfferRequest& request : batch)
                    threads::answer(request.reply, owner.place(request));
            }
            continue;
        }
        DispatchMessageW(&msg);
    }
    owner.destroy();
}

// The running owner thread, started by the first offer.
class OwnerHolder {
public:
    OwnerHolder() = default;
    OwnerHolder(const OwnerHolder&) = delete;
    OwnerHolder& operator=(const OwnerHolder&) = delete;
    ~OwnerHolder() { stop(); }

    std::shared_ptr<OwnerThread> running() {
        std::lock_guard lock(mutex_);
        if (thread_ && !thread_->stopping()) return thread_;
        thread_.reset();  // its window could not be made: try again
        auto started = OwnerThread::start(
            {L"mv-clipboard", kWakeMessage, kLogTarget, "clipboard owner failed to start"},
            [](OwnerThread& thread) { run_owner(thread); },
            [](OfferRequest& request, const Error& error) {
                threads::answer(request.reply, {error});
            });
        if (!started) {
            log::log_warn(kLogTarget,
                          log::format_text("clipboard owner: {}", started.error().display()));
            return nullptr;
        }
        thread_ = std::move(started).value();
        return thread_;
    }

    void stop() noexcept {
        std::shared_ptr<OwnerThread> thread;
        {
            std::lock_guard lock(mutex_);
            thread = std::move(thread_);
        }
        if (thread) thread->stop();  // the thread makes what is owed on its way out
    }

private:
    std::mutex mutex_;
    std::shared_ptr<OwnerThread> thread_;
};

OwnerHolder& owner_holder() {
    static OwnerHolder holder;
    return holder;
}

}  // namespace

Status<> offer(LaterImage image, std::span<const std::string> files) {
    if (!image.pixels) return put(std::nullopt, std::nullopt, files);
    OfferRequest request;
    if (!files.empty()) request.file_list = drop_files_block(files);
    std::future<Status<>> placed = request.reply.get_future();
    std::shared_ptr<OwnerThread> thread = owner_holder().running();
    if (!thread || thread->stopping()) {
        // No owner to promise from: the bytes go on now.
        const std::vector<std::uint8_t> dib = image::to_dib(image.pixels->view());
        std::optional<std::span<const std::uint8_t>> png;
        if (!image.png.empty()) png = std::span<const std::uint8_t>(image.png);
        return put(dib, png, files);
    }
    request.image = std::move(image);
    (void)thread->post(std::move(request));  // a refusal answers the reply
    return placed.get();
}

void keep_promised() noexcept { owner_holder().stop(); }

}  // namespace mv_core::win::clipboard
