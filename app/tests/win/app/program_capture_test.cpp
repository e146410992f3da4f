// Captures made by the running program as a user makes them: a dragged
// region saved as a file, a GIF recording put on the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/win/app/program_fixture.h"
#include "mv-core/src/image/png/decode.h"

namespace {

using namespace mirvane_lib::win::app::test;

// A folder under the temporary one, emptied when made and removed when done.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name) : path_(fs::temp_directory_path() / name) { remove(); }
    ~ScratchFolder() { remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    void remove() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path path_;
};

// Whether the program is up with its hot keys, over the pattern window
// settled on the screen.
bool ready_to_capture(const Program& program, const PatternWindow& pattern) {
    if (!pattern.shown() || !program.started()) return false;
    if (!log_has("hotkey Gif: Registered")) return false;
    test_support::win::pump_messages_for(300);
    return true;
}

// Presses `keys` and drags the region the tests capture (400 × 300 at
// 120, 80) on the overlay they open.
bool drag_the_region(const Program& program, const char* keys) {
    if (!test_support::win::press_key(keys)) return false;
    if (!eventually([&] { return program.window(L"MirvaneOverlay"); })) return false;
    Sleep(300);
    return test_support::win::drag(120, 80, 519, 379);
}

TEST_F(ProgramTest, PrintScreenAndADragGiveAFileOfExactlyTheDraggedPixels) {
    const ScratchFolder scratch("mv-program-shots");
    const fs::path& shots = scratch.path();
    write_config(R"({"output": {"autoSave": true, "clipboard": "both", "saveDir": ")" +
                 json_path(shots) + R"(", "filePattern": "Shot_{w}x{h}"},
                     "capture": {"showPreview": false}, "state": {"firstRunDone": true}})");
    PatternWindow pattern(60, 40, 640, 440);
    Program program(L"--tray");
    ASSERT_TRUE(ready_to_capture(program, pattern)) << read_file(log_file());
    const std::vector<std::uint8_t> expected = grab_screen(120, 80, 400, 300);

    ASSERT_TRUE(drag_the_region(program, "Print"));

    const fs::path file = shots / "Shot_400x300.png";
    ASSERT_TRUE(eventually([&] { return log_has("perf mode=Region 400x300 "); }, 20s))
        << read_file(log_file());
    ASSERT_TRUE(fs::exists(file));
    auto decoded = mv_core::image::png::decode_png(
        [&] {
            const std::string bytes = read_file(file);
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        }(),
        1u << 24);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), 400u);
    ASSERT_EQ(decoded->height(), 300u);
    std::size_t different = 0;
    const auto got = decoded->pixels();
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        if (got[i] != expected[i] || got[i + 1] != expected[i + 1] ||
            got[i + 2] != expected[i + 2]) {
            ++different;
        }
    }
    EXPECT_EQ(different, 0u);
    EXPECT_NE(expected[0], expected[4]);  // the pattern, not a plain desktop
    EXPECT_EQ(clipboard_files(), std::vector<std::string>{mv_core::win::to_utf8(file.wstring())});
    EXPECT_TRUE(log_has("INFO  [mirvane_lib::postprocess] saved "));

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
    const std::string settings = read_file(data_dir() / "config.json");
    EXPECT_NE(settings.find("\"captured\": true"), std::string::npos) << settings;
}
TEST_F(ProgramTest, TheGifHotKeyTwiceSavesARecordingPutsTheFileOnTheClipboardAndOpensItsCard) {
    const ScratchFolder scratch("mv-program-gifs");
    const fs::path& shots = scratch.path();
    write_config(R"({"output": {"autoSave": true, "clipboard": "both", "saveDir": ")" +
                 json_path(shots) + R"(", "filePattern": "Rec_{w}x{h}"},
                     "capture": {"showPreview": false, "gifFps": 10},
                     "state": {"firstRunDone": true}})");
    PatternWindow pattern(60, 40, 640, 440);
    Program program(L"--tray");
    ASSERT_TRUE(ready_to_capture(program, pattern)) << read_file(log_file());
    // The preview card is the one shadowed frame; previews are off, so only
    // the recording can bring it.
    const auto card = [&] { return window_of(program.pid(), L"MirvaneFrameShadow", false); };
    EXPECT_FALSE(card());

    ASSERT_TRUE(drag_the_region(program, "ctrl+alt+shift+Print"));
    Sleep(1500);
    ASSERT_TRUE(test_support::win::press_key("ctrl+alt+shift+Print"));

    const fs::path file = shots / "Rec_400x300.gif";
    ASSERT_TRUE(eventually([&] { return log_has("gif saved: Some("); }, 20s))
        << read_file(log_file());
    ASSERT_TRUE(fs::exists(file)) << read_file(log_file());
    EXPECT_EQ(read_file(file).substr(0, 6), "GIF89a");
    EXPECT_EQ(clipboard_files(), std::vector<std::string>{mv_core::win::to_utf8(file.wstring())});
    EXPECT_TRUE(eventually(card)) << read_file(log_file());

    ASSERT_TRUE(choose(kExitEntry));
    EXPECT_EQ(program.exit_code(15s), 0u);
}

}  // namespace
