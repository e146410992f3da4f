/*
 * Checks how a capture record becomes the JSON that pages read. Most tests take the filled record
 * from window_capture(), change the fields they are about, take a view with result(), serialize it
 * and compare the text or single keys. The helpers behind the view, float_json, local_time_text
 * and saved_path_view, are also driven directly with tables of edge cases. The last test calls a
 * setter on one thread and result() on another, because a saved path and its name have to come out
 * as a pair.
 */
#include "app/src/capture/capture_result.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "app/src/capture/view_values.h"

namespace mirvane_lib::capture {
namespace {

using mv_core::capture_service::CaptureMode;

// Builds a new record on each call, so a test may change it freely. The saved path, notice,
// history id and duplicate id stay unset. The title holds a quote, a backslash, a newline and a
// control character to exercise JSON escaping, and x is negative because a monitor can lie left of
// the primary one.
std::shared_ptr<CaptureRecord> window_capture() {
    auto record = std::make_shared<CaptureRecord>();
    record->id = 7;
    record->monitor = 1;
    record->mode = CaptureMode(CaptureMode::Variant::ActiveWindow);
    // Filler rather than a real PNG: the view shows only its size, as "bytes":1234.
    record->png = std::vector<std::uint8_t>(1234, 0x55);
    record->source = CaptureSource::of_window({"say \"hi\" C:\\x\n\x01", "notepad.exe", "Notepad"});
    record->rect = {-1920, 40, 800, 600};
    // These values are exact in binary, so their JSON text is short and predictable.
    record->perf = {1.5f, 0.25f, 30.0f, 1200.0f, 0.125f, 1234.5f};
    record->width = 800;
    record->height = 600;
    record->encode_ms = 12.75f;
    record->time = {2025, 3, 7, 9, 5, 1, 250};
    return record;
}

// Compares the whole dumped text, not parsed values, so a key that moves, vanishes or is added
// fails the test.
TEST(CaptureResult, WritesEveryKeyInItsOrder) {
    auto record = window_capture();
    record->set_saved_path(std::filesystem::path(u8"C:\\Shots\\a.png"));
    record->set_notice("ocr.copied:12");
    record->set_history_id(41);
    record->set_duplicate_of(3);
    record->copied = true;

    // Two values are derived: savedName comes from the path given to set_saved_path, and time
    // drops the 250 milliseconds of the record.
    EXPECT_EQ(
        record->result().serialize().dump(),
        R"({"id":7,"width":800,"height":600,"rect":{"x":-1920,"y":40,"w":800,"h":600},)"
        R"("source":{"kind":"window","title":"say \"hi\" C:\\x\n\u0001","process":"notepad.exe","class":"Notepad"},)"
        R"("mode":{"kind":"activeWindow"},"monitor":1,)"
        R"("perf":{"grabMs":1.5,"overlayMs":0.25,"toOverlayMs":30.0,"selectMs":1200.0,"cropMs":0.125,"totalMs":1234.5},)"
        R"("encodeMs":12.75,"bytes":1234,"savedPath":"C:\\Shots\\a.png","savedName":"a.png",)"
        R"("copied":true,"notice":"ocr.copied:12","time":"2025-03-07 09:05:01",)"
        R"("historyId":41,"duplicateOf":3})");
}

TEST(CaptureResult, AFreshCaptureHasNullsWhereNothingHappenedYet) {
    auto record = window_capture();
    record->monitor.reset();
    // JSON has no NaN or infinity, so those become null. Negative zero is finite and keeps its
    // sign.
    record->perf.select_ms = std::numeric_limits<float>::quiet_NaN();
    record->perf.total_ms = -0.0f;
    record->encode_ms = std::numeric_limits<float>::infinity();
    const auto json = record->result().serialize();
    EXPECT_TRUE(json["monitor"].is_null());
    EXPECT_TRUE(json["perf"]["selectMs"].is_null());
    EXPECT_EQ(json["perf"]["totalMs"].dump(), "-0.0");
    EXPECT_TRUE(json["encodeMs"].is_null());
    for (const char* key : {"savedPath", "savedName", "notice", "historyId", "duplicateOf"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(json[key].is_null());
    }
    EXPECT_EQ(json["copied"], false);
}

// Source and mode differ in every row, so writing one from the other's field would fail. Monitor 0
// must still write its index, and a window with empty texts must still write all three keys.
TEST(CaptureResult, WritesSourceAndModeEachFromItsOwnField) {
    const struct {
        CaptureSource source;
        CaptureMode mode;
        const char* source_json;
        const char* mode_json;
    } cases[] = {
        {CaptureSource::region(), CaptureMode(CaptureMode::Variant::Scrolling),
         R"({"kind":"region"})", R"({"kind":"scrolling"})"},
        {CaptureSource::of_monitor(0), CaptureMode(CaptureMode::Variant::Region),
         R"({"kind":"monitor","index":0})", R"({"kind":"region"})"},
        {CaptureSource::all_monitors(), CaptureMode::monitor(2), R"({"kind":"allMonitors"})",
         R"({"kind":"monitor","index":2})"},
        {CaptureSource::of_window({"", "", ""}), CaptureMode(CaptureMode::Variant::Text),
         R"({"kind":"window","title":"","process":"","class":""})", R"({"kind":"text"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source_json);
        auto record = window_capture();
        record->source = c.source;
        record->mode = c.mode;
        const auto json = record->result().serialize();
        EXPECT_EQ(json["source"].dump(), c.source_json);
        EXPECT_EQ(json["mode"].dump(), c.mode_json);
    }
}

// Expects the shortest text that still names the float: 0.1f gives "0.1", not the longer digits of
// its double value. The literal 16777217 is 2^24 + 1, which a float cannot hold, so it is already
// 16777216 before float_json sees it.
TEST(FloatJson, ReadsBackAsTheSameFloatAndNullWhenNotFinite) {
    const struct {
        float value;
        const char* text;  // null: only the round trip is checked
    } cases[] = {
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {16777217.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), nullptr},
        {std::numeric_limits<float>::lowest(), nullptr},
        {std::numeric_limits<float>::min(), nullptr},
        {std::numeric_limits<float>::denorm_min(), nullptr},
        {123456.789f, nullptr},
        {1e-7f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = float_json(c.value).dump();
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        // Pages read numbers as doubles; the float they meant must come back.
        const float back = static_cast<float>(std::strtod(text.c_str(), nullptr));
        // Compares bits because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(c.value));
        // Parsing straight to float rounds once, while going through double rounds twice, so both
        // ways are checked.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)),
                  std::bit_cast<std::uint32_t>(c.value));
    }
    for (float odd :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(odd);
        EXPECT_EQ(float_json(odd).dump(), "null");
    }
}

// Milliseconds are cut off, not rounded: 23:59:59 with 999 ms stays 23:59:59. The year is padded
// to four digits, so 999 gives "0999", but a longer one is written in full.
TEST(LocalTimeText, WritesTheDateAndTimeToTheSecond) {
    const struct {
        mv_core::LocalTime time;
        const char* text;
    } cases[] = {
        {{2025, 3, 7, 9, 5, 1, 250}, "2025-03-07 09:05:01"},
        {{2025, 12, 31, 23, 59, 59, 999}, "2025-12-31 23:59:59"},
        {{999, 1, 1, 0, 0, 0, 0}, "0999-01-01 00:00:00"},
        {{65535, 10, 10, 10, 10, 10, 0}, "65535-10-10 10:10:10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(local_time_text(c.time), c.text);
    }
}

// Trailing separators and "." components are skipped when looking for the name, so "C:\Shots\.\"
// still gives "Shots". A path that ends in "..", or is only a drive or a share root, has no name.
// The path text itself must come back unchanged in every case.
TEST(SavedPathView, NamesTheFinalComponentOfTheSavedPath) {
    const struct {
        const char* path;
        const char* name;  // null: no name
    } cases[] = {
        {"C:\\Shots\\a.png", "a.png"},
        {"C:\\Shots\\", "Shots"},
        {"C:\\Shots\\.", "Shots"},
        {"C:\\Shots\\.\\", "Shots"},
        {"C:/Shots/b.png", "b.png"},
        {"C:\\Shots\\..", nullptr},
        {"C:\\", nullptr},
        {"C:", nullptr},
        {"\\\\server\\share\\", nullptr},
        {"\\\\server\\share\\x.gif", "x.gif"},
        {"\\\\?\\C:\\long\\y.png", "y.png"},
        {"C:\\Bilder\\caf\xc3\xa9 \xf0\x9f\x98\x80.png", "caf\xc3\xa9 \xf0\x9f\x98\x80.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The char8_t cast makes the path constructor read the bytes as UTF-8. Plain char would go
        // through the native narrow encoding, which on Windows can garble the accented name.
        const auto view = saved_path_view(
            std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(c.path))));
        ASSERT_TRUE(view.path);
        EXPECT_EQ(*view.path, c.path);
        if (c.name) {
            EXPECT_EQ(view.name, c.name);
        } else {
            EXPECT_FALSE(view.name);
        }
    }
    // Without a saved path both parts are empty.
    const auto none = saved_path_view(std::nullopt);
    EXPECT_FALSE(none.path);
    EXPECT_FALSE(none.name);
}

TEST(SavedPathView, ShowsWhatIsNoValidTextAsAReplacementCharacter) {
#ifdef _WIN32
    // An unpaired high surrogate in the folder and a low one in the name.
    const std::wstring native = {
        L'C', L':', L'\\', wchar_t(0xD800), L'\\', L'a', wchar_t(0xDC00), L'.', L'p', L'n', L'g'};
    // One wide unit is one bad unit, so it turns into one replacement character.
    const std::size_t replacements = 1;
#else
    // A stray byte in the folder; an encoded surrogate (three bytes) in the name.
    const std::string native = "C:\\\xff\\a\xed\xb0\x80.png";
    // UTF-8 does not allow surrogates, so each of the three bytes ED B0 80 is replaced separately.
    const std::size_t replacements = 3;
#endif
    const auto view = saved_path_view(std::filesystem::path(native));
    std::string name = "a";
    // These three bytes are U+FFFD in UTF-8.
    for (std::size_t i = 0; i < replacements; ++i) name += "\xef\xbf\xbd";
    name += ".png";
    EXPECT_EQ(view.path, "C:\\\xef\xbf\xbd\\" + name);
    EXPECT_EQ(view.name, name);
}

// Each view must pair a path with the name of that same path; first.png beside the D: path would
// mean that result() read halfway through a save.
TEST(CaptureResult, AViewTakenDuringASaveNeverMixesTwoPaths) {
    auto record = window_capture();
    const std::filesystem::path first(u8"C:\\one\\first.png");
    const std::filesystem::path second(u8"D:\\two\\second.png");
    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (int i = 0; i < 20000; ++i) record->set_saved_path(i % 2 ? first : second);
        done = true;
    });
    int views = 0;
    // Takes at least 100 views even if the saver finishes before this loop gets going.
    while (!done || views < 100) {
        const CaptureResult view = record->result();
        ++views;
        // A view taken before the first save has no path yet.
        if (!view.saved_path) continue;
        if (*view.saved_path == "C:\\one\\first.png") {
            ASSERT_EQ(view.saved_name, "first.png");
        } else {
            ASSERT_EQ(*view.saved_path, "D:\\two\\second.png");
            ASSERT_EQ(view.saved_name, "second.png");
        }
    }
    // The thread uses locals of this test by reference, so it has to end before they go away.
    saver.join();
}

}  // namespace
}  // namespace mirvane_lib::capture
