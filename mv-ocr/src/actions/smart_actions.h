#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/json/tree.h"
#include "mv-ocr/src/pattern/pattern.h"

// Useful items in recognised text (links, e-mail addresses, phone numbers,
// dates, amounts, error codes) and decoded QR payloads, each with a text to
// show and a normalised value to open or copy. Pure functions, callable
// from any thread; the pattern table is built once and shared read-only.
namespace mv_ocr::actions {

enum class ActionKind : std::uint8_t { Url, Email, Phone, Date, Price, Code, Qr };

// "url", "email", "phone", "date", "price", "code", "qr".
std::string_view action_kind_name(ActionKind kind);

struct SmartAction {
    std::string text;
    std::string value;
    ActionKind kind = ActionKind::Url;
    friend bool operator==(const SmartAction&, const SmartAction&) = default;
};

// The pattern texts, in pass order: link, e-mail, phone, year-first date,
// month-first date, money, error code.
const std::vector<std::string_view>& pattern_sources();

// The seven patterns compiled in Unicode mode, built on the first call.
const std::vector<pattern::Pattern>& pattern_table();

// The actions found in `text`, ordered by where they stand. Passes run in
// table order, and a match overlapping one already taken is dropped.
std::vector<SmartAction> text_actions(std::string_view text);

// One action per payload, in order: a web link without white space is a
// url, anything else qr; the label shows at most 48 characters.
std::vector<SmartAction> qr_actions(const std::vector<std::string>& payloads);

// [{"kind":…,"text":…,"value":…}, …] in list order.
mv_core::json::OrderedTree actions_json(const std::vector<SmartAction>& actions);

}  // namespace mv_ocr::actions
