/*
 * Gives each workflow test a temporary folder, an application state that points into it, and a
 * capture record whose PNG and size come from an image kept beside it. SetUp makes the picture,
 * fills in the record, stores a recogniser answer and installs the effects last. The effects read
 * the fixture's switches and answers when they are called, so a test can change them after SetUp
 * and before it runs a step. Accepted requests collect in recorded_, while history rows go through
 * the state to its store.
 */
#pragma once

// A capture, an application state in a fresh folder, and effects that
// record what the steps asked of the clipboard, the pin thread and the
// recogniser instead of doing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/src/capture/view_values.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "app/src/workflow/workflow_context.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-ocr/src/recognition/ocr_result.h"

namespace mirvane_lib::workflow::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using mv_core::image::Image;

// Every pixel different from its neighbours, so a resize or a pixelation
// shows.
inline Image pattern_image(std::uint32_t width, std::uint32_t height) {
    Bytes pixels(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // 37 is odd, so i * 37 takes all 256 byte values before it repeats, every 64 pixels, and i
        // / 4096 alters the repeat every 1024 pixels. Byte 0 is 0 and byte 4, the same channel one
        // pixel on, is 148.
        pixels[i] = static_cast<std::uint8_t>((i * 37) ^ (i / 4096));
    }
    return std::move(Image::from_raw(width, height, std::move(pixels))).value();
}

// Filled by the recording effects in call order. A busy clipboard or a failing pin returns before
// anything is stored, but recognitions also counts the calls that fail. The encoding done by
// use_image bypasses the effect and is not in encodes.
struct Recorded {
    int recognitions = 0;
    int encodes = 0;
    std::vector<std::pair<Bytes, Bytes>> images;  // dib, png
    std::vector<std::string> texts;
    std::vector<PinRequest> pins;
    std::vector<std::string> log;  // "WARN mirvane_lib::workflow message"
};

class WorkflowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random suffix keeps test processes running at once out of each other's folders. The
        // name holds a non-ASCII letter as UTF-8, hence path_from_utf8: a narrow string could be
        // read in another code page.
        root_ =
            fs::temp_directory_path() /
            mv_core::files::path_from_utf8("mv-workflow-J\xc3\xbcrgen-" + std::to_string(random()));
        fs::create_directories(root_);
        // Only root_ exists at this point; the library and save folders are just paths so far.
        state_.config_path = root_ / "config.json";
        state_.library_dir = root_ / "library";
        state_.default_save_dir = root_ / "Screenshots";
        state_.config.output.file_pattern = "Shot_{mode}_{w}x{h}";
        use_image(pattern_image(192, 108));
        record_->id = 7;
        record_->source = capture::CaptureSource::region();
        // The left edge is negative, as on a monitor left of the primary one. The size repeats
        // that of the picture above, and a later use_image does not update it.
        record_->rect = {-300, 40, 192, 108};
        record_->time = {2025, 3, 7, 9, 5, 1, 45};
        ocr_text("");
        effects_ = recording_effects();
    }
    void TearDown() override {
        state_.history.reset();  // closes the database before its folder goes
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Keeps the record in step with the pixels. The previous image is destroyed, so pointers taken
    // to it before the call are no longer valid.
    void use_image(Image image) {
        image_ = std::make_unique<Image>(std::move(image));
        record_->png = std::move(mv_core::image::png::encode_png(image_->view())).value();
        record_->width = image_->width();
        record_->height = image_->height();
    }

    // What the fake recogniser answers from now on.
    void ocr_text(std::string text) {
        // A new object each time, so a result already cached in a record keeps its old text.
        auto result = std::make_shared<mv_ocr::recognition::OcrResult>();
        result->text = std::move(text);
        ocr_answer_ = std::move(result);
        ocr_error_.clear();
    }
    // A non-empty key wins over the stored answer until the next ocr_text clears it.
    void ocr_fails(std::string key) { ocr_error_ = std::move(key); }

    // Effects not replaced here stay as portable_effects() made them. The lambdas hold this, so
    // the returned effects must not outlive the fixture.
    StepEffects recording_effects() {
        StepEffects effects = portable_effects();
        effects.recognize =
            [this](state::AppState&, capture::CaptureRecord& record,
                   const Image* image) -> mv_core::Result<SharedOcrResult, std::string> {
            ++recorded_.recognitions;
            // Compares addresses, so an equal copy of the image would fail too.
            EXPECT_EQ(image, image_.get()) << "the captured pixels are recognised";
            if (!ocr_error_.empty()) return ocr_error_;
            // Reached only on success: a failed recognition leaves the record's cache as it was.
            record.set_ocr_cache(ocr_answer_);
            return SharedOcrResult(ocr_answer_);
        };
        effects.sensitive_boxes = [this](const mv_ocr::recognition::OcrResult&, float margin) {
            EXPECT_EQ(margin, 3.0f);
            return boxes_;
        };
        effects.encode_png = [this](const mv_core::image::ImageView& view) {
            ++recorded_.encodes;
            return mv_core::image::png::encode_png(view);
        };
        effects.put_image = [this](std::span<const std::uint8_t> dib,
                                   std::span<const std::uint8_t> png) -> mv_core::Status<> {
            if (clipboard_busy_) return mv_core::Error::clipboard("busy");
            // The spans only view the caller's memory, so the bytes are copied to outlast the
            // call.
            recorded_.images.emplace_back(Bytes(dib.begin(), dib.end()),
                                          Bytes(png.begin(), png.end()));
            return {};
        };
        effects.put_text = [this](std::string_view text) -> mv_core::Status<> {
            if (clipboard_busy_) return mv_core::Error::clipboard("busy");
            recorded_.texts.emplace_back(text);
            return {};
        };
        effects.pin = [this](PinRequest request) -> mv_core::Status<> {
            if (pins_fail_) return mv_core::Error::other("pin thread failed to start");
            recorded_.pins.push_back(std::move(request));
            return {};
        };
        // A fixed clock: the record's time, 2025-03-07 09:05:01.045, read as UTC.
        effects.now_ms = [] { return std::int64_t{1741338301045}; };
        effects.log = [this](mv_core::log::Level level, std::string_view target,
                             std::string_view message) {
            recorded_.log.push_back(std::string(mv_core::log::level_name(level)) + " " +
                                    std::string(target) + " " + std::string(message));
        };
        return effects;
    }

    // A history row for the capture, with these tags.
    std::int64_t add_history_row(const std::string& tags = "") {
        auto added = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            mv_history::store::NewCapture facts;
            facts.local_time = "2025-03-07 09:05:01";
            facts.source = "region";
            return store.add_capture(image_->view(), record_->png, facts);
        });
        EXPECT_TRUE(added);
        const std::int64_t id = added->item.id;
        // Without tags the row stays just as add_capture stored it.
        if (!tags.empty()) {
            auto tagged = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
                return store.set_tags(id, tags);
            });
            EXPECT_TRUE(tagged);
        }
        return id;
    }
    mv_history::store::HistoryItem history_row(std::int64_t id) {
        auto item = state::with_history(
            state_, [&](mv_history::store::HistoryStore& store) { return store.get_item(id); });
        EXPECT_TRUE(item);
        return item ? *item : mv_history::store::HistoryItem{};
    }

    // A sorted set, so comparisons do not depend on directory order. Subfolders are listed but not
    // entered, and a folder that was never created counts as empty.
    static std::set<std::string> names(const fs::path& folder) {
        std::set<std::string> out;
        if (!fs::exists(folder)) return out;
        for (const auto& entry : fs::directory_iterator(folder)) {
            out.insert(capture::path_display_text(entry.path().filename()));
        }
        return out;
    }
    static Image decoded(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        return std::move(mv_core::image::png::decode_png(bytes, 1u << 28)).value();
    }

    fs::path root_;
    state::AppState state_;
    std::shared_ptr<capture::CaptureRecord> record_ = std::make_shared<capture::CaptureRecord>();
    std::unique_ptr<Image> image_;
    std::vector<SensitiveBox> boxes_;
    SharedOcrResult ocr_answer_;
    std::string ocr_error_;
    bool clipboard_busy_ = false;
    bool pins_fail_ = false;
    Recorded recorded_;
    StepEffects effects_;
};

}  // namespace mirvane_lib::workflow::testing
