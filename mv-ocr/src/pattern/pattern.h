#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

// Compiled regular expressions over UTF-8 text, shared read-only by any
// number of threads. Offsets are byte offsets, end exclusive.
namespace mv_ocr::pattern {

// Ascii: \d, \s, \w and \b know only ASCII (\s with vertical tab), "(?i)"
// folds ASCII letters. Unicode: UTF-8 characters with Unicode classes and
// simple case folding.
enum class CharMode : std::uint8_t { Ascii, Unicode };

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// Group 0 is the whole match; a group that took no part is none.
struct Match {
    std::vector<std::optional<Span>> groups;

    Span whole() const { return *groups[0]; }
    // The text of group `index`, or none when it is unset or absent.
    std::optional<std::string_view> group(std::string_view text, std::size_t index) const;
};

// The budget of one search at one start position. A start that would need
// more counts as having no match, so hostile texts cannot stall a search.
inline constexpr std::uint32_t kMatchLimit = 100;

class Pattern {
public:
    // The patterns are constants of the program: one that does not compile
    // is a defect, reported by aborting.
    //
    // `leading_run` may name the ASCII characters of a possessive run that
    // every match begins with (such as an e-mail address's local part). All
    // starts inside one run then end alike, so a start without a match skips
    // the rest of its run instead of scanning it again from each character.
    static Pattern compile(std::string_view source, CharMode mode,
                           std::string_view leading_run = {});

    // The leftmost match starting at or after `from` (leftmost-first among
    // alternatives), or none.
    std::optional<Match> find(std::string_view text, std::size_t from) const;

    // Every match from left to right, each search resuming at the end of the
    // previous match (one character on after an empty match).
    std::vector<Match> find_all(std::string_view text) const;

private:
    struct Free {
        void operator()(pcre2_real_code_8* code) const noexcept;
    };
    Pattern(pcre2_real_code_8* code, pcre2_real_code_8* anchored, std::string_view leading_run)
        : code_(code), anchored_(anchored), leading_run_(leading_run) {}

    std::size_t next_start(std::string_view text, std::size_t start) const noexcept;

    std::unique_ptr<pcre2_real_code_8, Free> code_;
    // The same pattern compiled to match only at the start offset: the JIT
    // runs no pattern that was anchored at match time.
    std::unique_ptr<pcre2_real_code_8, Free> anchored_;
    std::string leading_run_;
};

// The offset of the character after the one at `offset` (text.size() at
// the end); a byte that starts no well-formed character counts as one.
std::size_t next_char(std::string_view text, std::size_t offset) noexcept;

// Where the next search of a left-to-right scan starts: the end of `match`,
// or one character later after an empty match (past the end at the end).
std::size_t resume_after(std::string_view text, Span match) noexcept;

}  // namespace mv_ocr::pattern
