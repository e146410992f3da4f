#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"

namespace mv_core::config {

// The kinds of workflow step, in their fixed order.
enum class StepKind : std::uint8_t {
    Redact,
    Resize,
    Ocr,
    Tag,
    Favorite,
    Collection,
    Save,
    CopyImage,
    CopyPath,
    CopyText,
    Pin,
};

// The JSON kind names, in StepKind order: "redact", "resize" … "pin".
extern const std::vector<std::string_view> kStepKindNames;

// The kind named `name` (exact, case-sensitive); an unknown name fails
// with the unknown-variant error listing the eleven names.
json::Read<StepKind> step_variant(std::string_view name);

// One action of a workflow rule.
struct Step {
    struct Redact {};
    struct Resize {
        std::uint32_t max = 0;  // pixels of the longer side
    };
    struct Ocr {};
    struct Tag {
        std::string tag;
    };
    struct Favorite {};
    struct Collection {
        std::string name;
    };
    struct Save {
        std::string folder;  // blank: the output folder of the settings
    };
    struct CopyImage {};
    struct CopyPath {};
    struct CopyText {};
    struct Pin {};
    // Alternatives in StepKind order.
    using Value = std::variant<Redact, Resize, Ocr, Tag, Favorite, Collection, Save, CopyImage,
                               CopyPath, CopyText, Pin>;

    Value value;

    StepKind kind() const { return static_cast<StepKind>(value.index()); }

    // An object tagged by "kind" anywhere among its members, or an array
    // of the kind name followed by the payload.
    static json::Read<Step> deserialize(json::Source& source);
    // {"kind": …} then the payload member, if any.
    json::OrderedTree serialize() const;
    // Redact, Resize { max: 1920 }, Tag { tag: "error" } …
    std::string debug_text() const;

    friend bool operator==(const Step& a, const Step& b);
};

// The facts of a finished capture that conditions test; views that live
// for the call.
struct MatchContext {
    std::string_view app;                  // executable name, "chrome.exe"; empty without a window
    std::string_view title;                // window title; empty without a window
    std::string_view source;               // "region", "window", "monitor" or "all"
    std::optional<std::string_view> text;  // recognised text, if computed
};

enum class MatchOutcome : std::uint8_t {
    NoMatch,
    Match,
    NeedsText,  // all else holds, but the text condition needs the recognised text
};

// The words a rule's sources may hold.
extern const std::vector<std::string_view> kSourceWords;

// When a rule applies; an empty condition does not restrict.
struct Conditions {
    std::string app;             // executable name, "chrome" or "chrome.exe"
    std::string title_contains;  // comma-separated terms
    std::string text_contains;   // comma-separated terms
    std::vector<std::string> sources;

    static json::Read<Conditions> deserialize(json::Source& source);
    json::OrderedTree serialize() const;

    // App, then title, then source, then text; the first that fails
    // answers NoMatch.
    MatchOutcome matches(const MatchContext& context) const;

    friend bool operator==(const Conditions&, const Conditions&) = default;
};

// One workflow rule: when its conditions hold after a capture, its steps
// run in order.
struct Workflow {
    std::string id;
    std::string name;
    bool enabled = true;
    Conditions when;
    std::vector<Step> steps;

    static json::Read<Workflow> deserialize(json::Source& source);
    json::OrderedTree serialize() const;

    // The rule made safe to keep: cleaned and bounded texts, a name and id
    // ("Workflow 3", "wf-3" from `position` + 1) where they are unusable,
    // known source words only, at most 12 valid steps. `enabled` stays.
    static Workflow normalize(Workflow rule, std::size_t position);

    friend bool operator==(const Workflow&, const Workflow&) = default;
};

// The rules list: an array whose every element is a rule.
json::Read<std::vector<Workflow>> read_workflows(json::Source& source);

// The "workflows" member of the settings file (written pretty).
json::OrderedTree serialize_workflows(const std::vector<Workflow>& workflows);
// The "workflows" member of the start-up payload (written compact); the
// same members in the same order as the file.
json::OrderedTree serialize_workflows_field(const std::vector<Workflow>& workflows);

}  // namespace mv_core::config
