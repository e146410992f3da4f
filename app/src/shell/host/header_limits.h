#pragma once

#include <cstddef>
#include <string_view>

namespace mirvane_lib::shell::host {

// What one request may send before its headers end.
struct HeaderLimits {
    std::size_t max_block = std::size_t(64) << 10;  // request line, headers, blank line
    std::size_t max_line = std::size_t(8) << 10;    // any one line, with its line end
    std::size_t max_headers = 100;
};

enum class HeaderScan {
    NeedMore,        // the block has not ended yet, and nothing is over a limit
    Complete,        // the blank line that ends the block has arrived
    UriTooLong,      // the request line is over the line limit: 414
    FieldsTooLarge,  // a header line, their number or the block is over a limit: 431
};

// Follows the bytes of one request's line and headers as they arrive, so that
// a request is refused as soon as it is over a limit, not once a line or the
// block has ended. Lines end with a line feed; like the HTTP parser, only a
// line that is exactly CR LF ends the block (a bare LF line is skipped
// there, and counts as a header line here).
class HeaderScanner {
public:
    explicit HeaderScanner(HeaderLimits limits) : limits_(limits) {}

    // Takes bytes up to the end of the block or the first fault; `used`
    // tells how many of `bytes` belong to the block.
    HeaderScan feed(std::string_view bytes, std::size_t& used);
    HeaderScan state() const { return state_; }
    std::size_t block_size() const { return block_; }

private:
    HeaderScan take(char byte);

    HeaderLimits limits_;
    HeaderScan state_ = HeaderScan::NeedMore;
    std::size_t block_ = 0;
    std::size_t line_ = 0;   // bytes of the current line so far
    std::size_t lines_ = 0;  // lines ended so far, the request line included
    bool line_is_cr_ = false;
};

// The whole answer to a request refused before its headers ended, for a
// connection that is closed right after it.
std::string_view header_refusal(HeaderScan scan);

}  // namespace mirvane_lib::shell::host
