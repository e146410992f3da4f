#include "app/src/win/shell/dialogs.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/src/page_windows/window_options.h"
#include "app/src/win/shell/application.h"
#include "app/src/win/shell/dialog_thread.h"
#include "app/tests/shell/recording_shell.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/utf16.h"
#include "test-support/src/win/input_helper.h"

namespace mirvane_lib::win::shell {
namespace {

namespace sh = mirvane_lib::shell;

// Waits for a top-level window with this title, then gives it a moment to
// take the keyboard.
bool wait_for_window(const wchar_t* title) {
    const ULONGLONG end = GetTickCount64() + 10000;
    while (GetTickCount64() < end) {
        if (const HWND found = FindWindowW(nullptr, title); found && IsWindowVisible(found)) {
            SetForegroundWindow(found);
            Sleep(600);
            return true;
        }
        Sleep(50);
    }
    return false;
}

// True once no window has the title, within `ms`.
bool gone_within(const wchar_t* title, ULONGLONG ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        if (!FindWindowW(nullptr, title)) return true;
        Sleep(50);
    }
    return false;
}

// Once the keys are sent: waits for the dialog to go, and cancels it when
// it stays, so that a failing test ends. True when the keys did it.
bool keys_closed(const wchar_t* title) {
    if (gone_within(title, 8000)) return true;
    if (const HWND left = FindWindowW(nullptr, title)) {
        PostMessageW(left, WM_COMMAND, IDCANCEL, 0);
        PostMessageW(left, WM_COMMAND, IDNO, 0);  // a question has no cancel
    }
    return false;
}

// Clicks one of the dialog's buttons with the real mouse.
bool click_button(const wchar_t* title, int id) {
    const HWND cancel = GetDlgItem(FindWindowW(nullptr, title), id);
    RECT rect{};
    if (!cancel || !GetWindowRect(cancel, &rect)) return false;
    return test_support::win::move_mouse((rect.left + rect.right) / 2,
                                         (rect.top + rect.bottom) / 2) &&
           test_support::win::xdotool("click 1");
}

std::string temp_folder() {
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    return mv_core::win::to_utf8(path);
}

bool write_file(const std::string& path) {
    mv_core::win::UniqueFile file(CreateFileW(mv_core::win::to_utf16(path).c_str(), GENERIC_WRITE,
                                              0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
    return static_cast<bool>(file);
}

TEST(SaveDialog, DrivenByKeysGrantsOneWriteOfTheChosenPath) {
    const std::string folder = temp_folder();
    const std::string chosen =
        folder + "mirvane-shot-" + std::to_string(GetCurrentProcessId()) + ".png";
    DeleteFileW(mv_core::win::to_utf16(chosen).c_str());
    sh::PathGrants grants;
    bool by_keys = false;
    sh::SaveDialogOptions options;
    options.title = "Save the shot";
    options.default_name = "capture.png";
    options.filters = {{"PNG image", {"png"}}};

    std::thread keys([&] {
        if (!wait_for_window(L"Save the shot")) return;
        // The path goes into the name field as text (the virtual keyboard
        // has no backslash); the dialog is then confirmed by a key.
        constexpr int kFileNameField = 1152;
        SetDlgItemTextW(FindWindowW(nullptr, L"Save the shot"), kFileNameField,
                        mv_core::win::to_utf16(chosen).c_str());
        // Under a busy virtual desktop a key can reach the dialog before it
        // has the focus; then the user's other way, a click on its Save
        // button, confirms it (the pointer needs no focus).
        for (int attempt = 0; attempt < 3 && !by_keys; ++attempt) {
            const HWND dialog = FindWindowW(nullptr, L"Save the shot");
            if (!dialog) break;
            SetForegroundWindow(dialog);
            Sleep(200);
            if (attempt == 0) {
                test_support::win::press_key("Return");
            } else {
                click_button(L"Save the shot", IDOK);
            }
            by_keys = gone_within(L"Save the shot", 3000);
        }
        if (!by_keys) by_keys = keys_closed(L"Save the shot");
    });
    auto answer = save_file(grants, options, 0);
    keys.join();
    EXPECT_TRUE(by_keys);
    ASSERT_TRUE(answer) << answer.error().display();
    ASSERT_TRUE(*answer);
    auto claimed = grants.claim_write(**answer);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(mv_core::win::to_utf16(*claimed).size(), mv_core::win::to_utf16(chosen).size());
    EXPECT_EQ(CompareStringOrdinal(mv_core::win::to_utf16(*claimed).c_str(), -1,
                                   mv_core::win::to_utf16(chosen).c_str(), -1, TRUE),
              CSTR_EQUAL);
    EXPECT_TRUE(write_file(*claimed));
    DeleteFileW(mv_core::win::to_utf16(*claimed).c_str());

    // Nothing else was granted: not the same path again, not its neighbour.
    EXPECT_FALSE(grants.claim_write(**answer));
    auto other = grants.claim_write(folder + "other.png");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), sh::PathRefusal::NotGranted);
}

TEST(SaveDialog, CancelledGrantsNothing) {
    sh::PathGrants grants;
    sh::SaveDialogOptions options;
    options.title = "Save nothing";
    options.default_name = "capture.png";
    bool by_keys = false;
    std::thread keys([&] {
        if (!wait_for_window(L"Save nothing")) return;
        click_button(L"Save nothing", IDCANCEL);
        by_keys = keys_closed(L"Save nothing");
    });
    auto answer = save_file(grants, options, 0);
    keys.join();
    EXPECT_TRUE(by_keys);
    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(grants.claim_write(temp_folder() + "capture.png"));
}

TEST(ConfirmDialog, AnswersYesOnlyForYes) {
    const struct {
        int button;
        bool yes;
    } cases[] = {{IDYES, true}, {IDNO, false}, {IDYES, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        bool by_keys = false;
        std::thread keys([&] {
            if (!wait_for_window(L"Mirvane question")) return;
            click_button(L"Mirvane question", c.button);
            by_keys = keys_closed(L"Mirvane question");
        });
        auto answer = confirm("Delete 3 items?", "Mirvane question", 0);
        keys.join();
        EXPECT_TRUE(by_keys);
        ASSERT_TRUE(answer) << answer.error().display();
        EXPECT_EQ(*answer, c.yes);
    }
}

TEST(FolderDialog, WorksFromAThreadOfTheMultithreadedApartment) {
    std::optional<mv_core::Result<bool>> answer;
    bool by_keys = false;
    std::thread asker([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        sh::PathGrants grants;
        sh::FolderDialogOptions options;
        options.title = "Pick from MTA";
        by_keys = false;
        std::thread keys([&] {
            if (wait_for_window(L"Pick from MTA")) {
                click_button(L"Pick from MTA", IDCANCEL);
                by_keys = keys_closed(L"Pick from MTA");
            }
        });
        auto picked = pick_folder(grants, options, 0);
        keys.join();
        answer = picked ? mv_core::Result<bool>(picked->has_value()) : picked.error();
        CoUninitialize();
    });
    asker.join();
    EXPECT_TRUE(by_keys);
    ASSERT_TRUE(answer && *answer) << (answer ? answer->error().display() : "no answer");
    EXPECT_FALSE(**answer);  // cancelled
}

// The program's way: a page's call, on a thread of the page host, asks for
// a dialog owned by a frame of the main thread, which the text engine has
// put in the multithreaded apartment.
class ProgramDialogs : public ::testing::Test {
protected:
    static sh::ShellIdentity identity() {
        sh::ShellIdentity identity;
        identity.identifier = "mirvane-dialog-test-" + std::to_string(GetCurrentProcessId());
        return identity;
    }

    // Runs the shell with a main frame; `drive` runs on a thread of its own
    // with the frame's handle, and the shell ends after it.
    void run_with_frame(const std::function<void(HWND frame)>& drive) {
        std::thread controller;
        auto result = app_.run([&]() -> mv_core::Status<> {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            auto shown = app_.show_or_create(
                mirvane_lib::page_windows::main_window_options(mv_core::config::Config::defaults(),
                                                               std::string("general"), {}),
                nullptr);
            if (!shown) return shown.error();
            // The main thread itself may not wait for a dialog.
            bool ran = false;
            auto refused = app_.run_dialog("main", [&](std::uintptr_t) { ran = true; });
            EXPECT_FALSE(refused);
            EXPECT_FALSE(ran);
            auto handle = app_.native_handle("main");
            if (!handle) return handle.error();
            const HWND frame = reinterpret_cast<HWND>(*handle);
            controller = std::thread([&, frame] {
                drive(frame);
                app_.request_exit(0);
            });
            return {};
        });
        controller.join();
        ASSERT_TRUE(result) << result.error().display();
    }

    mirvane_lib::shell::test::RecordingView view_;
    Application app_{identity(), view_};
};

TEST_F(ProgramDialogs, RunBesideAPumpingMainThreadWithTheirFrameDisabled) {
    struct Answer {
        bool yes = false;
        bool picked = false;
    };
    const struct {
        const wchar_t* title;
        int button;
        bool folder;
        Answer expected;
    } cases[] = {
        {L"Go on?", IDYES, false, {true, false}},
        {L"Go on?", IDNO, false, {false, false}},
        {L"Pick a folder", IDCANCEL, true, {false, false}},
    };
    run_with_frame([&](HWND frame) {
        ASSERT_TRUE(frame);
        for (const auto& c : cases) {
            SCOPED_TRACE(mv_core::win::to_utf8(c.title) + " " + std::to_string(c.button));
            Answer answer;
            HWND owner_seen = nullptr;
            mv_core::Status<> ran;
            std::thread asker([&] {
                ran = app_.run_dialog("main", [&](std::uintptr_t owner) {
                    owner_seen = reinterpret_cast<HWND>(owner);
                    const std::string title = mv_core::win::to_utf8(c.title);
                    if (c.folder) {
                        sh::PathGrants grants;
                        auto picked = pick_folder(grants, {title}, owner);
                        answer.picked = picked && *picked;
                    } else {
                        auto yes = confirm("Go on with it?", title, owner);
                        answer.yes = yes && *yes;
                    }
                });
            });
            const bool shown = wait_for_window(c.title);
            EXPECT_TRUE(shown);
            const HWND dialog = FindWindowW(nullptr, c.title);
            EXPECT_FALSE(IsWindowEnabled(frame));
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), frame);
            // The main thread goes on with its work meanwhile.
            auto main = app_.call_on_main<int>([]() -> mv_core::Result<int> { return 5; },
                                               std::chrono::milliseconds(3000));
            EXPECT_TRUE(main && *main == 5);
            // A second dialog is refused at once, not stacked.
            bool second_ran = false;
            auto second = app_.run_dialog("main", [&](std::uintptr_t) { second_ran = true; });
            ASSERT_FALSE(second);
            EXPECT_EQ(second.error().text(), kDialogOpenText);
            EXPECT_FALSE(second_ran);

            if (shown) click_button(c.title, c.button);
            EXPECT_TRUE(keys_closed(c.title));
            asker.join();
            EXPECT_TRUE(ran) << ran.error().display();
            EXPECT_EQ(owner_seen, frame);
            EXPECT_EQ(answer.yes, c.expected.yes);
            EXPECT_EQ(answer.picked, c.expected.picked);
            EXPECT_TRUE(IsWindowEnabled(frame));
            EXPECT_EQ(GetForegroundWindow(), frame);  // it has the keyboard back
        }
    });
}

TEST_F(ProgramDialogs, ADialogThatFailsGivesItsFrameBack) {
    run_with_frame([&](HWND frame) {
        auto ran = app_.run_dialog("main", [&](std::uintptr_t owner) {
            EXPECT_EQ(reinterpret_cast<HWND>(owner), frame);
            EXPECT_FALSE(IsWindowEnabled(frame));
            throw std::runtime_error("no dialog");
        });
        EXPECT_FALSE(ran);
        EXPECT_TRUE(IsWindowEnabled(frame));
    });
}

TEST_F(ProgramDialogs, AnOpenDialogIsCancelledWhenTheProgramEnds) {
    std::optional<mv_core::Result<std::optional<std::string>>> picked;
    std::thread asker;
    run_with_frame([&](HWND) {
        asker = std::thread([&] {
            (void)app_.run_dialog("main", [&](std::uintptr_t owner) {
                sh::PathGrants grants;
                picked = pick_folder(grants, {"Left open"}, owner);
            });
        });
        EXPECT_TRUE(wait_for_window(L"Left open"));
    });
    // The run has ended: the dialog was answered as cancelled.
    asker.join();
    EXPECT_FALSE(FindWindowW(nullptr, L"Left open"));
    ASSERT_TRUE(picked && *picked) << (picked ? picked->error().display() : "never ran");
    EXPECT_FALSE(**picked);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
