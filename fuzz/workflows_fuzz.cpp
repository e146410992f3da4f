// Workflow rules: any list is read or refused without harm; rules that
// read, once normalised, keep their form through the file and the start-up
// payload, and normalising them again changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "mv-core/src/config/workflow.h"
#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/writer.h"

namespace config = mv_core::config;
namespace json = mv_core::json;
using Rules = std::vector<config::Workflow>;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = json::read_document<Rules>(mv_fuzz::as_text(data, size), config::read_workflows);
    if (!read) return 0;
    Rules rules;
    for (std::size_t i = 0; i < read->size(); ++i) {
        rules.push_back(config::Workflow::normalize((*read)[i], i));
    }
    for (const std::string& written :
         {json::write_pretty(config::serialize_workflows(rules)),
          json::write_compact(config::serialize_workflows_field(rules))}) {
        auto again = json::read_document<Rules>(written, config::read_workflows);
        MV_FUZZ_CHECK(again, again ? "" : again.error().display());
        MV_FUZZ_CHECK(*again == rules, "written rules read back as others");
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        MV_FUZZ_CHECK(config::Workflow::normalize(rules[i], i) == rules[i],
                      "normalising a normal rule changed it");
    }

    // Conditions test any capture without harm.
    const config::MatchContext context{"app.exe", "Title", "region", std::string_view("text")};
    for (const config::Workflow& rule : rules) (void)rule.when.matches(context);
    return 0;
}
