/*
 * Gives read access to recent GIF recordings by id. Both functions hold the found record through a
 * shared pointer while they read it, and return values that no longer depend on it.
 */
#include "app/src/gif/gif_lookups.h"

#include "app/src/gif/gif_result.h"
#include "app/src/gif/recent_gifs.h"

namespace mirvane_lib::gif {

std::optional<std::string> gif_bytes(state::AppState& state, std::uint64_t id) {
    const auto record = find_gif(state, id);
    // An unknown id and a recording without bytes give the same answer.
    if (!record || !record->gif_bytes) return std::nullopt;
    return std::string(record->gif_bytes->begin(), record->gif_bytes->end());
}

std::optional<mv_core::json::OrderedTree> gif_result(state::AppState& state, std::uint64_t id) {
    const auto record = find_gif(state, id);
    if (!record) return std::nullopt;
    // Passing a record picks the overload that builds the view, not this function again.
    return gif_result(*record).serialize();
}

}  // namespace mirvane_lib::gif
