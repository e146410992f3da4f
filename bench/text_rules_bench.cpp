// Time of the sensitive-text rules and the smart actions over 40 KB texts
// made to be hard for backtracking patterns. Run by hand:
//   build/native/bench/mv-text-rules-bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mv-ocr/src/actions/smart_actions.h"
#include "mv-ocr/src/redact/rules.h"

namespace {

constexpr std::size_t kSize = 40 * 1024;

// Appends whole units only, so a multi-byte character is never cut and the result may fall short
// of size: "12-" gives 40959 bytes for 40960. An empty unit would never end the loop.
std::string repeat(const std::string& unit, std::size_t size = kSize) {
    std::string out;
    while (out.size() + unit.size() <= size) out += unit;
    return out;
}

struct Text {
    const char* name;
    std::string text;
};

// Each entry repeats the beginning of a match and then mostly withholds what would complete it, so
// a backtracking search has many starts and lengths to try. Sizes passed to repeat leave room for
// the fixed parts: the first text is 20480 + 1 + 20478 + 1 = 40960 bytes. The last entry is
// ordinary text for comparison.
std::vector<Text> hostile_texts() {
    const std::size_t half = kSize / 2;
    return {
        {"e-mail: local part, @, one-letter labels",
         std::string(half, 'a') + "@" + repeat("a.", kSize - half - 2) + "a"},
        {"e-mail: a@ repeated", repeat("a@")},
        {"e-mail: one-letter top-level domain", std::string(kSize - 4, 'a') + "@b.c"},
        {"e-mail: dotted run, one-letter domain", repeat("a.", kSize - 4) + "@b.c"},
        {"e-mail: dotted local parts", repeat("a.b-c_d%e+f.") + "@x"},
        {"money: thousands without a unit", "1" + repeat(",000", kSize - 4) + ".5x"},
        {"money: currency sign and groups", "$" + repeat("1,000,00")},
        {"money: digits without a unit", repeat("1")},
        {"digits and spaces", repeat("1 ")},
        {"digits and hyphens", repeat("12-")},
        {"digits and dots", repeat("1.")},
        {"phone-like groups", repeat("+1 (0") + "x"},
        {"link: www. and a long run", "www." + std::string(kSize - 4, 'a')},
        {"link: many openings", repeat("http://a")},
        {"dates without a day", repeat("2024-1-")},
        {"error words without a code", repeat("error code: ")},
        {"Hangul and digits", repeat("번호 12345-")},
        {"ordinary OCR lines",
         repeat("Invoice 2024-03-01 total ₩ 12,000 call 010-1234-5678 mail a.b@example.com\n")},
    };
}

// Keeps the fastest of three runs, since interruptions by other work only ever add time. The
// callable runs three times, so it must give the same result each time.
double time_ms(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

}  // namespace

int main() {
    // Build both tables first, so the figures are searches only.
    (void)mv_ocr::redact::rule_table();
    (void)mv_ocr::actions::pattern_table();
    std::printf("%-44s %10s %10s %8s %8s\n", "text (40 KB)", "rules ms", "actions ms", "spans",
                "actions");
    double worst = 0;
    for (const Text& t : hostile_texts()) {
        std::size_t spans = 0;
        std::size_t actions = 0;
        // The lambda stores the count outside itself, so the search result is used and can be
        // printed beside its time. Each run overwrites the count instead of adding to it.
        const double rules_ms =
            time_ms([&] { spans = mv_ocr::redact::find_sensitive_spans(t.text).size(); });
        const double actions_ms =
            time_ms([&] { actions = mv_ocr::actions::text_actions(t.text).size(); });
        // Tracks the slowest single search, not the sum of rules and actions for a text.
        worst = std::max({worst, rules_ms, actions_ms});
        std::printf("%-44s %10.2f %10.2f %8zu %8zu\n", t.name, rules_ms, actions_ms, spans,
                    actions);
    }
    // The target is only printed: the exit code stays 0 however slow the searches were, so a
    // person has to read the figure.
    std::printf("slowest: %.2f ms (target below 50 ms)\n", worst);
    return 0;
}
