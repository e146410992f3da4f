/*
 * Runs capture_text against a scripted fake engine and checks where the recognised text ends up. A
 * test makes a capture record, with or without a library row, calls capture_text and then looks at
 * the answer, the record's cache and the row's stored text. recognitions() counts the engine's
 * runs, which tells a cached answer from a fresh one. The library state and the fake's script are
 * shared by the calls of a test, so a change to either must come before the call it is meant for.
 */
#include "app/src/ocr/capture_text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/ocr/text_fixture.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::ocr {
namespace {

using testing::blank_image;

// A PNG whose header names `width` × `height` pixels and nothing more.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height) {
    // The eight signature bytes that every PNG starts with.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&out](std::uint32_t value) {
        // PNG numbers are big-endian, so the highest byte goes first: 13 becomes 0, 0, 0, 13.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
    };
    // The chunk length counts the data alone: width 4, height 4 and five single bytes make 13.
    put32(13);
    // This is 12, after 8 signature and 4 length bytes. The checksum starts here because it leaves
    // the length out.
    const std::size_t type_at = out.size();
    for (char c : std::string("IHDR")) out.push_back(static_cast<std::uint8_t>(c));
    put32(width);
    put32(height);
    // Eight bits a channel, colour type 6 for RGBA, then the standard compression and filter
    // methods and no interlacing.
    for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    // The checksum covers the 4 type bytes and the 13 data bytes, 17 in all. It has to match, or
    // the header could be refused as broken before its size is looked at.
    put32(static_cast<std::uint32_t>(crc32(0, out.data() + type_at, 17)));
    return out;
}

class CaptureText : public testing::TextFixture {};

// Calls twice with the same record. The second answer must carry the same text and word boxes, be
// marked as cached and leave the engine's count at one.
TEST_F(CaptureText, RecognisesOnceThenAnswersCopiesOfTheCachedResult) {
    const std::int64_t row = add_item();
    auto record = add_capture(row);

    auto first = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ((*first)->text, "Hello world");
    EXPECT_FALSE((*first)->cached);
    ASSERT_EQ((*first)->lines.size(), 1u);
    EXPECT_EQ(stored_text(row), "Hello world");

    auto second = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE((*second)->cached);
    EXPECT_EQ((*second)->text, "Hello world");
    ASSERT_EQ((*second)->lines.size(), 1u);
    EXPECT_EQ((*second)->lines[0].words[0].x, (*first)->lines[0].words[0].x);
    EXPECT_EQ(recognitions(), 1u);
    // The copy handed out is not the cache: the cache still says fresh.
    EXPECT_FALSE(record->ocr_cache_copy()->cached);
}

// Each case puts its own bytes into a record and either gives an image beside them or not. A given
// image wins, so broken bytes do no harm then; without one the bytes must decode.
TEST_F(CaptureText, ReadsTheGivenImageElseDecodesTheRecordsPng) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
        bool give_image;
        const char* error;  // null: recognised
    };
    // The header case claims 20000 by 20000, or 400 million pixels, with no pixel data behind it.
    // Answering error.tooLarge shows that the limit is applied to the header's numbers.
    const Case cases[] = {
        {"the record's own PNG", testing::png_of(blank_image(70, 30)), false, nullptr},
        {"an image given beside a broken PNG", {1, 2, 3}, true, nullptr},
        {"no PNG at all", {1, 2, 3}, false, "error.invalidImage"},
        {"a header beyond the pixel limit", png_header_only(20000, 20000), false, "error.tooLarge"},
        {"an empty PNG", {}, false, "error.invalidImage"},
    };
    const mv_core::image::Image given = blank_image(50, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = add_capture();
        record->png = c.png;
        // The count runs on through all cases, so each one compares with its own start.
        const std::size_t before = recognitions();
        auto text = capture_text(state_, *record, c.give_image ? &given : nullptr);
        if (c.error) {
            ASSERT_FALSE(text);
            EXPECT_EQ(text.error(), c.error);
            // Bad input is turned away before the engine runs, and nothing is cached for it.
            EXPECT_EQ(recognitions(), before);
            EXPECT_EQ(record->ocr_cache_copy(), nullptr);
            continue;
        }
        ASSERT_TRUE(text) << text.error();
        // Must hold before the next step, which takes the last size the fake has seen.
        ASSERT_EQ(recognitions(), before + 1);
        // Small images reach the engine doubled.
        const auto size = fake_.sizes().back();
        // The size tells which image was read: the given 50 by 20 arrives as 100 by 40, the
        // record's own 70 by 30 as 140 by 60.
        EXPECT_EQ(size, c.give_image ? std::make_pair(100u, 40u) : std::make_pair(140u, 60u));
    }
}

TEST_F(CaptureText, AFailedRecognitionCachesNothingAndIsTriedAgain) {
    struct Case {
        const char* name;
        void (*script)(mv_ocr::testing::FakeScript&);
        const char* error;
    };
    const Case cases[] = {
        {"the engine fails", [](auto& s) { s.failure = "OCR: engine broke (0x80004005)"; },
         "ocr.failed"},
        {"no language is installed",
         [](auto& s) {
             s.installed.clear();
             s.profile_engine = false;
         },
         "ocr.noLanguage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the working script, put back after the failure so that the retry meets a
        // healthy engine.
        const mv_ocr::testing::FakeScript working = fake_.script();
        auto record = add_capture();
        c.script(fake_.script());
        auto failed = capture_text(state_, *record, nullptr);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), c.error);
        EXPECT_EQ(record->ocr_cache_copy(), nullptr);
        fake_.script() = working;
        // The same record is used again. Had the failure been cached, this call could not give a
        // fresh text.
        auto retried = capture_text(state_, *record, nullptr);
        ASSERT_TRUE(retried) << retried.error();
        EXPECT_FALSE((*retried)->cached);
        EXPECT_EQ((*retried)->text, "Hello world");
    }
}

TEST_F(CaptureText, StoresTheTextOnlyWhenTheSettingsAllowIt) {
    const std::int64_t kept = add_item();
    const std::int64_t private_row = add_item();
    ASSERT_TRUE(capture_text(state_, *add_capture(kept), nullptr));
    EXPECT_EQ(stored_text(kept), "Hello world");

    // Switched off between the two captures, so the first row has a stored text and the second
    // must get none.
    set_store_text(false);
    fake_.script().lines = testing::lines_of({"Secret text"});
    auto record = add_capture(private_row);
    auto text = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ((*text)->text, "Secret text");
    // No value at all, which differs from an empty stored text.
    EXPECT_EQ(stored_text(private_row), std::nullopt);
    // The cache works whatever the setting.
    auto again = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(again);
    EXPECT_TRUE((*again)->cached);
    // A text stored earlier stays.
    EXPECT_EQ(stored_text(kept), "Hello world");
}

TEST_F(CaptureText, AnswersTheTextWhenTheLibraryCannotKeepIt) {
    // A file where the library's folder should be: the library never opens.
    state_.library_dir = root_ / "not-a-folder";
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // call.
    std::ofstream(state_.library_dir) << "x";
    // Row 7 was not added, which does not matter here: the library cannot open to look for it.
    auto record = add_capture(7);
    auto text = capture_text(state_, *record, nullptr);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ((*text)->text, "Hello world");
    EXPECT_FALSE(state_.history.has_value());
}

TEST_F(CaptureText, ConcurrentCallsRecogniseOneAtATimeAndAllAnswer) {
    // The fake fails the test when two recognitions overlap.
    fake_.script().busy = std::chrono::milliseconds(30);
    const std::int64_t row = add_item();
    auto shared = add_capture(row);
    auto other = add_capture();
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    // Threads 0, 2 and 4 share one record, 1, 3 and 5 the other, so calls compete both for the
    // same cache and for the engine.
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&, i] {
            auto& record = i % 2 == 0 ? *shared : *other;
            auto text = capture_text(state_, record, nullptr);
            if (text && (*text)->text == "Hello world") ++answered;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answered.load(), 6);
    // Two records need at least one recognition each. Callers that find the cache still empty may
    // each recognise, so the upper bound is one run for each of the six calls.
    EXPECT_GE(recognitions(), 2u);
    EXPECT_LE(recognitions(), 6u);
    EXPECT_EQ(stored_text(row), "Hello world");
    ASSERT_NE(shared->ocr_cache_copy(), nullptr);
}

}  // namespace
}  // namespace mirvane_lib::ocr
