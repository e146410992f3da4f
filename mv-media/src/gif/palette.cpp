/*
 * Reduces a histogram of colour cells to a short palette. The non-empty cells start in one box;
 * each round picks a box and channel, sorts its cells on that channel and replaces the box with
 * two halves. The mean of each final box becomes a palette entry, in box order.
 */
#include "mv-media/src/gif/palette.h"

#include <algorithm>
#include <optional>

namespace mv_media::gif {
namespace {

struct Cell {
    std::uint16_t key;
    std::uint32_t count;
};

std::uint32_t channel_of(std::uint16_t key, int channel) { return (key >> (5 * channel)) & 31u; }

// A box of cells with its statistics worked out once, when it is made.
struct Box {
    std::vector<Cell> cells;
    std::uint64_t total = 0;
    // Inverted limits, so the first cell sets both. A box without cells keeps them.
    std::array<std::uint32_t, 3> low{31, 31, 31};
    std::array<std::uint32_t, 3> high{0, 0, 0};

    explicit Box(std::vector<Cell> contents) : cells(std::move(contents)) {
        for (const Cell& cell : cells) {
            total += cell.count;
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], channel_of(cell.key, c));
                high[c] = std::max(high[c], channel_of(cell.key, c));
            }
        }
    }
};

struct Split {
    std::size_t box;
    int channel;
};

// The first box and channel with the greatest (range × weight); a later
// candidate wins only with a strictly greater score.
std::optional<Split> choose_split(const std::vector<Box>& boxes) {
    std::optional<Split> best;
    std::uint64_t best_score = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const Box& box = boxes[b];
        if (box.cells.size() < 2) continue;
        for (int c = 0; c < 3; ++c) {
            // Distinct cells differ in at least one channel, so a box of two or more always offers
            // a split. This test also keeps the unsigned subtraction below from wrapping.
            if (box.high[c] <= box.low[c]) continue;
            const std::uint64_t score =
                std::uint64_t{box.high[c] - box.low[c]} * std::max<std::uint64_t>(box.total, 1);
            if (!best || score > best_score) {
                best = Split{b, c};
                best_score = score;
            }
        }
    }
    return best;
}

// A stable counting sort on one channel's 5-bit value.
void sort_by_channel(std::vector<Cell>& cells, int channel) {
    // One entry more than the 32 values: the count of v is kept at v + 1, so the running sums turn
    // entry v into the first position for v.
    std::array<std::size_t, 33> starts{};
    for (const Cell& cell : cells) ++starts[channel_of(cell.key, channel) + 1];
    for (std::size_t v = 1; v < starts.size(); ++v) starts[v] += starts[v - 1];
    std::vector<Cell> sorted(cells.size());
    for (const Cell& cell : cells) sorted[starts[channel_of(cell.key, channel)]++] = cell;
    cells.swap(sorted);
}

// A cell stands for its centre, 8v + 4, so channels run from 4 to 252. Blue values 0 three times
// and 31 once give (3 × 4 + 252) / 4 = 66. A box without cells gives black.
PaletteEntry mean_colour(const Box& box) {
    std::array<std::uint64_t, 3> sums{};
    for (const Cell& cell : box.cells) {
        for (int c = 0; c < 3; ++c)
            sums[c] += (channel_of(cell.key, c) * 8u + 4u) * std::uint64_t{cell.count};
    }
    const std::uint64_t weight = std::max<std::uint64_t>(box.total, 1);
    return {static_cast<std::uint8_t>(sums[2] / weight),
            static_cast<std::uint8_t>(sums[1] / weight),
            static_cast<std::uint8_t>(sums[0] / weight)};
}

}  // namespace

// An empty histogram still makes one box, so the palette has at least one entry.
std::vector<PaletteEntry> median_cut(std::span<const std::uint32_t, kCellCount> histogram) {
    std::vector<Cell> cells;
    for (std::uint32_t key = 0; key < kCellCount; ++key) {
        if (histogram[key] != 0) cells.push_back({static_cast<std::uint16_t>(key), histogram[key]});
    }
    std::vector<Box> boxes;
    boxes.reserve(kMaxPaletteSize + 1);
    boxes.emplace_back(std::move(cells));
    while (boxes.size() < kMaxPaletteSize) {
        const std::optional<Split> split = choose_split(boxes);
        if (!split) break;
        std::vector<Cell> chosen = std::move(boxes[split->box].cells);
        const std::uint64_t total = boxes[split->box].total;
        // The last box fills the gap, which avoids shifting the others but changes their order,
        // and with it later ties and palette indices. The total had to be read before this.
        if (split->box + 1 != boxes.size()) boxes[split->box] = std::move(boxes.back());
        boxes.pop_back();

        sort_by_channel(chosen, split->channel);
        // The cell that reaches half the weight goes to the lower part: counts 5, 3, 2 split after
        // the first. With 1, 1, 8 only the last cell reaches it, and the limit keeps that cell in
        // the upper part. Neither part is ever empty.
        std::size_t at = chosen.size() - 1;
        std::uint64_t running = 0;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            running += chosen[i].count;
            if (2 * running >= total) {
                at = std::min(i + 1, chosen.size() - 1);
                break;
            }
        }
        std::vector<Cell> upper(chosen.begin() + static_cast<std::ptrdiff_t>(at), chosen.end());
        chosen.resize(at);
        boxes.emplace_back(std::move(chosen));
        boxes.emplace_back(std::move(upper));
    }
    std::vector<PaletteEntry> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes) palette.push_back(mean_colour(box));
    return palette;
}

}  // namespace mv_media::gif
