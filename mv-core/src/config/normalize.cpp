/*
 * Brings a parsed configuration into the ranges and forms accepted here, replacing, cutting or
 * dropping bad values instead of reporting errors. Config::normalize takes the config by value,
 * works through its sections and hands single values to the parsers and list helpers defined
 * before it. The order of its steps matters: lists lose their bad entries before they are cut to
 * length, and workflows are cut, normalised and only then given distinct ids. The only shared
 * state is constant tables.
 */
#include "mv-core/src/config/normalize.h"

#include <algorithm>
#include <set>

#include "mv-core/src/config/config.h"
#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::config {

namespace {

constexpr std::string_view kTimesSign = "\u00d7";
constexpr std::size_t kMaxFixedSizes = 9;
constexpr std::size_t kMaxWorkflows = 20;
constexpr std::size_t kMaxExcludedApps = 50;
constexpr std::size_t kMaxAppNameChars = 80;

const std::vector<std::string_view> kLanguages = {
    "system", "en", "zh-CN", "zh-TW", "pt-BR", "ja", "ko", "es", "fr", "de", "ru", "vi", "id"};

// A decimal integer with at most one leading sign, in the 32-bit signed range.
std::optional<std::int64_t> parse_int32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after every digit, so value is at most 2147483648 when it is next multiplied by
        // ten, and the 64-bit arithmetic cannot overflow however long the text is.
        if (value > 2147483648LL) return std::nullopt;  // past the range either way
    }
    if (negative) return -value;
    // 2147483648 itself gets through the loop because it is valid after a minus sign; without one
    // it is refused here.
    if (value > 2147483647LL) return std::nullopt;
    return value;
}

// A failed parse counts as out of range. The lower bound of 1 also keeps negative numbers away
// from the unsigned casts in parse_fixed_size.
bool in_size_range(std::optional<std::int64_t> value) {
    return value && *value >= 1 && *value <= 16384;
}

bool is_one_of(std::string_view value, const std::vector<std::string_view>& allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Callers spell out T, because the integer literals in the list would deduce int and clash with a
// std::uint32_t value.
template <typename T>
T one_of_or(T value, std::initializer_list<T> allowed, T fallback) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end() ? value : fallback;
}

// Ids that are taken get "wf-{position}-{count}", counting on while that
// one is taken too.
void make_ids_unique(std::vector<Workflow>& workflows) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < workflows.size(); ++i) {
        std::string& id = workflows[i].id;
        // The first holder of an id keeps it. Every pass inserts exactly one new id, so n starts
        // at i: the ids "a", "a", "wf-2-1" become "a", "wf-2-1", "wf-3-2", the last one changed
        // because the second had just taken its id.
        for (std::size_t n = seen.size(); seen.count(id) != 0; ++n) {
            id = "wf-" + std::to_string(i + 1) + "-" + std::to_string(n);
        }
        seen.insert(id);
    }
}

}  // namespace

std::optional<FixedSize> parse_fixed_size(std::string_view text) {
    std::string plain;
    while (!text.empty()) {
        // The sign takes several bytes in UTF-8, so it is matched as a whole before the
        // single-byte step below. substr shortens itself near the end of the text, where the
        // comparison then simply fails.
        if (text.substr(0, kTimesSign.size()) == kTimesSign) {
            plain += 'x';
            text.remove_prefix(kTimesSign.size());
            continue;
        }
        if (text.front() != ' ') plain += text.front();
        text.remove_prefix(1);
    }
    // Only the first x separates. In "1x2x3" the height text is "2x3", which parse_int32 refuses,
    // and in "640x" it is empty, which is refused as well.
    const std::size_t x = plain.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto width = parse_int32(std::string_view(plain).substr(0, x));
    const auto height = parse_int32(std::string_view(plain).substr(x + 1));
    if (!in_size_range(width) || !in_size_range(height)) return std::nullopt;
    return FixedSize{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
}

std::vector<FixedSize> parse_fixed_sizes(const std::vector<std::string>& texts) {
    std::vector<FixedSize> sizes;
    for (const auto& text : texts) {
        if (auto size = parse_fixed_size(text)) sizes.push_back(*size);
    }
    return sizes;
}

bool is_absolute_dir(std::string_view text) {
    text = text::trim_unicode_space(text);
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The separator after the colon is required: "D:Shots" would be relative to the current folder
    // of that drive.
    const bool drive = text.size() >= 3 && is_letter(text[0]) && text[1] == ':' &&
                       (text[2] == '\\' || text[2] == '/');
    // A third character of '.' or '?' marks the Windows device and verbatim prefixes, such as
    // "\\?\", which are not shares.
    const bool share = text.size() >= 5 &&
                       (text.substr(0, 2) == "\\\\" || text.substr(0, 2) == "//") &&
                       text[2] != '.' && text[2] != '?';
    if (!drive && !share) return false;
    // Starts after the first two characters so that the drive's own colon is not refused; a later
    // one, as in "D:\a:b", is.
    for (std::string_view rest = text.substr(2); !rest.empty();) {
        const text::Utf8Char c = text::front_char(rest);
        if (text::is_control_char(c.code)) return false;
        // The ASCII test has to come first: narrowing a larger code point to char could turn it
        // into a listed character, as U+013A would become ':'.
        if (c.code < 0x80 && std::string_view("\"*:<>?|").find(static_cast<char>(c.code)) !=
                                 std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(c.length);
    }
    return true;
}

std::vector<std::string> clean_app_names(const std::vector<std::string>& names) {
    std::vector<std::string> cleaned;
    for (const auto& name : names) {
        // Counts the names kept so far, so entries that clean to nothing do not use up the limit.
        if (cleaned.size() == kMaxExcludedApps) break;
        std::string_view rest = text::trim_unicode_space(name);
        std::string kept;
        std::size_t chars = 0;
        // The limit counts kept characters, not bytes, and removed control characters do not count
        // towards it.
        while (!rest.empty() && chars < kMaxAppNameChars) {
            const text::Utf8Char c = text::front_char(rest);
            if (!text::is_control_char(c.code)) {
                kept.append(rest.substr(0, c.length));
                ++chars;
            }
            rest.remove_prefix(c.length);
        }
        // Trimmed again: removing a control character or the cut can leave
        // blanks at either end, which a second normalisation would take.
        kept = std::string(text::trim_unicode_space(kept));
        if (!kept.empty()) cleaned.push_back(std::move(kept));
    }
    return cleaned;
}

Config Config::normalize(Config config) {
    config.version = 1;
    General& general = config.general;
    if (!is_one_of(general.language, kLanguages)) general.language = "system";
    if (!is_one_of(general.theme, {"system", "light", "dark"})) general.theme = "system";
    if (!is_one_of(general.tray_click, {"open", "region"})) general.tray_click = "open";

    CaptureOptions& capture = config.capture;
    capture.preview_seconds = std::min<std::uint32_t>(capture.preview_seconds, 60);
    // A value off the list gets the fallback, not its nearest neighbour: a gif_fps of 25 becomes
    // 15, not 20 or 30.
    capture.delay_seconds = one_of_or<std::uint32_t>(capture.delay_seconds, {1, 2, 3, 5, 10}, 3);
    // Invalid sizes go before the cut, so that they cannot push valid ones past the ninth place.
    std::erase_if(capture.fixed_sizes, [](const std::string& s) { return !parse_fixed_size(s); });
    if (capture.fixed_sizes.size() > kMaxFixedSizes) capture.fixed_sizes.resize(kMaxFixedSizes);
    capture.gif_fps = one_of_or<std::uint32_t>(capture.gif_fps, {10, 15, 20, 30}, 15);
    capture.gif_max_secs = one_of_or<std::uint32_t>(capture.gif_max_secs, {10, 30, 60}, 30);

    config.history.keep = one_of_or<std::uint32_t>(config.history.keep, {0, 100, 500, 1000}, 500);
    config.privacy.excluded_apps = clean_app_names(config.privacy.excluded_apps);

    // The size test is needed because resize would otherwise pad a shorter list with default
    // workflows.
    if (config.workflows.size() > kMaxWorkflows) config.workflows.resize(kMaxWorkflows);
    for (std::size_t i = 0; i < config.workflows.size(); ++i) {
        config.workflows[i] = Workflow::normalize(std::move(config.workflows[i]), i);
    }
    // Runs after the loop so that it compares the ids as Workflow::normalize left them.
    make_ids_unique(config.workflows);

    if (text::trim_unicode_space(config.output.file_pattern).empty()) {
        config.output.file_pattern = Output{}.file_pattern;
    }
    if (config.output.save_dir && !is_absolute_dir(*config.output.save_dir))
        config.output.save_dir.reset();
    for (Workflow& rule : config.workflows) {
        for (Step& step : rule.steps) {
            // Null for steps of another kind. A refused folder is emptied while the step itself
            // stays, and a folder that is already empty is left alone.
            auto* save = std::get_if<Step::Save>(&step.value);
            if (save && !save->folder.empty() && !is_absolute_dir(save->folder))
                save->folder.clear();
        }
    }
    return config;
}

}  // namespace mv_core::config
