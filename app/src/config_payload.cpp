#include "app/src/config_payload.h"

#include "mv-core/src/json/writer.h"

namespace mirvane_lib {

void serialize_fixed_sizes_field(mv_core::json::OrderedTree& capture, const std::vector<std::string>& sizes) {
    mv_core::json::OrderedTree list = mv_core::json::OrderedTree::array();
    for (const auto& size : sizes) list.push_back(size);
    capture["fixedSizes"] = std::move(list);
}

mv_core::json::OrderedTree config_payload(const mv_core::config::Config& config) {
    // The section writers already give the file's member order and write
    // null for absent values; "fixedSizes" keeps its place when rewritten.
    mv_core::json::OrderedTree out = config.serialize();
    serialize_fixed_sizes_field(out["capture"], config.capture.fixed_sizes);
    return out;
}

std::string write_config_compact(const mv_core::config::Config& config) {
    return mv_core::json::write_compact(config_payload(config));
}

}  // namespace mirvane_lib
