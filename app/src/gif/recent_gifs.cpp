/*
 * Keeps the list of recent GIF records and finds them by id, using the list helpers shared with
 * captures. The overloads on the application state pair the list with its own lock.
 */
#include "app/src/gif/recent_gifs.h"

#include "app/src/capture/recent_list.h"
#include "app/src/state/app_state.h"

namespace mirvane_lib::gif {

void keep_gif(std::mutex& lock, GifList& gifs, std::shared_ptr<GifRecord> record) {
    // The limit bounds how many recordings the list itself keeps alive.
    capture::keep_newest(lock, gifs, std::move(record), kRecentGifLimit);
}

void keep_gif(state::AppState& state, std::shared_ptr<GifRecord> record) {
    keep_gif(state.gifs_lock, state.gifs, std::move(record));
}

std::shared_ptr<GifRecord> find_gif(std::mutex& lock, const GifList& gifs, std::uint64_t id) {
    return capture::find_by_id(lock, gifs, id);
}

// The returned share keeps a record usable after it has left the list.
std::shared_ptr<GifRecord> find_gif(state::AppState& state, std::uint64_t id) {
    return find_gif(state.gifs_lock, state.gifs, id);
}

}  // namespace mirvane_lib::gif
