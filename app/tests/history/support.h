#pragma once

// A real capture library in a temporary folder, the shared state around it
// and recording stand-ins for Windows, with the history commands
// registered as the application registers them.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/app/state_services.h"
#include "app/src/capture/capture_record.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/history/commands.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "app/tests/commands/run_command.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::history::test {

using mv_core::json::Tree;
using mv_history::store::HistoryItem;
using mv_history::store::HistoryStore;

// What one stored capture is made of.
struct Shot {
    std::uint32_t width = 4;
    std::uint32_t height = 3;
    std::uint8_t seed = 1;
    std::string app = "notepad.exe";
    std::string title = "Untitled";
    std::string local_time = "2026-12-16 09:00:00.000";
    std::int64_t created_ms = 1'797'411'600'000;  // 2026-12-16 09:00 UTC
};

class Library {
public:
    // Only paths and settings are set here; config.json is not written, so a test can tell from
    // its existence whether a command saved the config.
    Library() {
        state.library_dir = dir / "library";
        state.config_path = dir / "config.json";
        state.config = mv_core::config::Config::defaults();
        state.locale = mv_core::locale::Locale::load("en");
    }

    // The commands over the stand-ins as they are now.
    const commands::Services& services() {
        // Built once: a later change to `adjust` has no effect, while the plain fields are still
        // read at each call.
        if (!services_) {
            commands::Services services = app::state_services(state);
            services.local_now = [this] { return local_now; };
            services.monitors = [this] { return monitors; };
            services.virtual_screen = [this] { return virtual_screen; };
            services.reveal_in_explorer = [this](std::string_view path) -> mv_core::Status<> {
                reveals.emplace_back(path);
                // The path is recorded before the failure is answered, so a failed reveal still
                // shows in `reveals`.
                if (explorer_fails) return mv_core::Error::other("could not start Explorer");
                return {};
            };
            HistorySystem made = system();
            if (adjust) adjust(made, services);
            add_history_commands(services, state, std::move(made));
            // On the heap, so the reference handed out stays valid for as long as the Library
            // lives.
            services_ = std::make_unique<commands::Services>(std::move(services));
        }
        return *services_;
    }

    // The answer as one comparable text: the JSON value, or "error: " and
    // the error string.
    std::string call(std::string name, std::string_view args = "{}") {
        shell::host::CommandCall call;
        call.name = std::move(name);
        call.label = "main";
        call.args = Tree::parse(args);
        auto answer = commands::test::run_command(services(), call);
        // Two layers are unpacked here: an empty answer means that no command took the name, while
        // an answer that holds an error came from the command itself. A command with nothing to
        // say reads as "null".
        if (!answer) return "unhandled";
        if (!*answer) return "error: " + answer->error();
        return answer->value().dump();
    }

    // Encodes a generated picture and stores it as a region capture. The result is the new id, or
    // 0 with a test failure recorded when the store refuses it.
    std::int64_t add(const Shot& shot = {}) {
        // Four bytes a pixel, multiplied as size_t from the first factor on; the default 4 by 3
        // shot takes 48 bytes.
        std::vector<std::uint8_t> pixels(std::size_t{shot.width} * shot.height * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The seed shifts the whole pattern, kept to its low 8 bits: seed 1 starts 31, 38, 45
            // and seed 2 starts 62, 69, 76. Different seeds therefore give different pixels at the
            // same size.
            pixels[i] = static_cast<std::uint8_t>(i * 7 + shot.seed * 31);
        }
        // The fourth byte of each pixel is alpha; the other three keep the pattern, so the seeds
        // still tell pictures apart.
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        const mv_core::image::ImageView view(pixels, std::uint64_t{shot.width} * 4, shot.width,
                                             shot.height);
        auto png = mv_core::image::png::encode_png(view);
        EXPECT_TRUE(png);
        mv_history::store::NewCapture capture;
        capture.created_ms = shot.created_ms;
        capture.local_time = shot.local_time;
        capture.source = "region";
        capture.app = shot.app;
        capture.title = shot.title;
        auto added = state::with_history(
            state, [&](HistoryStore& store) { return store.add_capture(view, *png, capture); });
        EXPECT_TRUE(added) << (added ? "" : added.error());
        return added ? added->item.id : 0;
    }

    // The ids 1 to `count`, each a capture of its own pixels.
    void add_many(int count) {
        // The seed repeats after 256 captures and the width after 5, so the pair first repeats at
        // the 1281st. For i = 7 the shot has seed 7 and width 4. The creation time is the same for
        // all of them.
        for (int i = 0; i < count; ++i) {
            Shot shot;
            shot.seed = static_cast<std::uint8_t>(i);
            shot.width = 2 + static_cast<std::uint32_t>(i % 5);
            add(shot);
        }
    }

    // A failed lookup reads as nullopt and its error text is dropped.
    std::optional<HistoryItem> item(std::int64_t id) {
        auto found =
            state::with_history(state, [&](HistoryStore& store) { return store.get_item(id); });
        if (!found) return std::nullopt;
        return std::move(found).value();
    }

    // Asks for the full picture by its route name; an empty path means that the lookup gave no
    // file.
    std::filesystem::path file_of(std::int64_t id) {
        auto path = state::with_history_lookup(state, id, "image.png");
        return path ? *path : std::filesystem::path();
    }

    // A recent capture as the after-capture pipeline leaves it.
    std::uint64_t remember(std::optional<std::int64_t> history_id,
                           std::optional<std::int64_t> duplicate_of = std::nullopt) {
        auto record = std::make_shared<capture::CaptureRecord>();
        // The record takes the counter's old value, and its ids are set before it is kept, so the
        // list never holds a half-filled record.
        record->id = state.next_capture_id++;
        record->set_history_id(history_id);
        record->set_duplicate_of(duplicate_of);
        capture::keep_capture(state, record);
        return record->id;
    }

    // Stand-ins for Windows; change them before the first call. `adjust`
    // may put real Windows pieces in their place.
    std::function<void(HistorySystem&, commands::Services&)> adjust;
    // Paths that may be written, matched as exact strings; each entry is good for one claim.
    std::set<std::string> granted;
    mv_core::LocalTime local_now{2026, 12, 16, 10, 30, 0, 0};
    // Separate from `local_now`: moving one does not move the other, so a test can set the local
    // date and the running clock independently.
    std::int64_t clock_ms = 1'797'415'800'000;  // 2026-12-16 10:10 UTC
    std::vector<mv_core::screen::MonitorInfo> monitors;
    mv_core::Rect virtual_screen{0, 0, 1920, 1080};
    // The middle of the 1920 by 1080 virtual screen; nullopt stands for no known position.
    std::optional<mv_core::Point> cursor = mv_core::Point{960, 540};
    bool explorer_fails = false;
    bool clipboard_fails = false;
    bool pin_fails = false;

    // What the commands did outside the library.
    std::vector<std::string> reveals;
    // Both formats of the last successful copy; a new copy replaces them and a failed one leaves
    // them as they were.
    std::vector<std::uint8_t> clipboard_dib;
    std::vector<std::uint8_t> clipboard_png;
    struct Pin {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        mv_core::Point at;
    };
    std::vector<Pin> pins;

    // Declared before `state` and so destroyed after it: the state is gone before the folder's own
    // destructor runs.
    mv_core::test::TempDir dir;
    state::AppState state;

private:
    HistorySystem system() {
        HistorySystem s;
        s.clock_ms = [this] { return clock_ms; };
        s.claim_write =
            [this](std::string_view path) -> mv_core::Result<std::string, shell::PathRefusal> {
            const auto found = granted.find(std::string(path));
            if (found == granted.end()) return shell::PathRefusal::NotGranted;
            // The grant is used up here, so a second claim of the same path answers NotGranted
            // until the test grants it again.
            granted.erase(found);
            return std::string(path);
        };
        s.put_clipboard = [this](std::span<const std::uint8_t> dib,
                                 std::span<const std::uint8_t> png) -> mv_core::Status<> {
            if (clipboard_fails) return mv_core::Error::clipboard("OpenClipboard failed (5)");
            // The spans only borrow the caller's bytes, so they are copied for the test to read
            // later.
            clipboard_dib.assign(dib.begin(), dib.end());
            clipboard_png.assign(png.begin(), png.end());
            return {};
        };
        s.cursor = [this] { return cursor; };
        s.show_pin = [this](mv_core::image::Image image, mv_core::Point at) -> mv_core::Status<> {
            if (pin_fails) return mv_core::Error::other("pin thread failed to start");
            pins.push_back({image.width(), image.height(), at});
            return {};
        };
        return s;
    }

    // Null until the first command or the first direct use of services().
    std::unique_ptr<commands::Services> services_;
};

}  // namespace mirvane_lib::history::test
