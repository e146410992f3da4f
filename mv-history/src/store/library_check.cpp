/*
 * Sorts the file at a library's path into one of the LibraryFinding kinds before the program
 * writes to it. check_library goes from the file's presence and size to its raw header bytes, and
 * only a file whose header passes is opened through SQLite, where read_schema looks for the
 * captures table and its columns. A failed header and an SQLite error that is_damaged_database
 * recognises both end as Damaged, while other failures travel back as errors.
 */
#include "mv-history/src/store/library_check.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "mv-history/src/store/damaged_library.h"
#include "mv-history/src/store/paths.h"

namespace mv_history::store {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderBytes = 100;
constexpr int kBusyTimeoutMs = 5000;

// The columns a library must have; those added later are brought in by the
// open, so a table without them is still ours.
constexpr std::array<const char*, 19> kRequiredColumns = {
    "id",     "created_ms", "local_time", "width",    "height",     "source",   "app",
    "title",  "monitor",    "bytes",      "sha256",   "saved_path", "favorite", "tags",
    "pinned", "copied",     "ocr_text",   "file_rel", "thumb_rel"};

// Callers must keep at + length within bytes, and length at 4 or less, or the first bytes are
// shifted out of the result. The bytes 0x10 0x00 give (0x10 << 8) | 0x00 = 4096.
std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Without the cast, a byte of 0x80 or more could be a negative char, whose sign bits would
        // overwrite the bytes already gathered.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    // Appends to the file name itself, giving library.db-wal; operator/ would name an entry inside
    // a folder.
    result += suffix;
    return result;
}

// A write-ahead log or a rollback journal may hold pages the file lacks.
bool has_log(const fs::path& database) {
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code error;
        // A missing log sets error and an empty one has size 0, so neither counts.
        const auto size = fs::file_size(with_suffix(database, suffix), error);
        if (!error && size > 0) return true;
    }
    return false;
}

// The first bytes of the file; none when it cannot be read at all.
std::optional<std::string> read_header(const fs::path& database) {
    std::ifstream in(database, std::ios::binary);
    if (!in) return std::nullopt;
    std::string header(kHeaderBytes, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(in.gcount()));
    return header;
}

// Opens for reading only in effect: no statement writes, and closing does
// not fold the write-ahead log into the file.
HistoryResult<sqlite::Connection> open_for_reading(const fs::path& database) {
    const std::optional<std::string> name = utf8_from_path(database);
    if (!name) return HistoryError::database({SQLITE_CANTOPEN, "the library path is not valid"});
    // Without SQLITE_OPEN_CREATE, a file that vanished since the earlier checks gives an error
    // here instead of a new empty database.
    auto conn = sqlite::Connection::open(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!conn) return HistoryError::database(conn.error());
    sqlite3_db_config(conn->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (auto set = conn->set_busy_timeout(kBusyTimeoutMs); !set) return HistoryError(set.error());
    if (auto set = conn->execute("PRAGMA query_only = 1"); !set) return HistoryError(set.error());
    return std::move(*conn);
}

// Collects the first column of every row. A failure part way drops the names gathered so far, so
// read_schema does not judge a library by half a list.
HistoryResult<std::set<std::string>> names_of(sqlite::Connection& db, std::string_view sql) {
    auto statement = db.prepare(sql);
    if (!statement) return HistoryError(statement.error());
    std::set<std::string> names;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return names;
        auto name = statement->text(0);
        if (!name) return HistoryError(name.error());
        names.insert(std::move(*name));
    }
}

HistoryResult<LibraryCheck> read_schema(sqlite::Connection& db) {
    auto tables = names_of(db, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    if (!tables) return tables.error();
    if (tables->empty()) return LibraryCheck{LibraryFinding::Blank};
    if (tables->count("captures") == 0) return LibraryCheck{LibraryFinding::Foreign};
    auto columns = names_of(db, "SELECT name FROM pragma_table_info('captures')");
    if (!columns) return columns.error();
    for (const char* column : kRequiredColumns) {
        if (columns->count(column) == 0) return LibraryCheck{LibraryFinding::Foreign};
    }
    auto rows = sqlite::query_integer(db, "SELECT EXISTS (SELECT 1 FROM captures)");
    if (!rows) return HistoryError(rows.error());
    return LibraryCheck{LibraryFinding::Sound, *rows != 0};
}

HistoryError unreadable(std::string message) {
    return HistoryError::io(
        mv_core::IoError::custom(mv_core::IoErrorKind::Other, std::move(message)));
}

}  // namespace

bool is_sound_header(std::string_view header, std::uint64_t size, bool has_log) {
    // Must come first: the fixed offsets below reach up to byte 95.
    if (header.size() < kHeaderBytes) return false;
    if (header.substr(0, 16) != std::string_view("SQLite format 3\0", 16)) return false;
    const std::uint32_t page_field = big_endian(header, 16, 2);
    // Two bytes cannot hold 65536, so the field stores 1 for it.
    const std::uint64_t page_size = page_field == 1 ? 65536 : page_field;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, but 1000 & 999 is
    // 992. Zero would pass that test and is caught by the lower bound.
    if (page_size < 512 || (page_size & (page_size - 1)) != 0) return false;
    for (const std::size_t version : {18u, 19u}) {
        const auto value = static_cast<unsigned char>(header[version]);
        if (value != 1 && value != 2) return false;
    }
    if (big_endian(header, 21, 3) != 0x402020) return false;  // 64, 32, 32
    if (big_endian(header, 44, 4) > 4) return false;          // schema format
    if (big_endian(header, 56, 4) > 3) return false;          // text encoding
    // The page count is meant only while it was written with the change
    // counter; pages past the end of the file may still be in the log.
    const bool count_valid = big_endian(header, 92, 4) == big_endian(header, 24, 4);
    const std::uint64_t pages = big_endian(header, 28, 4);
    // Ten pages of 4096 bytes need 40960, so a file of 36864 is cut short, while a longer file
    // passes. The product is taken in 64 bits, as 32 could overflow.
    if (count_valid && !has_log && size < pages * page_size) return false;
    return true;
}

HistoryResult<LibraryCheck> check_library(const fs::path& database) {
    std::error_code error;
    const fs::file_status status = fs::status(database, error);
    if (!fs::exists(status)) return LibraryCheck{LibraryFinding::Missing};
    const std::uint64_t size = fs::file_size(database, error);
    if (error) return unreadable(error.message());
    // Settled before the header test, which would call an empty file Damaged.
    if (size == 0) return LibraryCheck{LibraryFinding::Blank};
    const std::optional<std::string> header = read_header(database);
    if (!header) return unreadable("the library file cannot be read");
    if (!is_sound_header(*header, size, has_log(database))) {
        return LibraryCheck{LibraryFinding::Damaged};
    }

    auto conn = open_for_reading(database);
    if (!conn) return std::move(conn).error();
    auto found = read_schema(*conn);
    // Only errors from reading the schema are weighed as damage here; one with another cause, such
    // as a lock, is returned unchanged.
    if (!found && found.error().database_error() &&
        is_damaged_database(*found.error().database_error())) {
        return LibraryCheck{LibraryFinding::Damaged};
    }
    return found;
}

}  // namespace mv_history::store
