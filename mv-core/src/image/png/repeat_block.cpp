#include "mv-core/src/image/png/repeat_block.h"

#include <array>
#include <cstring>

#include "mv-core/src/image/png/filter.h"

namespace mv_core::image::png {
namespace {

constexpr int kEndOfBlock = 256;
constexpr int kMaxLengthSymbol = 285;  // a match of 258 bytes
constexpr std::size_t kMaxMatch = 258;
constexpr int kLiteralLengthCodes = 286;

// Deflate's bits go out least significant first.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) noexcept : out_(out) {}
    void put(std::uint32_t value, int count) noexcept {
        bits_ |= std::uint64_t{value} << count_;
        count_ += count;
        while (count_ >= 8) {
            out_[written_++] = std::uint8_t(bits_);
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Pads with zeros to the next byte boundary.
    void align() noexcept {
        if (count_ > 0) put(0, 8 - count_);
    }
    std::size_t written() const noexcept { return written_; }

private:
    std::uint8_t* out_;
    std::size_t written_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// The length symbol of a match of `length` bytes (3..258), with its extra
// bits and their count.
struct LengthCode {
    int symbol;
    std::uint32_t extra;
    int extra_bits;
};
LengthCode length_code(std::size_t length) noexcept {
    static constexpr std::uint16_t kBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::uint8_t kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int code = 28;
    while (kBase[code] > length) --code;
    return {257 + code, std::uint32_t(length - kBase[code]), kExtra[code]};
}

// A Huffman code's codes, canonical from its lengths and reversed for the
// bit writer.
template <std::size_t N>
std::array<std::uint16_t, N> canonical_codes(const std::array<std::uint8_t, N>& lengths) noexcept {
    std::array<int, 16> count{};
    for (const std::uint8_t length : lengths) ++count[length];
    count[0] = 0;
    std::array<int, 16> next{};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::array<std::uint16_t, N> codes{};
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        const int code = next[length]++;
        int reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
        codes[symbol] = std::uint16_t(reversed);
    }
    return codes;
}

// The code: a 258-byte match in 1 bit; the type byte, the zero literal, the
// match of the row's remainder and the end in 3 each. Two distance codes of
// 1 bit keep the code complete; only distance 1 is used.
struct RowCode {
    std::array<std::uint8_t, kLiteralLengthCodes> lengths{};
    std::array<std::uint16_t, kLiteralLengthCodes> codes{};
    LengthCode remainder{};
    std::size_t full_matches = 0;
    std::size_t zero_literals = 0;  // after the full matches
    bool remainder_match = false;
};

RowCode row_code(std::size_t row_size) noexcept {
    RowCode code;
    const std::size_t zeros = row_size - 1;
    // The first zero is a literal, the rest are matches of distance 1.
    const std::size_t matched = zeros - 1;
    code.full_matches = matched / kMaxMatch;
    const std::size_t rest = matched % kMaxMatch;
    code.remainder_match = rest >= 3;
    code.zero_literals = code.remainder_match ? 0 : rest;
    // A symbol for the remainder even when it is not used: the code stays
    // complete, and it is never the 258-byte match's symbol.
    code.remainder = length_code(code.remainder_match ? rest : 3);
    code.lengths[0] = 3;
    code.lengths[std::uint8_t(Filter::Up)] = 3;
    code.lengths[kEndOfBlock] = 3;
    code.lengths[code.remainder.symbol] = 3;
    code.lengths[kMaxLengthSymbol] = 1;
    code.codes = canonical_codes(code.lengths);
    return code;
}

// The block header of a dynamic code: the code lengths, run-length coded
// with a code-length code of five symbols (0, 1, 3 and the zero runs 17
// and 18), lengths 2, 2, 2, 3, 3 so it is complete.
void write_header(BitWriter& bits, const RowCode& code, bool final) {
    bits.put(final ? 1 : 0, 1);
    bits.put(2, 2);  // dynamic Huffman codes
    bits.put(kLiteralLengthCodes - 257, 5);
    bits.put(2 - 1, 5);  // two distance codes
    // The code-length code's lengths in deflate's order, up to symbol 1.
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    std::array<std::uint8_t, 19> precode_lengths{};
    precode_lengths[0] = 2;
    precode_lengths[1] = 2;
    precode_lengths[3] = 2;
    precode_lengths[17] = 3;
    precode_lengths[18] = 3;
    constexpr int kPrecodeCount = 18;  // kOrder up to and with symbol 1
    bits.put(kPrecodeCount - 4, 4);
    for (int i = 0; i < kPrecodeCount; ++i) bits.put(precode_lengths[kOrder[i]], 3);
    const auto precode = canonical_codes(precode_lengths);

    // Literal/length lengths, then the two distance lengths, as one run.
    std::array<std::uint8_t, kLiteralLengthCodes + 2> all{};
    std::memcpy(all.data(), code.lengths.data(), kLiteralLengthCodes);
    all[kLiteralLengthCodes] = 1;
    all[kLiteralLengthCodes + 1] = 1;
    for (std::size_t i = 0; i < all.size();) {
        if (all[i] != 0) {
            bits.put(precode[all[i]], precode_lengths[all[i]]);
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == 0 && run < 138) ++run;
        if (run >= 11) {
            bits.put(precode[18], precode_lengths[18]);
            bits.put(std::uint32_t(run - 11), 7);
        } else if (run >= 3) {
            bits.put(precode[17], precode_lengths[17]);
            bits.put(std::uint32_t(run - 3), 3);
        } else {
            for (std::size_t k = 0; k < run; ++k) bits.put(precode[0], precode_lengths[0]);
        }
        i += run;
    }
}

void write_row(BitWriter& bits, const RowCode& code) {
    const auto put_symbol = [&](int symbol) { bits.put(code.codes[symbol], code.lengths[symbol]); };
    constexpr std::uint32_t kDistanceOne = 0;  // distance code 0, 1 bit
    put_symbol(std::uint8_t(Filter::Up));
    put_symbol(0);
    for (std::size_t m = 0; m < code.full_matches; ++m) {
        put_symbol(kMaxLengthSymbol);
        bits.put(kDistanceOne, 1);
    }
    if (code.remainder_match) {
        put_symbol(code.remainder.symbol);
        bits.put(code.remainder.extra, code.remainder.extra_bits);
        bits.put(kDistanceOne, 1);
    }
    for (std::size_t z = 0; z < code.zero_literals; ++z) put_symbol(0);
}

}  // namespace

std::size_t RepeatBlock::bound(std::uint64_t rows, std::size_t row_size) noexcept {
    // The header takes under 80 bytes; a row at most 3 + 3 bits, 2 bits a
    // full match, 3 + 5 + 1 for the remainder or 3 a zero literal; the end,
    // the empty stored block and padding under 8 bytes.
    const std::size_t row_bits = 6 + 2 * (row_size / kMaxMatch) + 9 + 6;
    return 80 + static_cast<std::size_t>((rows * row_bits + 7) / 8) + 8;
}

std::size_t RepeatBlock::write(std::uint64_t rows, std::size_t row_size, BandEnd end,
                               std::uint8_t* out) noexcept {
    const RowCode code = row_code(row_size);
    BitWriter bits(out);
    write_header(bits, code, end == BandEnd::Final);
    for (std::uint64_t r = 0; r < rows; ++r) write_row(bits, code);
    bits.put(code.codes[kEndOfBlock], code.lengths[kEndOfBlock]);
    if (end == BandEnd::Joinable) {
        // An empty stored block brings the stream to a byte boundary.
        bits.put(0, 3);
        bits.align();
        bits.put(0x0000, 16);
        bits.put(0xFFFF, 16);
    } else {
        bits.align();
    }
    return bits.written();
}

}  // namespace mv_core::image::png
