#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "mv-core/src/image/image.h"

namespace mirvane_lib::shell {

// The newest picture of each page on its way to the main thread. A picture
// that comes before the one waiting was taken replaces it, so a busy main
// thread skips pictures instead of queueing them up. Thread-safe.
class LatestFrames {
public:
    // True when nothing was waiting for `label`: the caller then asks the
    // main thread to take it.
    bool put(const std::string& label, mv_core::image::Image frame);
    std::optional<mv_core::image::Image> take(const std::string& label);

private:
    std::mutex mutex_;
    std::map<std::string, mv_core::image::Image> waiting_;  // guarded by mutex_
};

}  // namespace mirvane_lib::shell
