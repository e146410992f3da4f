/*
 * Runs the logger against real files in temporary folders and reads them back. A record passes the
 * level filter, is formatted as one stamped line and is appended to the file, which the logger
 * opens again by its path when it is gone or could not be opened before. Rotation happens in
 * open_log_file, not while logging. Time stamps differ from run to run, so most checks compare
 * what follows the first space.
 */
#include "mv-core/src/log/file_sink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "mv-core/tests/temp_dir.h"

namespace mv_core::log {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

// Splits at line feeds. The feed that ends the text adds no empty line, but empty lines in between
// are kept, and so is a last line without a feed: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The part of a line after its time stamp.
std::string without_time(const std::string& line) { return line.substr(line.find(' ') + 1); }

// The level is padded to five characters so that the targets line up. Line feeds in a message are
// written as they are, so one record can cover several lines of the file.
TEST(LogLine, TimeLevelPaddedTargetAndMessage) {
    const struct {
        Level level;
        const char* target;
        const char* message;
        const char* line;
    } cases[] = {
        {Level::Info, "mirvane_lib::app", "started",
         "1700000000123 INFO  [mirvane_lib::app] started\n"},
        {Level::Warn, "mv_core::config", "a: b", "1700000000123 WARN  [mv_core::config] a: b\n"},
        {Level::Error, "mv_core::logger", "panic: x\ny",
         "1700000000123 ERROR [mv_core::logger] panic: x\ny\n"},
        {Level::Debug, "t", "", "1700000000123 DEBUG [t] \n"},
        {Level::Trace, "t", "\u00e9", "1700000000123 TRACE [t] \u00e9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(format_line(1700000000123u, c.level, c.target, c.message), c.line);
    }
}

// The bounds also catch a wrong unit: seconds would fall far below the first and microseconds far
// above the second.
TEST(LogLine, ClockIsInUnixMilliseconds) {
    const std::uint64_t now = now_unix_millis();
    EXPECT_GT(now, 1600000000000u);  // after 2020
    EXPECT_LT(now, 4100000000000u);  // before 2100
}

TEST(Logger, DropsRecordsMoreDetailedThanItsLevel) {
    TempDir dir;
    const auto path = dir / "mirvane.log";
    // The logger gets the path as well as the open file, because it may have to open the file
    // again later.
    Logger logger(LevelFilter::Info, path, open_log_file(path));
    const Level levels[] = {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace};
    for (Level level : levels) logger.log({level, "mv_core::config", level_name(level)});
    logger.flush();
    const auto lines = lines_of(read_bytes(path));
    // Debug and Trace are more detailed than Info, which leaves three of the five.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(without_time(lines[0]), "ERROR [mv_core::config] ERROR");
    EXPECT_EQ(without_time(lines[1]), "WARN  [mv_core::config] WARN");
    EXPECT_EQ(without_time(lines[2]), "INFO  [mv_core::config] INFO");
    EXPECT_FALSE(logger.enabled(Level::Debug, "x"));
    EXPECT_TRUE(logger.enabled(Level::Info, "x"));
}

TEST(OpenLogFile, RotatesOnlyAboveTwoMebibytes) {
    const struct {
        std::size_t size;
        bool rotated;
    } cases[] = {
        {0, false}, {kRotateAbove - 1, false}, {kRotateAbove, false}, {kRotateAbove + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        const auto path = dir / "mirvane.log";
        const auto old = dir / "mirvane.log.1";
        write_bytes(path, std::string(c.size, 'x'));
        // An older generation is already there, to show that rotation replaces it and that
        // otherwise it is left alone.
        write_bytes(old, "older generation");
        {
            // The inner block closes the file before its size and content are read.
            auto file = open_log_file(path);
            ASSERT_TRUE(file);
            ASSERT_TRUE(file->write_all("new\n"));
        }
        if (c.rotated) {
            EXPECT_EQ(read_bytes(path), "new\n");
            EXPECT_EQ(std::filesystem::file_size(old), c.size);
        } else {
            // The four extra bytes are "new" and its line feed, added after the existing content.
            EXPECT_EQ(std::filesystem::file_size(path), c.size + 4);
            EXPECT_EQ(read_bytes(old), "older generation");
        }
    }
}

TEST(Logger, DeletedLogIsRecreatedByTheNextRecord) {
    TempDir dir;
    const auto path = dir / "mirvane.log";
    Logger logger(LevelFilter::Info, path, open_log_file(path));
    logger.log({Level::Info, "t", "first"});
    // Deleting must work while the logger holds the file open.
    ASSERT_TRUE(std::filesystem::remove(path));
    // This call must notice that the path no longer leads to a file; writing on through the old
    // handle would lose the line.
    logger.log({Level::Info, "t", "second"});
    // Under Wine a file deleted while open stays until its last handle
    // closes, so the first line may still be there.
    const auto lines = lines_of(read_bytes(path));
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 2u);
    EXPECT_EQ(without_time(lines.back()), "INFO  [t] second");
}

TEST(Logger, OpensTheFileOnceItCanAfterAFailedOpen) {
    TempDir dir;
    const auto path = dir / "later" / "mirvane.log";
    // The failed open is handed over as it is: a logger without a file must still be usable.
    Logger logger(LevelFilter::Info, path, open_log_file(path));  // the folder is missing
    logger.log({Level::Info, "t", "lost"});
    std::filesystem::create_directories(dir / "later");
    logger.log({Level::Info, "t", "kept"});
    const auto lines = lines_of(read_bytes(path));
    // The first record is dropped, not queued, and the second call tries the open again.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(without_time(lines[0]), "INFO  [t] kept");
}

TEST(Logger, ThreadsNeverInterleaveWithinALine) {
    TempDir dir;
    const auto path = dir / "mirvane.log";
    Logger logger(LevelFilter::Info, path, open_log_file(path));
    // Long enough that a line written in pieces, or without a lock, would be likely to show a mix.
    const std::string long_message(5000, 'm');
    {
        // The vector sits in its own block because a jthread joins when destroyed: all writes are
        // done before the file is read, and the logger outlives the threads using it.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) logger.log({Level::Info, "t", long_message});
            });
        }
    }
    const auto lines = lines_of(read_bytes(path));
    // Four threads with 50 records each.
    ASSERT_EQ(lines.size(), 200u);
    for (const auto& line : lines) ASSERT_EQ(without_time(line), "INFO  [t] " + long_message);
}

// Logging is process-wide and set up once, so one test walks through it.
TEST(LoggerInit, InstallsOnceLogsPanicsAndChainsToThePreviousHook) {
    TempDir dir;
    // The hooks stay installed after the test, and so does what they fill.
    static std::vector<std::string> chained;
    // Set before init, so that it is the previous hook the logger has to call on.
    panic::set_hook([&](const panic::PanicInfo& info) { chained.push_back(info.message); });

    // Neither folder exists yet; init has to create both.
    init(dir / "logs" / "deep", LevelFilter::Info);
    const auto path = dir / "logs" / "deep" / "mirvane.log";
    ASSERT_TRUE(std::filesystem::exists(path));
    log_info("mirvane_lib::app", format_text("start {} {}", 1, "x"));
    log_debug("mirvane_lib::app", "dropped");

    // A second init keeps the first logger and level.
    init(dir / "other", LevelFilter::Trace);
    EXPECT_EQ(max_level(), LevelFilter::Info);
    log_warn("mv_core::config", "still here");

    panic::run_guarded([] { throw std::runtime_error("boom"); });
    // Must stay directly below the throwing call, since the expected place in the log is computed
    // from this line's number.
    const int panic_line = __LINE__ - 1;

    // Off silences the log but not the hooks: "silent" reaches the chained hook and leaves no line
    // in the file.
    set_max_level(LevelFilter::Off);
    panic::run_guarded([] { throw std::runtime_error("silent"); });
    set_max_level(LevelFilter::Info);

    const auto lines = lines_of(read_bytes(path));
    // Two ordinary records, then two lines for the panic from each of the two hooks.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(without_time(lines[0]), "INFO  [mirvane_lib::app] start 1 x");
    EXPECT_EQ(without_time(lines[1]), "WARN  [mv_core::config] still here");
    // Each init put its hook in front of the one before, so the panic is
    // logged once per hook; its message continues on the next line.
    const std::string place = "file_sink_test.cpp:" + std::to_string(panic_line) + ":";
    // The panic headers are at 2 and 4, each followed by its message.
    for (int i : {2, 4}) {
        EXPECT_EQ(without_time(lines[i]).rfind("ERROR [mv_core::logger] panic: panicked at ", 0),
                  0u);
        EXPECT_NE(lines[i].find(place), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i + 1], "boom");
    }
    EXPECT_EQ(read_bytes(dir / "other" / "mirvane.log"), "");
    // The first hook sits at the end of the chain and so runs once per panic, however many log
    // hooks are in front of it.
    EXPECT_EQ(chained, (std::vector<std::string>{"boom", "silent"}));
}

}  // namespace
}  // namespace mv_core::log
