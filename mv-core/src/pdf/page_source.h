#pragma once

// Where the PDF writer takes its pages from, so that a document of hundreds
// of screenshots never needs all of them decoded at once.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"

namespace mv_core::pdf {

// One page's pixels: borrowed from the source, or an image made for the
// page and dropped with it.
class PagePixels {
public:
    static PagePixels borrowed(image::ImageView view) { return PagePixels(view); }
    static PagePixels owned(image::Image image) { return PagePixels(std::move(image)); }

    image::ImageView view() const { return image_ ? image_->view() : *borrowed_; }

private:
    explicit PagePixels(image::ImageView view) : borrowed_(view) {}
    explicit PagePixels(image::Image image) : image_(std::move(image)) {}

    std::optional<image::ImageView> borrowed_;
    std::optional<image::Image> image_;
};

// The pages of one document. The writer asks for each page once, from
// several threads at once (each for another page), and drops its pixels
// once they are compressed. A failure ends the document and is handed to
// the writer's caller.
class PageSource {
public:
    PageSource() = default;
    virtual ~PageSource() = default;
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    virtual std::size_t page_count() const = 0;
    virtual Result<PagePixels> page(std::size_t index) const = 0;
};

// Pages already in memory, as borrowed views.
class ViewPages final : public PageSource {
public:
    explicit ViewPages(std::span<const image::ImageView> views) : views_(views) {}

    std::size_t page_count() const override { return views_.size(); }
    Result<PagePixels> page(std::size_t index) const override {
        return PagePixels::borrowed(views_[index]);
    }

private:
    std::span<const image::ImageView> views_;
};

// Pages from PNG files in memory, each decoded when its page is encoded.
// Decode and TooLarge errors are those of decode_png with `max_pixels`.
class PngPages final : public PageSource {
public:
    PngPages(std::span<const std::vector<std::uint8_t>> files, std::uint64_t max_pixels)
        : files_(files), max_pixels_(max_pixels) {}

    std::size_t page_count() const override { return files_.size(); }
    Result<PagePixels> page(std::size_t index) const override;

private:
    std::span<const std::vector<std::uint8_t>> files_;
    std::uint64_t max_pixels_;
};

}  // namespace mv_core::pdf
