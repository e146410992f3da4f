#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "mv-core/src/image/image.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace mv_history::digest {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) fed in pieces, on OpenSSL's implementation (which
// uses the processor's SHA instructions where it has them). Move-only.
class Sha256 {
public:
    Sha256();  // throws std::bad_alloc when OpenSSL cannot make its context
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();

    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything fed so far; the object is spent after.
    Sha256Digest finish();

private:
    EVP_MD_CTX* context_;
};

// Two lower-case hexadecimal digits per byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

// The digest of a capture's pixels: its rows top to bottom, each row only
// its width × 4 pixel bytes (no stride padding, no size), as 64 lower-case
// hexadecimal digits.
std::string pixel_digest(const mv_core::image::ImageView& image);

}  // namespace mv_history::digest
