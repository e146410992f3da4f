#include "mv-core/src/image/png/deflate_join.h"

#include <zlib.h>

#include <vector>

namespace mv_core::image::png {

JoinResult make_joinable(std::uint8_t* data, std::size_t size) {
    if (size == 0) return {0, "empty deflate stream"};
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return {0, "out of memory"};
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};

    // The first block's header starts at bit 0. Whether inflate sees a
    // cleared BFINAL bit or not, it stops at the boundary after each block.
    bool in_last = data[0] & 1;
    data[0] &= ~1;
    zs.next_in = data;
    zs.avail_in = static_cast<uInt>(size);       // bands stay far below 4 GiB
    std::vector<std::uint8_t> scratch(1 << 16);  // the output is not needed
    int unused = 0;
    for (;;) {
        zs.next_out = scratch.data();
        zs.avail_out = static_cast<uInt>(scratch.size());
        const int code = inflate(&zs, Z_BLOCK);
        if (code != Z_OK) return {0, zs.msg ? zs.msg : "damaged deflate stream"};
        if (!(zs.data_type & 128)) continue;  // inside a block
        // Between blocks: the next header's first bit is its BFINAL bit.
        unused = zs.data_type & 7;
        if (in_last) break;
        std::uint8_t* byte = nullptr;
        std::uint8_t bit = 1;
        if (unused != 0) {
            byte = zs.next_in - 1;
            bit = std::uint8_t(0x100 >> unused);
        } else if (zs.avail_in > 0) {
            byte = zs.next_in;
        } else {
            return {0, "deflate stream without a final block"};
        }
        in_last = *byte & bit;
        *byte &= ~bit;
    }
    if (zs.avail_in != 0) return {0, "unexpected data after the deflate stream"};

    // An empty stored block: three zero bits (in the last byte's zero
    // padding when at least three are left), then LEN 0 and NLEN 0xFFFF
    // at the next byte boundary.
    if (unused < 3) data[size++] = 0;
    for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) data[size++] = b;
    return {size, std::nullopt};
}

}  // namespace mv_core::image::png
