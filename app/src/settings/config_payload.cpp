#include "app/src/settings/config_payload.h"

#include "mv-core/src/json/writer.h"

namespace mirvane_lib::settings {

mv_core::json::OrderedTree config_payload(const mv_core::config::Config& config) {
    // The section tables give the file's member order and write null for
    // absent values.
    return config.serialize();
}

std::string write_config_compact(const mv_core::config::Config& config) {
    return mv_core::json::write_compact(config_payload(config));
}

}  // namespace mirvane_lib::settings
