#include "app/src/gif/recent_gifs.h"

#include <algorithm>

#include "app/src/state/app_state.h"

namespace mirvane_lib::gif {

std::shared_ptr<GifRecord> find_gif(std::mutex& lock, const GifList& gifs, std::uint64_t id) {
    std::lock_guard guard(lock);
    const auto found = std::find_if(gifs.rbegin(), gifs.rend(),
                                    [id](const auto& record) { return record->id == id; });
    return found == gifs.rend() ? nullptr : *found;
}

std::shared_ptr<GifRecord> find_gif(state::AppState& state, std::uint64_t id) {
    return find_gif(state.gifs_lock, state.gifs, id);
}

}  // namespace mirvane_lib::gif
