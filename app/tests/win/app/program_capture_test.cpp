// Captures made by the running program as a user makes them: a dragged
// region saved as a file, a GIF recording put on the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/win/app/program_fixture.h"
#include "mv-core/src/image/png/decode.h"

namespace {

using namespace mirvane_lib::win::app::test;

TEST_F(ProgramTest, PrintScreenAndADragGiveAFileOfExactlyTheDraggedPixels) {
    const fs::path shots = fs::temp_directory_path() / "mv-program-shots";
    std::error_code ignored;
    fs::remove_all(shots, ignored);
    write_config(R"({"output": {"autoSave": true, "clipboard": "both", "saveDir": ")" +
                 json_path(shots) + R"(", "filePattern": "Shot_{w}x{h}"},
                     "capture": {"showPreview": false}, "state": {"firstRunDone": true}})");
    PatternWindow pattern(60, 40, 640, 440);
    ASSERT_TRUE(pattern.shown());
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    test_support::win::pump_messages_for(300);
    const std::vector<std::uint8_t> expected = grab_screen(120, 80, 400, 300);

    ASSERT_TRUE(test_support::win::press_key("Print"));
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    Sleep(300);
    ASSERT_TRUE(test_support::win::drag(120, 80, 519, 379));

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
    fs::remove_all(shots, ignored);
}
TEST_F(ProgramTest, TheGifHotKeyTwiceSavesARecordingPutsTheFileOnTheClipboardAndOpensItsCard) {
    const fs::path shots = fs::temp_directory_path() / "mv-program-gifs";
    std::error_code ignored;
    fs::remove_all(shots, ignored);
    write_config(R"({"output": {"autoSave": true, "clipboard": "both", "saveDir": ")" +
                 json_path(shots) + R"(", "filePattern": "Rec_{w}x{h}"},
                     "capture": {"showPreview": false, "gifFps": 10},
                     "state": {"firstRunDone": true}})");
    PatternWindow pattern(60, 40, 640, 440);
    ASSERT_TRUE(pattern.shown());
    Program program(L"--tray");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(log_has("hotkey Gif: Registered"));
    test_support::win::pump_messages_for(300);
    // The preview card is the one shadowed frame; previews are off, so only
    // the recording can bring it.
    const auto card = [&] { return window_of(program.pid(), L"MirvaneFrameShadow", false); };
    EXPECT_FALSE(card());

    ASSERT_TRUE(test_support::win::press_key("ctrl+alt+shift+Print"));
    ASSERT_TRUE(eventually([&] { return program.window(L"MirvaneOverlay"); }));
    Sleep(300);
    ASSERT_TRUE(test_support::win::drag(120, 80, 519, 379));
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
    fs::remove_all(shots, ignored);
}

}  // namespace
