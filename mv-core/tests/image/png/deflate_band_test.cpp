#include "mv-core/src/image/png/deflate_band.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace mv_core::image::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Kind { Random, Zeros, Text };

Bytes sample(std::size_t n, Kind kind, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
            case Kind::Random:
                bytes[i] = std::uint8_t(random());
                break;
            case Kind::Zeros:
                bytes[i] = 0;
                break;
            case Kind::Text:
                bytes[i] = std::uint8_t("abcabd"[i % 6] + (i / 997) % 3);
                break;
        }
    }
    return bytes;
}

Bytes inflate_raw(const Bytes& stream, std::size_t expected) {
    Bytes out(expected + 16);
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    zs.next_in = const_cast<std::uint8_t*>(stream.data());
    zs.avail_in = static_cast<uInt>(stream.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(zs.avail_in, 0u);  // nothing after the final block
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

// Bands of every kind (stored blocks for random bytes) and of sizes around
// the stored-block limit, compressed one after another by one deflater,
// joined as they are into one stream.
TEST(BandDeflater, JoinableBandsInflateAsOneStreamWithinTheBound) {
    BandDeflater deflater;
    const std::size_t sizes[] = {1, 2, 3, 100, 4096, 65535, 65536, 65537, 200000, 1 << 20};
    Bytes joined, whole;
    std::uint32_t seed = 0;
    for (Kind kind : {Kind::Text, Kind::Random, Kind::Zeros}) {
        for (std::size_t size : sizes) {
            const Bytes band = sample(size, kind, seed++);
            whole.insert(whole.end(), band.begin(), band.end());
            Bytes out(BandDeflater::bound(size) + 64, 0xAB);
            const bool last = kind == Kind::Zeros && size == sizes[std::size(sizes) - 1];
            const auto result =
                deflater.compress(band, last ? BandEnd::Final : BandEnd::Joinable, out.data());
            ASSERT_FALSE(result.error) << *result.error;
            ASSERT_LE(result.size, BandDeflater::bound(size));
            // It may use the room it was given as scratch, but no more.
            for (std::size_t i = BandDeflater::bound(size); i < out.size(); ++i) {
                ASSERT_EQ(out[i], 0xAB) << i;
            }
            joined.insert(joined.end(), out.begin(), out.begin() + long(result.size));
        }
    }
    EXPECT_TRUE(inflate_raw(joined, whole.size()) == whole);
}

// A band is compressed without the history of the one before: its data is
// the same whatever came first.
TEST(BandDeflater, ABandsDataDoesNotDependOnTheBandsBefore) {
    const Bytes band = sample(300000, Kind::Text, 7);
    BandDeflater fresh, used;
    Bytes a(BandDeflater::bound(band.size())), b(a.size());
    const Bytes before = sample(500000, Kind::Random, 8);
    Bytes scratch(BandDeflater::bound(before.size()));
    ASSERT_FALSE(used.compress(before, BandEnd::Joinable, scratch.data()).error);
    const auto ra = fresh.compress(band, BandEnd::Joinable, a.data());
    const auto rb = used.compress(band, BandEnd::Joinable, b.data());
    ASSERT_EQ(ra.size, rb.size);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + long(ra.size), b.begin()));
}

// ISA-L's vector code against zlib's, over lengths and offsets that leave
// every tail and misalignment.
TEST(BandDeflater, Adler32AgreesWithZlib) {
    const Bytes data = sample(70000, Kind::Random, 3);
    const std::size_t lengths[] = {0,  1,  15,   16,   31,   32,    33,   63,
                                   64, 65, 5551, 5552, 5553, 65536, 69990};
    for (std::size_t offset : {0u, 1u, 3u, 7u}) {
        for (std::size_t length : lengths) {
            SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(length));
            const std::span<const std::uint8_t> part(data.data() + offset, length);
            const auto expected = static_cast<std::uint32_t>(
                ::adler32(::adler32(0, nullptr, 0), part.data(), uInt(part.size())));
            EXPECT_EQ(adler32(1, part), expected);
            EXPECT_EQ(adler32(0x12345678, part),
                      static_cast<std::uint32_t>(::adler32(0x12345678, part.data(), uInt(length))));
        }
    }
}

TEST(BandDeflater, Adler32OfZerosIsSummedWithoutThem) {
    // Starting sums near the modulus, so that every addition wraps.
    const std::uint32_t starts[] = {1, 0x12345678, 0xFFF0FFF0, 0x0001FFF0};
    const std::size_t counts[] = {0, 1, 5552, 65520, 65521, 65522, 200000};
    for (std::uint32_t start : starts) {
        for (std::size_t count : counts) {
            SCOPED_TRACE(std::to_string(start) + ", " + std::to_string(count));
            const Bytes zeros(count + 1, 0);  // never empty: zlib takes no data as a restart
            EXPECT_EQ(adler32_zeros(start, count),
                      static_cast<std::uint32_t>(::adler32(start, zeros.data(), uInt(count))));
        }
    }
}

}  // namespace
}  // namespace mv_core::image::png
