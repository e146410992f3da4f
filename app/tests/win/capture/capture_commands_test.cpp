// The capture and editor commands on the real clipboard, pin thread and
// file system.
#include "app/src/capture/capture_commands.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/src/capture/recent_captures.h"
#include "app/src/editor/editor_commands.h"
#include "app/src/state/app_state.h"
#include "app/src/win/capture/capture_system.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/write_replacing.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::win::capture {
namespace {

using mirvane_lib::capture::CaptureRecord;
using mirvane_lib::capture::CaptureSystem;
using mv_core::json::OrderedTree;
using shell::host::CommandCall;

// Every byte is 0x80, alpha included, and from_raw is given exactly width * height * 4 of them: 6
// by 4 makes 96. The cast comes first so that the product is computed in size_t.
std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0x80);
    auto image = mv_core::image::Image::from_raw(width, height, std::move(pixels));
    return std::move(mv_core::image::png::encode_png(image->view())).value();
}

// Copies the bytes while the clipboard is open, since the handle belongs to the clipboard and must
// not be used after CloseClipboard. GlobalSize may be larger than what was stored, so callers
// compare sizes with "at least". An empty result means the clipboard did not open, the format is
// absent or the lock failed.
std::vector<std::uint8_t> clipboard_block(UINT format) {
    std::vector<std::uint8_t> out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE data = GetClipboardData(format)) {
        if (const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(data))) {
            out.assign(bytes, bytes + GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

// Gives each test its own directory, state, grants and one kept 6 by 4 capture, and runs commands
// by name against them. dir_ is declared first, so it is destroyed last, after the state that
// holds paths into it and the pin service.
class CaptureCommandsOnWindows : public ::testing::Test {
protected:
    CaptureCommandsOnWindows() {
        // These lines only name paths. SaveAsReplacesAnExistingFileInOneStep expects a single
        // entry in dir_, so creating a file or folder here would break its count.
        state_.config_path = dir_ / "settings.json";
        state_.library_dir = dir_ / "library";
        state_.config.output.save_dir = mv_core::files::path_text(dir_ / "out");
        record_->id = state_.next_capture_id++;
        record_->png = png_of(6, 4);
        record_->width = 6;
        record_->height = 4;
        record_->rect = mv_core::Rect{40, 30, 6, 4};
        // The state and the fixture share one record: commands find it by its id, and the tests
        // read what a command changed through record_.
        mirvane_lib::capture::keep_capture(state_, record_);
    }

    CaptureSystem system() {
        CaptureSystem system = state_capture_system(state_);
        // Write permission comes from the fixture's own grants, so a test decides which paths a
        // command may write. The lambda keeps `this`, so the system must not outlive the fixture.
        system.claim_write = [this](std::string_view path) { return grants_.claim_write(path); };
        return system;
    }

    // Registers the commands anew for each call, so only the fixture's members carry anything from
    // one call to the next. Success gives the answer as JSON text and failure gives "error: " with
    // the error's text, so one string comparison covers both. An unregistered name throws from
    // at().
    std::string run(const CommandCall& call, CaptureSystem system) {
        commands::Services services;
        mirvane_lib::capture::add_capture_commands(services, state_, system);
        editor::add_editor_commands(services, state_, std::move(system));
        auto answer = services.commands.at(call.name).body(call);
        return answer ? answer.value().dump() : "error: " + answer.error();
    }
    std::string run(std::string name, const std::string& args, CaptureSystem system) {
        CommandCall call;
        call.name = std::move(name);
        call.args = mv_core::json::Tree::parse(args);
        return run(call, std::move(system));
    }
    std::string run(std::string name, const std::string& args) {
        return run(std::move(name), args, system());
    }
    // Grants the path first, as a save dialog would, then runs the command. Dumping the path as
    // JSON quotes and escapes it, so a backslash in it cannot spoil the arguments.
    std::string save_as(const std::filesystem::path& path) {
        const std::string text = mv_core::files::path_text(path);
        EXPECT_TRUE(grants_.grant_file(text));
        return run("capture_save_as", "{\"id\":" + std::to_string(record_->id) +
                                          ",\"path\":" + OrderedTree(text).dump() + "}");
    }
    std::string id_args() const { return "{\"id\":" + std::to_string(record_->id) + "}"; }

    // The pin thread's open windows, once they settle at `count`.
    std::uint64_t open_pins(std::uint64_t count) {
        // Looks up to 100 times, 50 ms apart, so it gives up after about five seconds.
        for (int i = 0; i < 100; ++i) {
            {
                // The lock covers one look and is released before the sleep, so that others can
                // reach state_.pins in between.
                std::lock_guard lock(state_.pins_lock);
                if (state_.pins && state_.pins->open_count() == count) return count;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Time ran out: the count as it is now goes back, so a failed expectation shows the real
        // number. Zero also stands for a service that was never started.
        std::lock_guard lock(state_.pins_lock);
        return state_.pins ? state_.pins->open_count() : 0;
    }

    mv_core::test::TempDir dir_;
    state::AppState state_;
    shell::PathGrants grants_;
    std::shared_ptr<CaptureRecord> record_ = std::make_shared<CaptureRecord>();
};

TEST_F(CaptureCommandsOnWindows, SaveAsReplacesAnExistingFileInOneStep) {
    const auto target = dir_ / "report.png";
    mv_core::test::write_bytes(target, "the old picture");
    const OrderedTree view = OrderedTree::parse(save_as(target));
    EXPECT_EQ(view["savedPath"], mv_core::files::path_text(target));
    EXPECT_EQ(mv_core::test::read_bytes(target),
              std::string(record_->png.begin(), record_->png.end()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1);  // nothing left beside it
}

TEST_F(CaptureCommandsOnWindows, ASaveAsThatFailsHalfWayLeavesTheOldFileIntact) {
    const auto target = dir_ / "report.png";
    mv_core::test::write_bytes(target, "the old picture");
    CaptureSystem failing = system();
    // Keeps the system's replace steps except the write, so the rest of the replacement runs for
    // real.
    failing.write_replacing = [](const std::string& path, std::span<const std::uint8_t> bytes) {
        mv_core::files::ReplaceSteps steps = mv_core::files::system_replace_steps();
        // Half of the bytes really reach the file before the full disk is reported, so there is a
        // partial file for the failure path to deal with.
        steps.write = [](mv_core::files::OutputFile& file,
                         std::span<const std::uint8_t> all) -> mv_core::Status<mv_core::IoError> {
            (void)file.write(all.first(all.size() / 2));
            return mv_core::IoError::from_os(ERROR_DISK_FULL);
        };
        return mv_core::files::write_replacing(mv_core::files::path_from_utf8(path), bytes, steps);
    };
    ASSERT_TRUE(grants_.grant_file(mv_core::files::path_text(target)));
    EXPECT_EQ(run("capture_save_as",
                  "{\"id\":" + std::to_string(record_->id) +
                      ",\"path\":" + OrderedTree(mv_core::files::path_text(target)).dump() + "}",
                  failing),
              "error: error.save");
    EXPECT_EQ(mv_core::test::read_bytes(target), "the old picture");
    // A failed save must not leave the record pointing at a file it did not write.
    EXPECT_EQ(record_->saved_path_copy(), std::nullopt);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
    }
}

// Calls run directly, because save_as would grant the path first.
TEST_F(CaptureCommandsOnWindows, SaveAsToAPathNoDialogGrantedWritesNothing) {
    const auto target = dir_ / "unasked.png";
    EXPECT_EQ(run("capture_save_as",
                  "{\"id\":" + std::to_string(record_->id) +
                      ",\"path\":" + OrderedTree(mv_core::files::path_text(target)).dump() + "}"),
              "error: error.save");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CaptureCommandsOnWindows, AReadOnlyFileIsNotDeletedAndKeepsItsPath) {
    const auto target = dir_ / "kept.png";
    ASSERT_NE(save_as(target).find("kept.png"), std::string::npos);
    // Windows refuses to delete a file with the read-only attribute, which makes the command fail
    // without any replaced step.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(run("capture_delete_file", id_args()), "error: error.save");
    EXPECT_TRUE(std::filesystem::exists(target));
    // The record must keep the path after the failure, since the second delete below has only the
    // capture's id to go by.
    EXPECT_EQ(record_->saved_path_copy(), target);

    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(OrderedTree::parse(run("capture_delete_file", id_args()))["savedPath"].is_null());
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CaptureCommandsOnWindows, CopiesReachTheClipboard) {
    // Nine bytes of UTF-8 that become six UTF-16 units: the two-byte and the three-byte character
    // take one unit each, so a byte-wise copy would show.
    const std::string text = "caf\xC3\xA9 \xE2\x82\xAC";
    EXPECT_EQ(run("copy_text", "{\"text\":" + OrderedTree(text).dump() + "}"), "null");
    const std::vector<std::uint8_t> unicode = clipboard_block(CF_UNICODETEXT);
    // Six units of text and the terminating null.
    ASSERT_GE(unicode.size(), 7 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(unicode.data()), 6),
              L"caf\u00e9 \u20ac");

    EXPECT_EQ(OrderedTree::parse(run("capture_copy", id_args()))["copied"], true);
    EXPECT_FALSE(clipboard_block(CF_DIB).empty());

    // The image travels as the raw body and no action header is set; the export then goes to the
    // clipboard, and the answer's three fields are null because nothing was saved.
    CommandCall call;
    call.name = "editor_export";
    call.raw = true;
    const std::vector<std::uint8_t> png = png_of(3, 2);
    call.body.assign(png.begin(), png.end());
    EXPECT_EQ(run(call, system()), R"({"savedPath":null,"savedName":null,"historyId":null})");
    const std::vector<std::uint8_t> stored = clipboard_block(RegisterClipboardFormatW(L"PNG"));
    // The block may be longer than the PNG, so only its first png.size() bytes are compared.
    ASSERT_GE(stored.size(), png.size());
    EXPECT_TRUE(std::equal(png.begin(), png.end(), stored.begin()));
    // A 40-byte header and two rows of 12 bytes, 64 in all. Three pixels fill 12 bytes at 32 bits,
    // and at 24 bits their 9 bytes are padded to 12, so the bound holds for either depth.
    EXPECT_GE(clipboard_block(CF_DIB).size(), 40u + 2 * 12);
}

TEST_F(CaptureCommandsOnWindows, PinsOpenOnThePinThreadAndCloseTogether) {
    EXPECT_EQ(run("pins_close_all", "{}"), "null");  // no thread yet: nothing starts
    {
        std::lock_guard lock(state_.pins_lock);
        EXPECT_EQ(state_.pins, nullptr);
    }
    EXPECT_EQ(run("capture_pin", id_args()), "null");
    EXPECT_EQ(open_pins(1), 1u);
    // Pinning also marks the onboarding step in the configuration as done.
    EXPECT_TRUE(state_.config.state.onboarding.pinned);

    CommandCall call;
    call.name = "editor_export";
    call.raw = true;
    call.body.assign(record_->png.begin(), record_->png.end());
    // This header turns the same export into a pin, so the count below rises to two while the
    // answer stays all null.
    call.headers = {{"x-mv-action", "pin"}};
    EXPECT_EQ(run(call, system()), R"({"savedPath":null,"savedName":null,"historyId":null})");
    EXPECT_EQ(open_pins(2), 2u);

    EXPECT_EQ(run("pins_release", "{}"), "null");
    EXPECT_EQ(run("pins_close_all", "{}"), "null");
    // The service exists by now, so the wait ends as soon as the last window has closed; with no
    // service it would run its full time before giving zero.
    EXPECT_EQ(open_pins(0), 0u);
}

}  // namespace
}  // namespace mirvane_lib::win::capture
