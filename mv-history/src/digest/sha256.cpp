/*
 * Hashes bytes with an OpenSSL SHA-256 context and writes digests as hexadecimal text. For an
 * image, a fresh context is fed the pixel rows, finished once and formatted, so equal pixels give
 * equal digests whatever their stride.
 */
#include "mv-history/src/digest/sha256.h"

#include <openssl/evp.h>

#include <new>
#include <utility>

namespace mv_history::digest {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is released here;
        // freeing null does nothing.
        EVP_MD_CTX_free(context_);
        throw std::bad_alloc();
    }
}

// The source is left with a null context: it may be destroyed or assigned to, but not fed or
// finished.
Sha256::Sha256(Sha256&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    if (this != &other) {
        EVP_MD_CTX_free(context_);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(std::span<const std::uint8_t> bytes) {
    // Updating an initialised SHA-256 context cannot fail.
    EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    return digest;
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High half first: 0xA7 gives "a7".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string pixel_digest(const mv_core::image::ImageView& image) {
    Sha256 sha;
    // Widened first, so that the product cannot overflow 32 bits.
    const std::uint64_t row_bytes = std::uint64_t{image.width()} * mv_core::image::kBytesPerPixel;
    if (image.stride() == row_bytes) {
        // Tightly packed: the rows are one run of bytes.
        sha.update(image.pixels().first(static_cast<std::size_t>(row_bytes * image.height())));
    } else {
        for (std::uint32_t y = 0; y < image.height(); ++y) sha.update(image.row(y));
    }
    return to_hex(sha.finish());
}

}  // namespace mv_history::digest
