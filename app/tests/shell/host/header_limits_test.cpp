/*
 * Tests the scanner that watches a request's header block as its bytes come in and stops it once a
 * limit is passed. One scanner serves one request: feed returns NeedMore until the blank line or a
 * fault decides the result, and reports through its second argument how many bytes it took. The
 * last test checks the fixed HTTP answers sent for the two kinds of refusal.
 */
#include "app/src/shell/host/header_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvane_lib::shell::host {
namespace {

std::string headers(std::size_t count, const std::string& line = "X-A: 1\r\n") {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += line;
    return out;
}

TEST(HeaderScanner, EndsAtTheBlankLineAndRefusesAsSoonAsALimitIsPassed) {
    // The limits are 300 bytes for the block, 128 for a line and 4 headers. Line ends count: the
    // longest request line allowed is 5 + 112 + 9 + 2 = 128 bytes. In the block case each header
    // has 125 bytes, within the line limit, but 16 + 3 * 125 = 391 passes 300.
    const HeaderLimits limits{300, 128, 4};
    const std::string get = "GET / HTTP/1.1\r\n";
    const struct {
        const char* name;
        std::string bytes;
        HeaderScan scan;
    } cases[] = {
        {"a whole request", get + "Host: a\r\n\r\n", HeaderScan::Complete},
        {"no headers", get + "\r\n", HeaderScan::Complete},
        {"the headers still coming", get + "Host: a\r\n", HeaderScan::NeedMore},
        {"a CR without its LF", get + "Host: a\r\n\r", HeaderScan::NeedMore},
        {"a bare LF line does not end it", get + "\n", HeaderScan::NeedMore},
        {"a blank first line is no end", "\r\n", HeaderScan::NeedMore},
        {"CR CR LF is no blank line", get + "\r\r\n", HeaderScan::NeedMore},
        {"as many headers as allowed", get + headers(4) + "\r\n", HeaderScan::Complete},
        {"one header too many", get + headers(5), HeaderScan::FieldsTooLarge},
        {"a request line of the limit", "GET /" + std::string(112, 'a') + " HTTP/1.1\r\n\r\n",
         HeaderScan::Complete},
        {"a request line past it, unended", "GET /" + std::string(200, 'a'),
         HeaderScan::UriTooLong},
        {"a header line past it, unended", get + "X-Long: " + std::string(200, 'a'),
         HeaderScan::FieldsTooLarge},
        {"a block past its limit", get + headers(3, "X: " + std::string(120, 'a') + "\r\n"),
         HeaderScan::FieldsTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderScanner scanner(limits);
        std::size_t used = 0;
        EXPECT_EQ(scanner.feed(c.bytes, used), c.scan);
        if (c.scan == HeaderScan::Complete) {
            // On completion the whole input has been taken, blank line included.
            EXPECT_EQ(used, c.bytes.size());
        }
    }
}

TEST(HeaderScanner, TakesTheBytesOneAtATimeAndStopsAtTheBodyOrTheFault) {
    const std::string request = "POST /x HTTP/1.1\r\nContent-Length: 4\r\n\r\n";
    HeaderScanner scanner(HeaderLimits{});
    std::size_t used = 0;
    // Stops one byte short, so the last LF can be sent together with the body.
    for (std::size_t i = 0; i + 1 < request.size(); ++i) {
        ASSERT_EQ(scanner.feed(request.substr(i, 1), used), HeaderScan::NeedMore) << i;
    }
    EXPECT_EQ(scanner.feed(request.substr(request.size() - 1) + "body", used),
              HeaderScan::Complete);
    // Of the five bytes fed just the LF belongs to the headers. "body" stays with the caller, who
    // must pass it on to whatever reads the body.
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(scanner.block_size(), request.size());
    // Once decided, further bytes change nothing.
    EXPECT_EQ(scanner.feed("more", used), HeaderScan::Complete);
    EXPECT_EQ(used, 0u);

    // An endless line is refused once it passes the line limit, not later.
    HeaderScanner endless(HeaderLimits{});
    const std::string chunk(1000, 'a');
    HeaderScan scan = endless.feed("GET / HTTP/1.1\r\nX: ", used);
    // The loop is bounded at 100 chunks, so a scanner that never refuses fails the test and does
    // not hang it.
    for (int i = 0; i < 100 && scan == HeaderScan::NeedMore; ++i) scan = endless.feed(chunk, used);
    EXPECT_EQ(scan, HeaderScan::FieldsTooLarge);
    // The request line has 16 bytes, so the scanner may go just one byte beyond the limit of the
    // second line, even in the middle of a chunk.
    EXPECT_LE(endless.block_size(), 16u + HeaderLimits{}.max_line + 1);
}

TEST(HeaderRefusal, IsACompleteAnswerThatClosesTheConnection) {
    for (const HeaderScan scan : {HeaderScan::UriTooLong, HeaderScan::FieldsTooLarge}) {
        const std::string answer(header_refusal(scan));
        // Finding the text at position 0 means that the answer starts with it.
        EXPECT_EQ(
            answer.rfind(scan == HeaderScan::UriTooLong ? "HTTP/1.1 414 " : "HTTP/1.1 431 ", 0),
            0u);
        // The refused request was not read to its end, so there is no known place where a next one
        // would begin and the connection cannot be used again.
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
        EXPECT_EQ(answer.substr(answer.size() - 4), "\r\n\r\n");
    }
}

}  // namespace
}  // namespace mirvane_lib::shell::host
