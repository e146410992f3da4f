/*
 * Assembles the program in a fixed order and runs its loop. The command line is parsed first, then
 * a separate thread fills an AppContext with the icon, pages and script digests; the page host,
 * the view and the shell are built from it and stored in one shared App. The shell then claims the
 * single instance, and a start that finds another one running ends with 0 before the loop.
 * Otherwise setup runs inside the shell's run call, and the handlers set here reach the App
 * through weak pointers.
 */
#include "app/src/win/app/run.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/src/app/cli.h"
#include "app/src/shell/early_log.h"
#include "app/src/shell/host/assets.h"
#include "app/src/shell/host/driver_view.h"
#include "app/src/win/app/command_handler.h"
#include "app/src/win/app/setup.h"
#include "app/src/win/app/shutdown.h"
#include "app/src/win/app/start_action.h"
#include "app/src/win/shell/host/browser_view.h"
#include "app/src/win/state/pins.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"

namespace mirvane_lib::win::app {

using mirvane_lib::app::CliArgs;
using mirvane_lib::app::parse_cli_args;
using mirvane_lib::app::second_start_action;

namespace {

using mv_core::log::Level;

// A window of ours that comes forward is drawn over the pins under Wine,
// though the system's order keeps them above it.
void raise_pins(const AppHandle& app) {
    // The frame handler is installed before setup sets the state, so a focus event without a state
    // is ignored.
    if (!app->has_state()) return;
    win::state::tell_pins(app->state(), {mv_core::pin::PinCommand::Raise{}});
}

constexpr char kLogTarget[] = "mirvane_lib::app";
// Reserved, not committed: run passes STACK_SIZE_PARAM_IS_A_RESERVATION, so the 8 MiB is only
// address space until it is used.
constexpr SIZE_T kContextStack = 8 * 1024 * 1024;
constexpr int kIconResource = 1;
constexpr int kIconSize = 32;

std::vector<std::string> command_line() {
    std::vector<std::string> args;
    int count = 0;
    // The array and its strings are one block freed with LocalFree, hence the owner; each string
    // is copied as UTF-8 before the block goes. On failure the list stays empty.
    const mv_core::win::UniqueLocal<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.push_back(mv_core::win::to_utf8(argv.get()[i]));
    return args;
}

std::string working_folder() {
    // The first call returns the size with the terminating null, the second the length without it,
    // so the resize below cuts the null off. For a path of 12 characters the calls return 13 and
    // 12.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length);
    return mv_core::win::to_utf8(folder);
}

// The 32-pixel image of the program's icon as straight RGBA; empty when the
// executable has no icon (the test programs).
mirvane_lib::shell::IconImage program_icon() {
    mirvane_lib::shell::IconImage image;
    const mv_core::win::UniqueIcon icon(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource),
                                      IMAGE_ICON, kIconSize, kIconSize, LR_DEFAULTCOLOR)));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon.get(), &info)) return image;
    // The icon's bitmaps are copies made for the caller.
    const mv_core::win::UniqueBitmap colour(info.hbmColor);
    // The mask is not read, but it is a copy too and would leak without an owner.
    const mv_core::win::UniqueBitmap mask(info.hbmMask);
    // A black-and-white icon has no colour bitmap, only a mask.
    if (!colour) return image;
    BITMAPINFO bits{};
    bits.bmiHeader.biSize = sizeof bits.bmiHeader;
    bits.bmiHeader.biWidth = kIconSize;
    bits.bmiHeader.biHeight = -kIconSize;  // top-down
    bits.bmiHeader.biPlanes = 1;
    bits.bmiHeader.biBitCount = 32;
    bits.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(kIconSize * kIconSize * 4);
    const mv_core::win::WindowDc screen(nullptr);
    // GetDIBits returns the number of rows copied; anything but all 32 counts as failure. The
    // image is filled in only after this check, so a partial read never gets out.
    if (GetDIBits(screen.get(), colour.get(), 0, kIconSize, bgra.data(), &bits, DIB_RGB_COLORS) !=
        kIconSize) {
        return image;
    }
    // Windows delivers blue first. Swapping bytes 0 and 2 of each pixel turns 10 20 30 255 into 30
    // 20 10 255; green and alpha stay where they are.
    for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    image.size = kIconSize;
    image.rgba = std::move(bgra);
    return image;
}

DWORD WINAPI context_thread(void* out) {
    // An exception leaving a thread's entry function would end the process, so it becomes exit
    // code 1, which run reads after its wait.
    try {
        *static_cast<AppContext*>(out) = build_context_thread_main();
        return 0;
    } catch (...) {
        return 1;
    }
}

// A failure before or instead of the loop: written where it can be seen,
// also when no log is open yet, and the process ends unsuccessfully.
int fail(std::string_view what, std::string_view why) {
    mirvane_lib::shell::early_log(Level::Error, kLogTarget,
                                  std::string(what) + ": " + std::string(why));
    // The logger is null until the log is open, and a failure can come before that.
    if (auto* sink = mv_core::log::logger()) sink->flush();
    return 1;
}

// The viewer that follows the driver channel waits for this line.
void announce_port(int port) {
    // Port 5123 gives {"port":5123} and a line feed, which ends the message for the reader.
    const std::string line = "{\"port\":" + std::to_string(port) + "}\n";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // A windowed program may have been started without a standard output; then nothing is
    // announced.
    if (!out || out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(out);
}

}  // namespace

AppContext build_context_thread_main() {
    AppContext context;
    context.identity.icon = program_icon();
    context.pages = mirvane_lib::shell::host::page_assets();
    context.script_digests = mirvane_lib::shell::host::page_script_digests();
    return context;
}

void handle_forwarded_args(const AppHandle& app, const mirvane_lib::shell::ForwardedStart& start) {
    // A start forwarded before setup has set the state is dropped, since its action needs a
    // running program.
    if (!app->has_state()) return;
    carry_out(app, second_start_action(parse_cli_args(start.args)));
}

int run() {
    (void)SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The raw arguments are kept beside the parsed ones, because a running instance is sent the
    // raw form and parses it itself.
    const std::vector<std::string> arguments = command_line();
    CliArgs args = parse_cli_args(arguments);

    // Who the program is and its pages, built on a thread with a large stack.
    AppContext context;
    const mv_core::win::UniqueKernelHandle thread(
        CreateThread(nullptr, kContextStack, context_thread, &context,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) return fail("application build failed", "unable to create thread with 8MiB stack");
    // The thread writes into the local context, so this function must neither read it nor return
    // before the thread has ended.
    WaitForSingleObject(thread.get(), INFINITE);
    // Starts as a failure, so an exit code that cannot be read is not mistaken for success.
    DWORD context_status = 1;
    GetExitCodeThread(thread.get(), &context_status);
    if (context_status != 0) {
        return fail("application build failed", "the generated context failed during creation");
    }

    auto app = std::make_shared<App>();
    // The app owns the host and the shell, which keep the callbacks below. A shared pointer in
    // those would close a cycle and the app would never be freed.
    std::weak_ptr<App> weak = app;

    mirvane_lib::shell::host::PageHostOptions options;
    options.post_to_main = [weak](std::function<void()> task) {
        auto held = weak.lock();
        return held && held->shell().run_on_main(std::move(task));
    };
    route_host(options, app);
    options.handle_shell = make_shell_handler(app);
    options.shell_runs_on_main = shell_operation_runs_on_main;
    options.assets = context.pages;
    options.script_digests = context.script_digests;
    if (const char* token = std::getenv("MV_PAGE_HOST_DRIVER_TOKEN")) options.driver_token = token;
    // Read before the options are moved into the host. A token variable that is set but empty
    // counts as not driven.
    const bool driven = !options.driver_token.empty();
    auto host = mirvane_lib::shell::host::PageHost::start(std::move(options));
    if (!host) return fail("application build failed", host.error());
    app->set_host(std::move(host).value());
    if (driven) {
        app->set_view(std::make_unique<mirvane_lib::shell::host::DriverPageView>(*app->host()));
    } else {
        app->set_view(std::make_unique<win::shell::host::BrowserPageView>(*app->host()));
    }
    app->set_shell(
        std::make_unique<win::shell::Application>(std::move(context.identity), app->view()));
    win::shell::Application& shell = app->shell();
    auto role = shell.claim_single_instance({arguments, working_folder()},
                                            [weak](mirvane_lib::shell::ForwardedStart start) {
                                                if (auto held = weak.lock())
                                                    handle_forwarded_args(held, start);
                                            });
    if (!role) return fail("application build failed", role.error().display());
    // The running instance has the arguments now. Leaving here means setup never runs in this
    // process, so it opens no second tray icon or capture service.
    if (*role == win::shell::Application::InstanceRole::Forwarded) return 0;

    shell.set_exit_handler([weak](std::optional<int> code) {
        auto held = weak.lock();
        return held ? on_run_event(held, code) : win::shell::ExitDecision::Allow;
    });
    shell.set_frame_event_handler([weak](const mirvane_lib::shell::FrameEvent& event) {
        auto held = weak.lock();
        if (!held) return mirvane_lib::shell::CloseDecision::Close;
        if (event.kind == mirvane_lib::shell::FrameEventKind::Focused) raise_pins(held);
        return on_main_window_event(held, event);
    });
    // Comes after the claim, so a start that was handed over never announces a port.
    if (driven) announce_port(app->host()->port());

    // The lambda is mutable so that its own copy of the arguments can be moved into setup, which
    // runs once.
    auto ran = shell.run([&app, args]() mutable { return setup(app, std::move(args)); });
    if (!ran) return fail("setup failed", ran.error().display());
    if (auto* sink = mv_core::log::logger()) sink->flush();
    return *ran;
}

}  // namespace mirvane_lib::win::app
