// Text recognition as the pages ask for it, with the program's own
// recognizer (Tesseract under Wine) on a screen-like image of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/src/capture/capture_record.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/ocr/ocr_commands.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "app/tests/ocr/command_text.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/tests/temp_dir.h"
#include "mv-ocr/src/redact/boxes.h"

namespace mirvane_lib::ocr {
namespace {

using mv_core::json::Tree;

// Returns no bytes after recording the failure. ASSERT cannot be used in a function that returns a
// value, so the caller has to check for an empty result itself.
std::vector<std::uint8_t> fixture_png() {
    auto bytes = mv_core::files::read_file(MV_OCR_FIXTURES "/sensitive_text.png");
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// The answer's lines as the redaction rules read them.
std::vector<mv_ocr::redact::OcrLine> answer_lines(const Tree& answer) {
    // Rebuilds each line with its text and its word boxes in the order of the answer, so the
    // redaction rules work on exactly what a page would receive.
    std::vector<mv_ocr::redact::OcrLine> lines;
    for (const Tree& line : answer["lines"]) {
        mv_ocr::redact::OcrLine out{line["text"].get<std::string>(), {}};
        for (const Tree& word : line["words"]) {
            out.words.push_back({word["text"].get<std::string>(), word["x"].get<float>(),
                                 word["y"].get<float>(), word["w"].get<float>(),
                                 word["h"].get<float>()});
        }
        lines.push_back(std::move(out));
    }
    return lines;
}

class RecognisedText : public ::testing::Test {
protected:
    // Each test gets a library in its own temporary folder, so history items and stored texts of
    // another test cannot show up. It must be set before a command or the test opens the history.
    void SetUp() override { state_.library_dir = dir_ / "library"; }

    // Registers the commands on fresh services for every call, so anything that lasts from one
    // call to the next lives in state_. The result is JSON text, or text starting with "error:"
    // when the command fails.
    std::string run(std::string name, const std::string& args) {
        commands::Services services;
        add_ocr_commands(services, state_);
        return testing::command_text(std::move(services), std::move(name), args);
    }

    // Declared before state_ and so destroyed after it: the state lets go of its history before
    // the folder is removed.
    mv_core::test::TempDir dir_;
    state::AppState state_;
};

TEST_F(RecognisedText, LanguagesListTheDataBesideTheProgram) {
    const Tree answer = Tree::parse(run("ocr_languages", "{}"));
    const auto available = answer["available"].get<std::vector<std::string>>();
    // Only en-US is required, so other installed languages do not break the test.
    EXPECT_NE(std::find(available.begin(), available.end(), "en-US"), available.end())
        << answer.dump();
    EXPECT_EQ(answer["preferred"], "en-US");
}

TEST_F(RecognisedText, TheEditorsRedactionFindsTheAddressAndTheCardNumber) {
    const std::vector<std::uint8_t> png = fixture_png();
    ASSERT_FALSE(png.empty());
    // The same picture is placed twice, as recent capture 1 and as a history item, so both
    // commands must find the same text in it.
    auto record = std::make_shared<capture::CaptureRecord>();
    record->id = 1;
    record->png = png;
    capture::keep_capture(state_, record);
    // The history store takes the pixels as well as the PNG bytes, so the fixture is decoded
    // first. The image has to stay alive while the store reads its view.
    auto image = mv_core::image::png::decode_png(png, mv_core::image::png::kDecodeLimitPixels);
    ASSERT_TRUE(image);
    auto added = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
        mv_history::store::NewCapture capture;
        capture.created_ms = 1'780'000'000'000;
        capture.local_time = "2026-12-16 09:00:00";
        capture.source = "window";
        return store.add_capture(image->view(), png, capture);
    });
    ASSERT_TRUE(added) << added.error();

    // The editor asks for a recent capture's text, or forces a history
    // item's to be read again.
    const std::string calls[][2] = {
        {"ocr_capture", R"({"id":1})"},
        {"ocr_history", "{\"id\":" + std::to_string(added->item.id) + ",\"force\":true}"},
    };
    for (const auto& [name, args] : calls) {
        SCOPED_TRACE(name);
        const std::string text = run(name, args);
        // An error answer is not JSON, so it has to stop the test before the parse.
        ASSERT_EQ(text.rfind("error:", 0), std::string::npos) << text;
        // Puts the raw answer into the test report under the command's name, where it can be read
        // even when the test passes.
        RecordProperty(name, text);
        const Tree answer = Tree::parse(text);
        EXPECT_NE(answer["text"].get<std::string>().find("jane.doe@example.com"), std::string::npos)
            << text;
        // Neither answer may come from an already stored text; the history call demands that with
        // "force".
        EXPECT_EQ(answer["cached"], false);

        const auto boxes = mv_ocr::redact::redact_boxes(answer_lines(answer), 3);
        // Finds the first box of a kind, or end() when there is none. The iterators point into
        // boxes, which must stay unchanged while they are used.
        auto box_of = [&](mv_ocr::redact::RedactKind kind) {
            return std::find_if(boxes.begin(), boxes.end(),
                                [kind](const auto& box) { return box.kind == kind; });
        };
        const auto email = box_of(mv_ocr::redact::RedactKind::Email);
        const auto card = box_of(mv_ocr::redact::RedactKind::Card);
        ASSERT_NE(email, boxes.end()) << text;
        ASSERT_NE(card, boxes.end()) << text;
        // The fixture's ink: the address spans x 141-451, y 90-115; the
        // number x 104-395, y 150-169. Each box covers its own text and
        // stays off the neighbouring lines.
        EXPECT_LE(email->x, 141.0f);
        EXPECT_GE(email->x + email->w, 451.0f);
        EXPECT_LE(email->y, 90.0f);
        EXPECT_GE(email->y + email->h, 115.0f);
        EXPECT_GT(email->y, 60.0f);
        // 150 is where the number's ink begins, and the 115 used for the card below is where the
        // address ends, so neither box can reach into the other's text.
        EXPECT_LT(email->y + email->h, 150.0f);
        EXPECT_LE(card->x, 104.0f);
        EXPECT_GE(card->x + card->w, 395.0f);
        EXPECT_LE(card->y, 150.0f);
        EXPECT_GE(card->y + card->h, 169.0f);
        EXPECT_GT(card->y, 115.0f);
    }
    // Reads the text back through the store, which shows that the forced reading was also saved
    // and not just answered.
    auto stored = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
        return store.get_ocr_text(added->item.id);
    });
    ASSERT_TRUE(stored);
    // The outer value tells whether the query worked, the inner one whether the item has a text at
    // all.
    ASSERT_TRUE(*stored);
    EXPECT_NE((*stored)->find("jane.doe@example.com"), std::string::npos);
}

}  // namespace
}  // namespace mirvane_lib::ocr
