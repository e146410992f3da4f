/*
 * Scans a request's line and headers byte by byte against size and count limits, and supplies the
 * answers for refused ones. feed() stops right after the byte that settles the outcome and keeps
 * that outcome, so further calls use no bytes and return it again.
 */
#include "app/src/shell/host/header_limits.h"

namespace mirvane_lib::shell::host {

HeaderScan HeaderScanner::feed(std::string_view bytes, std::size_t& used) {
    used = 0;
    while (state_ == HeaderScan::NeedMore && used < bytes.size()) {
        state_ = take(bytes[used]);
        ++used;
    }
    return state_;
}

HeaderScan HeaderScanner::take(char byte) {
    const bool request_line = lines_ == 0;
    ++block_;
    ++line_;
    // Line ends count too: with max_line at 10, eight characters plus "\r\n" just fit.
    if (line_ > limits_.max_line) {
        return request_line ? HeaderScan::UriTooLong : HeaderScan::FieldsTooLarge;
    }
    if (block_ > limits_.max_block) return HeaderScan::FieldsTooLarge;
    if (byte != '\n') {
        line_is_cr_ = line_ == 1 && byte == '\r';
        return HeaderScan::NeedMore;
    }
    const bool blank = line_ == 2 && line_is_cr_;
    line_ = 0;
    line_is_cr_ = false;
    ++lines_;
    // A blank first line does not end the block; it is counted as the request line. With
    // max_headers at 2, the second header brings lines_ to 3 and passes, and a third brings it to
    // 4 and is refused.
    if (blank && !request_line) return HeaderScan::Complete;
    // The request line is not a header; the lines after it are.
    if (lines_ - 1 > limits_.max_headers) return HeaderScan::FieldsTooLarge;
    return HeaderScan::NeedMore;
}

std::string_view header_refusal(HeaderScan scan) {
    if (scan == HeaderScan::UriTooLong) {
        return "HTTP/1.1 414 URI Too Long\r\nContent-Length: 0\r\nConnection: close\r\n"
               "Cache-Control: no-store\r\n\r\n";
    }
    return "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"
           "Connection: close\r\nCache-Control: no-store\r\n\r\n";
}

}  // namespace mirvane_lib::shell::host
