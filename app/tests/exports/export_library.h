#pragma once

// A capture library in a fresh temporary folder, for the export tests: an
// AppState over it, captures of distinct pixels stored with the facts a
// test names, and paths in the Windows form the exports expect.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/exports/export_system.h"
#include "app/src/state/app_state.h"
#include "app/src/state/history_access.h"
#include "app/tests/page_path.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::exports::testing {

struct CaptureFacts {
    std::int64_t created_ms = 0;
    std::string local_time = "2024-03-05 14:07:09";
    std::string app;
    std::string title = "A window";
    std::uint32_t width = 4;
    std::uint32_t height = 3;
};

// The usual facts of a capture made at `created_ms`.
inline CaptureFacts made_at(std::int64_t created_ms) {
    CaptureFacts facts;
    facts.created_ms = created_ms;
    return facts;
}

class ExportLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        state_.library_dir = root_ / "library";
        system_.claim_file = [](std::string_view path) {
            return std::optional<std::string>(std::string(path));
        };
        system_.claim_folder = system_.claim_file;
    }
    void TearDown() override {
        // Windows keeps an open database from being removed.
        state_.history.reset();
    }

    // `name` under the test's folder as a page sends it.
    std::string page_path(std::string_view name) const {
        return testing_support::page_path_of(local(name));
    }
    std::filesystem::path local(std::string_view name) const { return root_ / std::string(name); }

    // Stores a capture whose pixels all hold `shade`.
    std::int64_t add(const CaptureFacts& facts) {
        const std::uint8_t shade = next_shade_++;
        const std::vector<std::uint8_t> rgba(std::size_t{facts.width} * facts.height * 4, shade);
        const mv_core::image::ImageView view(rgba, std::uint64_t{facts.width} * 4, facts.width,
                                             facts.height);
        auto png = mv_core::image::png::encode_png(view);
        EXPECT_TRUE(png);
        auto added = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            mv_history::store::NewCapture capture;
            capture.created_ms = facts.created_ms;
            capture.local_time = facts.local_time;
            capture.source = "region";
            capture.app = facts.app;
            capture.title = facts.title;
            return store.add_capture(view, *png, capture);
        });
        EXPECT_TRUE(added) << added.error();
        return added ? added->item.id : 0;
    }

    // The stored image file of a capture.
    std::filesystem::path stored_file(std::int64_t id) {
        std::filesystem::path file;
        auto item = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            auto found = store.get_item(id);
            if (found) file = store.item_file_path(*found).value_or(std::filesystem::path());
            return found;
        });
        EXPECT_TRUE(item);
        return file;
    }

    static std::string read_all(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    mv_core::test::TempDir temp_;
    const std::filesystem::path& root_ = temp_.path();
    state::AppState state_;
    ExportSystem system_;
    std::uint8_t next_shade_ = 10;
};

}  // namespace mirvane_lib::exports::testing
