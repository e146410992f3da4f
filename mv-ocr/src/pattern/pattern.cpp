#include "mv-ocr/src/pattern/pattern.h"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mv-core/src/text/utf8.h"

namespace mv_ocr::pattern {
namespace {

// Each search runs with a match context and JIT stack of its own; the
// compiled code is shared.
class Scratch {
public:
    Scratch()
        : context_(pcre2_match_context_create(nullptr)),
          stack_(pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr)) {
        if (context_ == nullptr) return;
        pcre2_set_match_limit(context_, kMatchLimit);
        pcre2_set_depth_limit(context_, kMatchLimit);
        if (stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, stack_);
    }
    ~Scratch() {
        pcre2_match_context_free(context_);
        pcre2_jit_stack_free(stack_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    pcre2_match_context* context() const noexcept { return context_; }

private:
    pcre2_match_context* context_;
    pcre2_jit_stack* stack_;
};

// Scratch kept between searches. Not one per thread: on MinGW the storage
// of a thread's own objects is freed before their destructors run when the
// thread ends, so a per-thread Scratch crashes every short-lived thread
// that searched. A search borrows one and gives it back.
class ScratchPool {
public:
    std::unique_ptr<Scratch> take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<Scratch> scratch = std::move(free_.back());
                free_.pop_back();
                return scratch;
            }
        }
        return std::make_unique<Scratch>();
    }
    void give(std::unique_ptr<Scratch> scratch) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(scratch));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Scratch>> free_;
};

ScratchPool& scratch_pool() {
    static ScratchPool pool;
    return pool;
}

class BorrowedScratch {
public:
    BorrowedScratch() : scratch_(scratch_pool().take()) {}
    ~BorrowedScratch() { scratch_pool().give(std::move(scratch_)); }
    BorrowedScratch(const BorrowedScratch&) = delete;
    BorrowedScratch& operator=(const BorrowedScratch&) = delete;
    pcre2_match_context* context() const noexcept { return scratch_->context(); }

private:
    std::unique_ptr<Scratch> scratch_;
};

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};

Match to_match(pcre2_match_data* data, int rc) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const std::uint32_t pairs = pcre2_get_ovector_count(data);
    Match match;
    match.groups.resize(pairs);
    for (std::uint32_t i = 0; i < pairs && static_cast<int>(i) < rc; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        match.groups[i] = Span{ovector[2 * i], ovector[2 * i + 1]};
    }
    return match;
}

}  // namespace

std::optional<std::string_view> Match::group(std::string_view text, std::size_t index) const {
    if (index >= groups.size() || !groups[index]) return std::nullopt;
    const Span span = *groups[index];
    return text.substr(span.start, span.end - span.start);
}

void Pattern::Free::operator()(pcre2_real_code_8* code) const noexcept { pcre2_code_free(code); }

namespace {

pcre2_code* compile_code(std::string_view source, std::uint32_t options) {
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                     options, &error, &error_offset, nullptr);
    if (code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        std::fprintf(stderr, "pattern: %s at %zu in %.*s\n", reinterpret_cast<char*>(message),
                     static_cast<std::size_t>(error_offset), static_cast<int>(source.size()),
                     source.data());
        std::abort();
    }
    // Without a JIT (an unsupported processor) the interpreter runs instead.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

}  // namespace

Pattern Pattern::compile(std::string_view source, CharMode mode, std::string_view leading_run) {
    // Invalid UTF-8 in a text never matches instead of failing the search.
    const std::uint32_t options =
        mode == CharMode::Unicode ? PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF : 0;
    return Pattern(compile_code(source, options), compile_code(source, options | PCRE2_ANCHORED),
                   leading_run);
}

std::optional<Match> Pattern::find(std::string_view text, std::size_t from) const {
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    if (!data) return std::nullopt;
    const BorrowedScratch scratch;
    pcre2_match_context* context = scratch.context();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const int rc = pcre2_match(code_.get(), subject, text.size(), from, 0, data.get(), context);
    if (rc > 0) return to_match(data.get(), rc);
    if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
    // The search ran out of budget somewhere at or after `from`, and hostile
    // texts would do so again at every later start. Go on one start at a
    // time, each with a budget of its own: a start that exceeds it has no
    // match. After a stretch of starts that fail within budget, a whole
    // search from the next start is tried again, which skips ahead far
    // faster where nothing can match.
    constexpr int kProbeAfter = 16;
    int failed_within_budget = 0;
    for (std::size_t start = from; start <= text.size();) {
        const int at =
            pcre2_match(anchored_.get(), subject, text.size(), start, 0, data.get(), context);
        if (at > 0) return to_match(data.get(), at);
        if (start == text.size()) break;
        start = next_start(text, start);
        failed_within_budget = at == PCRE2_ERROR_NOMATCH ? failed_within_budget + 1 : 0;
        if (failed_within_budget < kProbeAfter) continue;
        failed_within_budget = 0;
        const int rest =
            pcre2_match(code_.get(), subject, text.size(), start, 0, data.get(), context);
        if (rest > 0) return to_match(data.get(), rest);
        if (rest == PCRE2_ERROR_NOMATCH) return std::nullopt;
    }
    return std::nullopt;
}

std::size_t Pattern::next_start(std::string_view text, std::size_t start) const noexcept {
    const auto in_run = [&](std::size_t at) {
        return at < text.size() && leading_run_.find(text[at]) != std::string::npos;
    };
    if (!in_run(start)) return next_char(text, start);
    while (in_run(start)) ++start;
    return start;
}

std::vector<Match> Pattern::find_all(std::string_view text) const {
    std::vector<Match> matches;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::optional<Match> match = find(text, from);
        if (!match) break;
        from = resume_after(text, match->whole());
        matches.push_back(std::move(*match));
    }
    return matches;
}

std::size_t next_char(std::string_view text, std::size_t offset) noexcept {
    if (offset >= text.size()) return text.size();
    return offset + mv_core::text::front_char(text.substr(offset)).length;
}

std::size_t resume_after(std::string_view text, Span match) noexcept {
    if (match.end > match.start) return match.end;
    return match.end < text.size() ? next_char(text, match.end) : text.size() + 1;
}

}  // namespace mv_ocr::pattern
