#pragma once

// A library in a temporary folder, a scripted recognizer and recent
// captures, for the text operations' tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/src/capture/capture_record.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/temp_dir.h"
#include "mv-ocr/tests/support/fake_backend.h"

namespace mirvane_lib::ocr::testing {

namespace fs = std::filesystem;

// A plain light image, too small to be doubled past the engine's maximum
// and holding no QR code.
inline mv_core::image::Image blank_image(std::uint32_t width = 60, std::uint32_t height = 40,
                                         std::uint8_t shade = 240) {
    return *mv_core::image::Image::from_raw(
        width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, shade));
}

inline std::vector<std::uint8_t> png_of(const mv_core::image::Image& image) {
    return *mv_core::image::png::encode_png(image.view());
}

// One line of one word per text, boxes in the doubled bitmap's pixels.
inline std::vector<mv_ocr::engine::OcrLine> lines_of(const std::vector<std::string>& texts) {
    std::vector<mv_ocr::engine::OcrLine> lines;
    float y = 4;
    for (const auto& text : texts) {
        lines.push_back({text, {{text, 8, y, 40, 12}}});
        y += 20;
    }
    return lines;
}

class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path();
        state_.library_dir = root_ / "library";
        state_.ocr_backend = &fake_;
        fake_.script().lines = lines_of({"Hello world"});
    }

    // A library row of its own image (no two rows share pixels, so none
    // shares a file); its id.
    std::int64_t add_item() {
        const mv_core::image::Image image =
            blank_image(60, 40, static_cast<std::uint8_t>(200 + items_ % 50));
        const std::vector<std::uint8_t> png = png_of(image);
        auto added = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            mv_history::store::NewCapture capture;
            capture.created_ms = 1'780'000'000'000 + ++items_;
            capture.local_time = "2026-12-16 09:00:00";
            capture.source = "region";
            return store.add_capture(image.view(), png, capture);
        });
        EXPECT_TRUE(added) << added.error();
        return added ? added->item.id : 0;
    }

    // A recent capture of `image`, linked to a library row when given one.
    std::shared_ptr<capture::CaptureRecord> add_capture(
        std::optional<std::int64_t> history_id = std::nullopt,
        const mv_core::image::Image& image = blank_image()) {
        auto record = std::make_shared<capture::CaptureRecord>();
        record->id = state_.next_capture_id++;
        record->png = png_of(image);
        record->width = image.width();
        record->height = image.height();
        record->set_history_id(history_id);
        capture::keep_capture(state_, record);
        return record;
    }

    std::optional<std::string> stored_text(std::int64_t id) {
        auto text = state::with_history(state_, [id](mv_history::store::HistoryStore& store) {
            return store.get_ocr_text(id);
        });
        EXPECT_TRUE(text) << text.error();
        return text ? *text : std::nullopt;
    }

    void set_stored_text(std::int64_t id, std::string_view text) {
        auto done = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            return store.set_ocr_text(id, text);
        });
        ASSERT_TRUE(done) << done.error();
    }

    void set_store_text(bool on) {
        std::unique_lock lock(state_.config_lock);
        state_.config.privacy.store_text = on;
    }

    std::size_t recognitions() const { return fake_.sizes().size(); }

    // Declared first, so that the library closes before its folder goes.
    mv_core::test::TempDir dir_;
    fs::path root_;
    mv_ocr::testing::FakeBackend fake_;
    state::AppState state_;
    int items_ = 0;
};

}  // namespace mirvane_lib::ocr::testing
