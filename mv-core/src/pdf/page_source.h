#pragma once

// Where the PDF writer takes its pages from, one at a time, so that a
// document of hundreds of screenshots never needs all of them decoded.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"

namespace mv_core::pdf {

// The pages of one document. The writer asks for each page once, in
// ascending order; the view it gets stays valid until it asks for the next
// page (a source may decode into one buffer it reuses). A failure ends the
// document and is handed to the writer's caller.
class PageSource {
public:
    PageSource() = default;
    virtual ~PageSource() = default;
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    virtual std::size_t page_count() const = 0;
    virtual Result<image::ImageView> page(std::size_t index) = 0;
};

// Pages already in memory, as borrowed views.
class ViewPages final : public PageSource {
public:
    explicit ViewPages(std::span<const image::ImageView> views) : views_(views) {}

    std::size_t page_count() const override { return views_.size(); }
    Result<image::ImageView> page(std::size_t index) override { return views_[index]; }

private:
    std::span<const image::ImageView> views_;
};

// Pages from PNG files in memory, each decoded when its page is written
// and dropped before the next one is decoded. Decode and TooLarge errors
// are those of decode_png with `max_pixels`.
class PngPages final : public PageSource {
public:
    PngPages(std::span<const std::vector<std::uint8_t>> files, std::uint64_t max_pixels)
        : files_(files), max_pixels_(max_pixels) {}

    std::size_t page_count() const override { return files_.size(); }
    Result<image::ImageView> page(std::size_t index) override;

private:
    std::span<const std::vector<std::uint8_t>> files_;
    std::uint64_t max_pixels_;
    std::optional<image::Image> current_;
};

}  // namespace mv_core::pdf
