/*
 * Lets a test drive the GIF commands by name and see their effects. keep() puts a record in the
 * recent list, grant() allows one save path, and call() runs a command and turns its answer into
 * text. The fake system calls record what they receive in clipboard_ and reveals_. A hook that a
 * test replaces itself has to be set before the first call(), which registers the commands,
 * whereas the failure flags are read at each use and can be flipped later.
 */
#pragma once

// Recent GIF recordings in a fresh AppState, their commands registered with
// a fake dialog grant, clipboard and Explorer, and real files in a folder of
// the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/commands/services.h"
#include "app/src/gif/gif_commands.h"
#include "app/src/gif/recent_gifs.h"
#include "app/src/state/app_state.h"
#include "app/tests/page_path.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::testing {

class GifCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A grant is used up by the claim: a second save to the same path finds nothing and is
        // refused until grant() is called again.
        system_.claim_file = [this](std::string_view path) -> std::optional<std::string> {
            std::lock_guard lock(mutex_);
            const auto grant = granted_.find(std::string(path));
            if (grant == granted_.end()) return std::nullopt;
            granted_.erase(grant);
            return std::string(path);
        };
        system_.put_files = [this](std::span<const std::string> files) -> mv_core::Status<> {
            std::lock_guard lock(mutex_);
            // Recorded before the failure flag is looked at, so a refused copy also replaces the
            // contents of clipboard_.
            clipboard_.assign(files.begin(), files.end());
            if (clipboard_fails_) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            return {};
        };
        system_.reveal = [this](std::string_view path) -> mv_core::Status<> {
            std::lock_guard lock(mutex_);
            reveals_.emplace_back(path);
            if (explorer_fails_)
                return mv_core::Error::other("io error: explorer.exe was not found");
            return {};
        };
    }
    // Registers the commands once the test has set up the system.
    void register_commands() { gif::add_gif_commands(services_, state_, system_); }

    // The answer as one comparable text: the JSON value, or "error: " and the text.
    std::string call(const std::string& name, std::string_view args) {
        // This check is not guarded. A test that calls from several threads must run
        // register_commands() first, or two first calls could both register.
        if (services_.commands.empty()) register_commands();
        shell::host::CommandCall command;
        command.name = name;
        command.label = "preview";
        command.args = mv_core::json::Tree::parse(args);
        const shell::host::CommandAnswer answer = services_.commands.at(name).body(command);
        if (!answer) return "error: " + answer.error();
        return answer.value().dump();
    }

    // A finished recording of `size` bytes kept as the newest recent GIF.
    std::shared_ptr<gif::GifRecord> keep(std::uint64_t id, std::size_t size = 3000) {
        auto record = std::make_shared<gif::GifRecord>();
        record->id = id;
        std::vector<std::uint8_t> bytes(size);
        // The bytes depend on the id, so a file written from the wrong record shows up in a
        // comparison. For id 3 they begin 3, 10, 17 and wrap at 256.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + id);
        record->gif_bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        record->width = 320;
        record->height = 200;
        record->frames = 12;
        record->duration_ms = 1200;
        // The list and the caller share one record, so a test sees the saved path that a command
        // sets.
        gif::keep_gif(state_, record);
        return record;
    }

    // `name` under the test's folder as a page sends it.
    std::string page_path(std::string_view name) const {
        return testing_support::page_path_of(local(name));
    }
    std::filesystem::path local(std::string_view name) const { return root_ / std::string(name); }
    // The path in the form a command stores it, for comparing with a record's saved path. To read
    // or create the real file, use local().
    std::filesystem::path written(std::string_view name) const {
        return mv_core::files::path_from_utf8(page_path(name));
    }
    // Stores the full page path, and claims compare the exact text.
    void grant(std::string_view name) {
        std::lock_guard lock(mutex_);
        granted_.insert(page_path(name));
    }

    static std::string read_all(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string bytes_of(const gif::GifRecord& record) {
        return {record.gif_bytes->begin(), record.gif_bytes->end()};
    }
    // Counts direct entries, which also reveals partial files left behind.
    std::size_t files_in_folder() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(root_), {}));
    }

    mv_core::test::TempDir temp_;
    // Refers into temp_, so temp_ must stay declared before it.
    const std::filesystem::path& root_ = temp_.path();
    state::AppState state_;
    commands::Services services_;
    gif::GifCommandSystem system_;
    // Guards the three containers below, because a test may run commands on its own threads.
    std::mutex mutex_;
    std::set<std::string> granted_;
    std::vector<std::string> clipboard_;
    std::vector<std::string> reveals_;
    bool clipboard_fails_ = false;
    bool explorer_fails_ = false;
};

}  // namespace mirvane_lib::testing
