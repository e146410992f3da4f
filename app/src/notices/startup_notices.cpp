/*
 * Collects startup notices from different threads under one lock and hands them over in a batch,
 * which a separate step turns into JSON outside that lock.
 */
#include "app/src/notices/startup_notices.h"

#include <utility>

namespace mirvane_lib::notices {

void StartupNotices::add(StartupNotice notice) {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(notice));
}

std::vector<StartupNotice> StartupNotices::take() {
    std::vector<StartupNotice> taken;
    std::lock_guard lock(mutex_);
    // Swapping with an empty vector under the lock empties the list in the same step, so no notice
    // is lost or taken twice.
    taken.swap(notices_);
    return taken;
}

mv_core::json::OrderedTree to_json(std::span<const StartupNotice> notices) {
    using mv_core::json::OrderedTree;
    OrderedTree list = OrderedTree::array();
    for (const StartupNotice& notice : notices) {
        OrderedTree object = OrderedTree::object();
        object["key"] = notice.key;
        object["file"] = notice.file;
        list.push_back(std::move(object));
    }
    return list;
}

}  // namespace mirvane_lib::notices
