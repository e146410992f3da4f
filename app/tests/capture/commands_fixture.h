/*
 * Lets a test run a command by name and compare its answer as text. CommandsTest::run builds the
 * services from state_ and from the CaptureSystem that fake_ makes, looks up the body and turns
 * its answer into one string. The functions of that system point back into fake_: successful calls
 * are recorded in its lists, and its flags and values decide the answers at the time of the call.
 * Services are rebuilt for each run, while state_ and fake_ last for the whole test, so commands
 * run one after another see each other's effects.
 */
#pragma once

// The capture and editor commands over a real application state in a
// temporary folder (settings file, output folder, capture library) and a
// fake system that records what the commands asked of Windows.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/capture/capture_commands.h"
#include "app/src/capture/capture_system.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/commands/services.h"
#include "app/src/editor/editor_commands.h"
#include "app/src/shell/path_grants.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::capture::test {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

// Makes a real, decodable PNG with a repeatable pattern of four bytes per pixel. Each byte is i *
// 7 cut to eight bits: a 4x3 image has 48 bytes, and the last one is 47 * 7 = 329, stored as 73.
inline std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height) {
    // Widening width first keeps the product from wrapping in 32 bits.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    auto image = mv_core::image::Image::from_raw(width, height, std::move(pixels));
    return std::move(mv_core::image::png::encode_png(image->view())).value();
}

// What the commands asked of the system, and how it answers.
struct FakeSystem {
    std::vector<std::string> copies;  // the clipboard mode of each copy
    std::vector<std::string> texts;
    std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>>
        images;  // dib, png
    std::vector<PinImage> pins;
    std::vector<PinsAction> pin_actions;
    std::vector<std::string> delayed;  // "mode seconds"
    int preview_closes = 0;
    std::vector<std::string> editor_queries;
    mv_core::Point cursor;
    std::vector<mv_core::screen::MonitorInfo> monitors;
    mv_core::Rect virtual_screen{0, 0, 1920, 1080};

    // The functions read these flags on each call, so a test can turn a failure on or off between
    // two commands, even with a system it already made.
    bool clipboard_fails = false;
    bool pin_fails = false;
    bool write_fails = false;
    bool delete_fails = false;
    bool save_fails_after_half = false;  // a new file in the output folder
    // The files the commands wrote or deleted through the system, by path.
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Answers claim_write, so a test decides here which paths a command may write.
    shell::PathGrants grants;

    // The returned functions hold a pointer to this object, so it must stay in place and outlive
    // every system made from it. Several systems made from one fake all record into the same
    // lists.
    CaptureSystem system() {
        CaptureSystem s;
        // Has to come first, so that the assignments below win wherever both set the same
        // function.
        use_system_files(s);
        // A failing copy returns before anything is recorded, so copies lists successes only and
        // the record's copied flag stays as it was. The other clipboard functions and pin follow
        // the same order.
        s.copy_capture = [this](bool, mv_core::config::ClipboardMode mode,
                                CaptureRecord& record) -> mv_core::Status<> {
            if (clipboard_fails) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            copies.emplace_back(mv_core::config::clipboard_mode_name(mode));
            record.copied = true;
            return {};
        };
        s.put_text = [this](std::string_view text) -> mv_core::Status<> {
            if (clipboard_fails) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            texts.emplace_back(text);
            return {};
        };
        s.put_image = [this](std::span<const std::uint8_t> dib,
                             std::span<const std::uint8_t> png) -> mv_core::Status<> {
            if (clipboard_fails) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            // Spans do not own their bytes, so they are copied to remain readable after the
            // command ends.
            images.emplace_back(std::vector(dib.begin(), dib.end()),
                                std::vector(png.begin(), png.end()));
            return {};
        };
        s.pin = [this](PinImage image) -> mv_core::Status<> {
            if (pin_fails) return mv_core::Error::other("pin thread failed to start");
            pins.push_back(std::move(image));
            return {};
        };
        s.pins = [this](PinsAction action) { pin_actions.push_back(action); };
        s.start_delayed_capture = [this](mv_core::capture_service::CaptureMode mode,
                                         std::optional<std::uint32_t> seconds) {
            // A call without a delay is recorded as the mode followed by "none", which keeps it
            // apart from a delay of 0.
            delayed.push_back(mv_core::capture_service::debug_text(mode) + " " +
                              (seconds ? std::to_string(*seconds) : "none"));
        };
        s.close_preview = [this] { ++preview_closes; };
        s.open_editor = [this](std::string query) { editor_queries.push_back(std::move(query)); };
        s.cursor_position = [this] { return cursor; };
        s.monitors = [this] { return monitors; };
        s.virtual_screen = [this] { return virtual_screen; };
        s.local_now = [] { return mv_core::LocalTime{2025, 3, 7, 9, 5, 1, 42}; };
        // The same moment as local_now above, 2025-03-07 09:05:01.042, read as UTC. Both clocks
        // stand still, so names and times built from them can be compared exactly.
        s.unix_ms = [] { return std::int64_t{1741338301042}; };
        // In the failing case the first half really reaches the file, rounded down (5 bytes write
        // 2), before the disk is reported full. The command is thus left with a partly written
        // file, not an empty one.
        s.save_steps.write =
            [this](mv_core::files::OutputFile& file,
                   std::span<const std::uint8_t> bytes) -> mv_core::Status<mv_core::IoError> {
            if (!save_fails_after_half) return file.write(bytes);
            (void)file.write(bytes.first(bytes.size() / 2));
            return mv_core::IoError::custom(mv_core::IoErrorKind::StorageFull, "disk full");
        };
        s.claim_write = [this](std::string_view path) { return grants.claim_write(path); };
        // Keeps the bytes in memory instead of on disk. A second write to the same path replaces
        // the first, and a failed one leaves the earlier bytes in place.
        s.write_replacing =
            [this](const std::string& path,
                   std::span<const std::uint8_t> bytes) -> mv_core::Status<mv_core::IoError> {
            if (write_fails)
                return mv_core::IoError::custom(mv_core::IoErrorKind::StorageFull, "disk full");
            files[path] = std::vector(bytes.begin(), bytes.end());
            return {};
        };
        // Looks among the files in memory first and goes to the disk only if the path is not
        // there. The map is keyed by text, so the path must convert to the same string that
        // write_replacing received.
        s.delete_file =
            [this](const std::filesystem::path& path) -> mv_core::Status<mv_core::IoError> {
            if (delete_fails)
                return mv_core::IoError::custom(mv_core::IoErrorKind::PermissionDenied,
                                                "Access is denied.");
            std::error_code error;
            // With an error code, remove does not throw and returns false both for a missing file
            // and for a failed removal, so either one is answered as not found.
            if (files.erase(mv_core::files::path_text(path)) == 0 &&
                !std::filesystem::remove(path, error)) {
                return mv_core::IoError::custom(mv_core::IoErrorKind::NotFound, "not found");
            }
            return {};
        };
        return s;
    }
};

// Gives each test its own folder, state and fake, since the test framework constructs the fixture
// anew for every test.
class CommandsTest : public ::testing::Test {
protected:
    // The configured output folder and the default one differ, so a test can tell from a file's
    // place which setting was used.
    CommandsTest() {
        state_.config_path = dir_ / "settings.json";
        state_.library_dir = dir_ / "library";
        state_.default_save_dir = dir_ / "default";
        state_.config.output.save_dir = mv_core::files::path_text(dir_ / "out");
    }

    // The capture and editor commands each get a CaptureSystem of their own, but both report to
    // fake_.
    commands::Services services() {
        commands::Services services;
        add_capture_commands(services, state_, fake_.system());
        editor::add_editor_commands(services, state_, fake_.system());
        return services;
    }

    // The answer as one comparable text: the JSON value, or "error: " and the text.
    std::string run(const CommandCall& call) {
        // Held in a local because the body found below lives inside it and must last until the
        // call returns.
        commands::Services all = services();
        const auto body = all.commands.find(call.name);
        if (body == all.commands.end()) return "no body";
        return text_of(body->second.body(call));
    }
    // Calls as the page labelled "preview". A test that needs another label fills in a CommandCall
    // and uses the overload above.
    std::string run(std::string name, std::string_view args = "{}") {
        CommandCall call;
        call.name = std::move(name);
        call.label = "preview";
        call.args = mv_core::json::Tree::parse(args);
        return run(call);
    }
    // A successful string is dumped with its JSON quotes, so it cannot be mistaken for the
    // unquoted "error: " form.
    static std::string text_of(const CommandAnswer& answer) {
        if (!answer) return "error: " + answer.error();
        return answer.value().dump();
    }
    static OrderedTree json_of(const std::string& text) { return OrderedTree::parse(text); }

    // Adds a record to the recent captures as the newest, taking the next free id. Its size fields
    // and rect agree with the PNG. The returned pointer shares the record with the list, so
    // changes made through it are what the commands see.
    std::shared_ptr<CaptureRecord> add_capture(std::uint32_t width = 4, std::uint32_t height = 3) {
        auto record = std::make_shared<CaptureRecord>();
        record->id = state_.next_capture_id++;
        record->png = png_of(width, height);
        record->width = width;
        record->height = height;
        record->rect = mv_core::Rect{100, 200, static_cast<std::int32_t>(width),
                                     static_cast<std::int32_t>(height)};
        record->time = mv_core::LocalTime{2025, 3, 7, 9, 5, 1, 42};
        keep_capture(state_, record);
        return record;
    }

    // A library row for the record, as the pipeline would have stored it.
    std::int64_t add_history_row(CaptureRecord& record) {
        auto image = mv_core::image::png::decode_png(record.png, 1 << 20);
        mv_history::store::NewCapture row;
        row.local_time = "2025-03-07 09:05:01";
        row.source = "region";
        auto id = state::with_history(state_,
                                      [&](mv_history::store::HistoryStore& store)
                                          -> mv_history::store::HistoryResult<std::int64_t> {
                                          auto added =
                                              store.add_capture(image->view(), record.png, row);
                                          if (!added) return std::move(added).error();
                                          return added->item.id;
                                      });
        // Links the record to its row, so that commands given the record can find the row.
        record.set_history_id(*id);
        return *id;
    }

    // Reads the row anew from the store, so it shows what a command changed. The row must exist.
    mv_history::store::HistoryItem history_item(std::int64_t id) {
        auto item = state::with_history(
            state_, [id](mv_history::store::HistoryStore& store) { return store.get_item(id); });
        return *item;
    }

    // Gives the arguments for run, such as {"id":7}.
    std::string id_args(const CaptureRecord& record) {
        return "{\"id\":" + std::to_string(record.id) + "}";
    }

    // Declared first, so it exists before the others and is destroyed after them: the folder
    // outlives the state that uses it.
    mv_core::test::TempDir dir_;
    state::AppState state_;
    FakeSystem fake_;
};

}  // namespace mirvane_lib::capture::test
