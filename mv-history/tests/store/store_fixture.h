/*
 * Gives each StoreTest its own opened library, which SetUp creates before the test body runs.
 * Captures go in through add(), which uses the store's public interface, while execute() and
 * count() send SQL over the same connection to arrange or inspect state that interface does not
 * show.
 */
#pragma once

// A fresh library in a temporary folder, and small captures to store in it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mv-core/tests/image/test_images.h"
#include "mv-core/tests/temp_dir.h"
#include "mv-history/src/store/history_store.h"

namespace mv_history::store::testing {

inline NewCapture capture_at(std::int64_t created_ms,
                             std::string local_time = "2024-03-05 14:07:09") {
    NewCapture capture;
    capture.created_ms = created_ms;
    capture.local_time = std::move(local_time);
    capture.source = "region";
    return capture;
}

// An image whose pixels differ for every seed.
inline mv_core::image::Image seeded_image(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
    // The seed is the red value itself, so seeds 0 to 255 stay distinct even though seed * 7 wraps
    // at 256.
    return mv_core::image::testing::solid(w, h, seed, std::uint8_t(seed * 7), 3, 255);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = HistoryStore::open(root());
        // A fatal failure here keeps the test body from running, so store() is not reached with an
        // empty store_.
        ASSERT_TRUE(opened) << opened.error();
        store_.emplace(std::move(*opened));
    }

    std::filesystem::path root() const { return dir_ / "library"; }
    HistoryStore& store() { return *store_; }

    // Stores an image and returns its row; fails the test when storing fails.
    AddCaptureResult add(const mv_core::image::Image& image, const NewCapture& capture,
                         const std::vector<std::uint8_t>& png = {1, 2, 3}) {
        auto added = store().add_capture(image.view(), png, capture);
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one. The test goes on with an empty result.
        EXPECT_TRUE(added) << added.error();
        return added ? *added : AddCaptureResult{};
    }
    AddCaptureResult add(std::uint8_t seed, std::int64_t created_ms) {
        return add(seeded_image(4, 3, seed), capture_at(created_ms));
    }

    void execute(const std::string& sql) {
        auto ran = store().connection().execute(sql);
        ASSERT_TRUE(ran) << ran.error().display();
    }
    std::int64_t count(const std::string& sql) {
        auto value = sqlite::query_integer(store().connection(), sql);
        EXPECT_TRUE(value) << value.error().display();
        // No COUNT yields -1, so a failed query cannot pass for a real figure.
        return value ? *value : -1;
    }

    // Declared before store_ and so destroyed after it: the database is closed before its folder
    // goes.
    mv_core::test::TempDir dir_;
    // Optional so that a test can close the library with reset() and open it again.
    std::optional<HistoryStore> store_;
};

}  // namespace mv_history::store::testing
