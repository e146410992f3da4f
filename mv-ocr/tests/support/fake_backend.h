/*
 * Stands in for the platform's text recognition, answering from a FakeScript held by the backend.
 * Both creation methods lead to make(), whose engines keep a reference to their FakeBackend, so
 * the backend must outlive them. Script, recorded sizes and the counter of running calls live in
 * the backend and are shared by its engines.
 */
#pragma once

// A scripted recognizer for the recognition rules' tests. It records the
// size of each bitmap it is given, and fails the test when two threads are
// inside it at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mv-ocr/src/engine/backend.h"

namespace mv_ocr::testing {

// The defaults describe a working "en-US" recognizer that finds no lines. To have no engine at
// all, a test must empty installed and also clear profile_engine.
struct FakeScript {
    std::uint32_t max_dimension = 10000;
    std::vector<std::string> installed = {"en-US"};  // tags an engine can be made for
    bool profile_engine = true;  // whether the user's profile languages give one
    std::string profile_language = "en-US";
    std::vector<engine::OcrLine> lines;  // in pixels of the bitmap handed over
    std::optional<std::string> failure;  // recognize() fails with this text
    std::chrono::milliseconds busy{0};   // time spent inside recognize()
};

class FakeBackend : public engine::Backend {
public:
    explicit FakeBackend(FakeScript script = {}) : script_(std::move(script)) {}

    std::vector<std::string> available_languages() override { return script_.installed; }
    engine::Outcome<std::uint32_t> max_image_dimension() override { return script_.max_dimension; }
    // Tags are compared exactly: with "en-US" installed, "en" gives null.
    std::unique_ptr<engine::Engine> try_create_from_language(std::string_view tag) override {
        for (const auto& installed : script_.installed) {
            if (installed == tag) return make(installed);
        }
        return nullptr;
    }
    std::unique_ptr<engine::Engine> try_create_from_user_profile_languages() override {
        return script_.profile_engine ? make(script_.profile_language) : nullptr;
    }

    int engines_made() const { return engines_made_; }
    // Returns a copy made under the lock, because recognize() may be appending from another
    // thread.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes() const {
        std::lock_guard lock(mutex_);
        return sizes_;
    }
    std::vector<std::string> languages_asked() const { return asked_; }
    // Engines read the script at each call, so a change made here also reaches engines that
    // already exist; just their language is fixed at creation.
    FakeScript& script() { return script_; }

private:
    class FakeEngine : public engine::Engine {
    public:
        FakeEngine(FakeBackend& owner, std::string language)
            : owner_(owner), language_(std::move(language)) {}
        engine::Outcome<engine::Recognition> recognize(const engine::Bitmap& bitmap) override {
            // The atomic increment returns the count including this call: 1 when alone, 2 when
            // another thread is still inside.
            const int inside = ++owner_.inside_;
            EXPECT_EQ(inside, 1) << "two recognitions at once";
            {
                // The lock ends with this block, before the sleep; held longer, it would line the
                // callers up itself and hide part of an overlap.
                std::lock_guard lock(owner_.mutex_);
                owner_.sizes_.emplace_back(bitmap.width, bitmap.height);
            }
            // Widening to size_t first keeps the product from wrapping in 32 bits.
            EXPECT_EQ(bitmap.bgra.size(), std::size_t{bitmap.width} * bitmap.height * 4);
            if (owner_.script_.busy.count() > 0) std::this_thread::sleep_for(owner_.script_.busy);
            // Leaves the count before either return, so a scripted failure does not make the next
            // call look like an overlap.
            --owner_.inside_;
            if (owner_.script_.failure) return *owner_.script_.failure;
            return engine::Recognition{owner_.script_.lines, std::nullopt};
        }
        std::string language() override { return language_; }

    private:
        FakeBackend& owner_;
        std::string language_;
    };

    std::unique_ptr<engine::Engine> make(const std::string& language) {
        ++engines_made_;
        // Reached just when an engine is made, so a refused tag does not appear in
        // languages_asked().
        asked_.push_back(language);
        return std::make_unique<FakeEngine>(*this, language);
    }

    FakeScript script_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes_;
    std::vector<std::string> asked_;
    std::atomic<int> inside_{0};
    std::atomic<int> engines_made_{0};
};

}  // namespace mv_ocr::testing
