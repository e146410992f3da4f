// Each write the store makes, to its image files and to SQLite's database
// and log alike, is made to fail in turn. Every operation must then either
// succeed or return its Io or Database error, and the library must open
// again, sound: the database passes its integrity check, every row has its
// complete files, no file is left that no row names, and the operation's
// change is there exactly when it reported success.
//
// The faults come from this binary's own definitions of the write calls,
// which take the place of the C library's for the store's code and for the
// system's SQLite alike; unarmed, or for a file outside the library, they
// pass the call on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "mv-history/src/store/pending_files.h"
#include "mv-history/tests/store/store_fixture.h"

namespace {

// Armed: the write count at which the fault strikes, and the library folder
// whose files it strikes. Set and cleared only by the test's own thread,
// around the operation; the writes themselves run on that thread too.
long writes_until_fault = 0;
bool fault_met = false;
char watched_root[PATH_MAX] = "";

bool in_watched_root(int fd) {
    if (writes_until_fault <= 0 || watched_root[0] == '\0') return false;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return std::strncmp(target, watched_root, std::strlen(watched_root)) == 0;
}

// True when this call is the one to fail (errno is then EIO).
bool fault_strikes(int fd) {
    if (!in_watched_root(fd)) return false;
    if (--writes_until_fault > 0) return false;
    fault_met = true;
    errno = EIO;
    return true;
}

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real = next_definition<ssize_t (*)(int, const void*, size_t)>("write");
    if (fault_strikes(fd)) return -1;
    return real(fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real =
        next_definition<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (fault_strikes(fd)) return -1;
    return real(fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
    static const auto real =
        next_definition<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (fault_strikes(fd)) return -1;
    return real(fd, bytes, count, offset);
}

int ftruncate(int fd, off_t length) noexcept {
    static const auto real = next_definition<int (*)(int, off_t)>("ftruncate");
    if (fault_strikes(fd)) return -1;
    return real(fd, length);
}

int fsync(int fd) {
    static const auto real = next_definition<int (*)(int)>("fsync");
    if (fault_strikes(fd)) return -1;
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = next_definition<int (*)(int)>("fdatasync");
    if (fault_strikes(fd)) return -1;
    return real(fd);
}

}  // extern "C"

namespace mv_history::store {
namespace {

// Fails the n-th write under `root` while the object lives.
class WriteFault {
public:
    WriteFault(const std::filesystem::path& root, long n) {
        std::snprintf(watched_root, sizeof watched_root, "%s",
                      std::filesystem::canonical(root).c_str());
        fault_met = false;
        writes_until_fault = n;
    }
    ~WriteFault() {
        writes_until_fault = 0;
        watched_root[0] = '\0';
    }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    bool met() const { return fault_met; }
};

std::optional<HistoryError> failure_of(const HistoryStatus& status) {
    if (status) return std::nullopt;
    return status.error();
}
template <typename T>
std::optional<HistoryError> failure_of(const HistoryResult<T>& result) {
    if (result) return std::nullopt;
    return result.error();
}

std::vector<HistoryItem> all_items(HistoryStore& store) {
    auto items = store.list_items({"", {}, false, {}, 1000, 0});
    EXPECT_TRUE(items) << items.error();
    return items ? *items : std::vector<HistoryItem>{};
}

std::int64_t count(HistoryStore& store, const std::string& sql) {
    auto value = sqlite::query_integer(store.connection(), sql);
    EXPECT_TRUE(value) << value.error().display();
    return value ? *value : -1;
}

// The library every run starts from: three captures, the first with text.
void seed(HistoryStore& store) {
    for (std::uint8_t seed = 1; seed <= 3; ++seed) {
        const std::vector<std::uint8_t> png(1500, seed);
        ASSERT_TRUE(store.add_capture(testing::seeded_image(8, 6, seed).view(), png,
                                      testing::capture_at(1000 * seed)));
    }
    ASSERT_TRUE(store.set_ocr_text(all_items(store).back().id, "seeded words"));
}

std::int64_t oldest_id(HistoryStore& store) { return all_items(store).back().id; }

// What a failed operation may leave. Most are one transaction and leave
// nothing; the wipes commit first and then clean up after themselves (the
// search index, the write-ahead log), which can fail on its own.
enum class OnFailure { Unchanged, MayBeApplied };

struct Operation {
    const char* name;
    OnFailure on_failure;
    std::function<std::optional<HistoryError>(HistoryStore&, std::int64_t oldest)> run;
    // Whether the operation's change is in the reopened library.
    std::function<bool(HistoryStore&, std::int64_t oldest)> applied;
};

const Operation kOperations[] = {
    {"AddCapture", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t) {
         const std::vector<std::uint8_t> png(3000, 9);
         return failure_of(store.add_capture(testing::seeded_image(8, 6, 9).view(), png,
                                             testing::capture_at(9000)));
     },
     [](HistoryStore& store, std::int64_t) { return all_items(store).size() == 4; }},
    {"DeleteItem", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t oldest) { return failure_of(store.delete_item(oldest)); },
     [](HistoryStore& store, std::int64_t) { return all_items(store).size() == 2; }},
    {"SetTags", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t oldest) {
         return failure_of(store.set_tags(oldest, "harbour trip"));
     },
     [](HistoryStore& store, std::int64_t oldest) {
         return count(store, "SELECT COUNT(*) FROM captures WHERE tags = 'harbour trip' AND id = " +
                                 std::to_string(oldest)) == 1;
     }},
    {"SetOcrText", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t oldest) {
         return failure_of(store.set_ocr_text(oldest, "other words"));
     },
     [](HistoryStore& store, std::int64_t oldest) {
         auto text = store.get_ocr_text(oldest);
         return text && *text == std::optional<std::string>("other words");
     }},
    {"ClearAllOcrText", OnFailure::MayBeApplied,
     [](HistoryStore& store, std::int64_t) { return failure_of(store.clear_all_ocr_text()); },
     [](HistoryStore& store, std::int64_t) {
         return count(store, "SELECT COUNT(*) FROM captures WHERE ocr_text IS NOT NULL") == 0;
     }},
    {"SaveEdit", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t oldest) {
         return failure_of(store.save_edit(oldest, oldest, R"({"shapes":[]})"));
     },
     [](HistoryStore& store, std::int64_t oldest) {
         auto edit = store.get_edit(oldest);
         return edit && edit->has_value();
     }},
    {"EnforceRetention", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t) { return failure_of(store.enforce_retention(1)); },
     [](HistoryStore& store, std::int64_t) { return all_items(store).size() == 1; }},
    {"CreateCollection", OnFailure::Unchanged,
     [](HistoryStore& store, std::int64_t) {
         return failure_of(store.create_collection("Harbour", 5000));
     },
     [](HistoryStore& store, std::int64_t) {
         auto collections = store.list_collections();
         return collections && collections->size() == 1;
     }},
    {"ClearAll", OnFailure::MayBeApplied,
     [](HistoryStore& store, std::int64_t) {
         return failure_of(store.clear(ClearScope::Everything));
     },
     [](HistoryStore& store, std::int64_t) { return all_items(store).empty(); }},
};

void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.name; }

// The reopened library is sound: the database checks, each row's files are
// there and whole, and no file is left that no row names.
void expect_sound(HistoryStore& store) {
    auto check = store.connection().prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check && *check->step());
    EXPECT_EQ(*check->text(0), "ok");
    std::set<std::filesystem::path> named;
    for (const HistoryItem& item : all_items(store)) {
        const std::filesystem::path image = *store.item_file_path(item);
        const std::filesystem::path thumb = *store.item_thumb_path(item);
        std::error_code error;
        EXPECT_EQ(std::filesystem::file_size(image, error), std::uintmax_t(item.bytes))
            << item.file_rel << " " << error.message();
        EXPECT_GT(std::filesystem::file_size(thumb, error), 0u)
            << item.thumb_rel << " " << error.message();
        named.insert(image.lexically_normal());
        named.insert(thumb.lexically_normal());
    }
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(store.root() / "items")) {
        if (entry.is_regular_file()) {
            EXPECT_TRUE(named.count(entry.path().lexically_normal())) << "unnamed " << entry.path();
        }
    }
}

class FailingStorage : public ::testing::TestWithParam<Operation> {};

TEST_P(FailingStorage, EachFailedWriteLeavesASoundLibrary) {
    const Operation& operation = GetParam();
    constexpr long kMostWrites = 2000;
    long n = 1;
    for (; n <= kMostWrites; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " fails");
        mv_core::test::TempDir dir;
        const std::filesystem::path root = dir / "library";
        std::int64_t oldest = 0;
        std::optional<HistoryError> failure;
        bool met = false;
        {
            auto store = HistoryStore::open(root);
            ASSERT_TRUE(store) << store.error();
            seed(*store);
            oldest = oldest_id(*store);
            WriteFault fault(root, n);
            failure = operation.run(*store, oldest);
            met = fault.met();
        }
        if (failure) {
            EXPECT_TRUE(failure->kind() == HistoryErrorKind::Io ||
                        failure->kind() == HistoryErrorKind::Database)
                << *failure;
        }
        EXPECT_TRUE(met || !failure) << "failed with no fault: " << *failure;

        auto reopened = HistoryStore::open(root);
        ASSERT_TRUE(reopened) << reopened.error();
        expect_sound(*reopened);
        const bool applied = operation.applied(*reopened, oldest);
        if (!failure) {
            EXPECT_TRUE(applied) << "succeeded, but the change is missing";
        } else if (operation.on_failure == OnFailure::Unchanged) {
            EXPECT_FALSE(applied) << "failed, but the change was made: " << *failure;
        }
        if (!met || ::testing::Test::HasFailure()) break;
    }
    EXPECT_LT(n, kMostWrites) << "the operation never ran without meeting the fault";
    EXPECT_GT(n, 1) << "the operation wrote nothing";
}

INSTANTIATE_TEST_SUITE_P(Operations, FailingStorage, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening meets each failure too, both where it writes most: creating a
// library, and sweeping up an add that never finished (its rows stay, and a
// later open finishes what this one left). The open succeeds or returns its
// error, and the library opens again, sound.
struct OpenCase {
    const char* name;
    // Lays out the library folder before the open that fails.
    std::function<void(const std::filesystem::path& root)> prepare;
    // What else holds once the library has opened again.
    std::function<void(HistoryStore& reopened)> expect;
};

const OpenCase kOpenCases[] = {
    {"Creating",
     [](const std::filesystem::path& root) { std::filesystem::create_directories(root); },
     [](HistoryStore& reopened) { EXPECT_FALSE(reopened.damaged_file_kept()); }},
    {"SweepingAnUnfinishedAdd",
     [](const std::filesystem::path& root) {
         const std::string image = "items/202403/05/9_left.png";
         const std::string thumb = "items/202403/05/9_left.thumb.png";
         {
             auto store = HistoryStore::open(root);
             ASSERT_TRUE(store) << store.error();
             seed(*store);
             ASSERT_TRUE(record_pending_files(store->connection(), 9, image, thumb, 0));
         }
         std::filesystem::create_directories(root / "items/202403/05");
         mv_core::test::write_bytes(root / image, "left");
         mv_core::test::write_bytes(root / thumb, "left");
     },
     [](HistoryStore& reopened) {
         EXPECT_FALSE(reopened.notice());
         EXPECT_EQ(all_items(reopened).size(), 3u);
         EXPECT_EQ(count(reopened, "SELECT COUNT(*) FROM pending_files"), 0);
     }},
};

void PrintTo(const OpenCase& open_case, std::ostream* out) { *out << open_case.name; }

class FailingOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FailingOpen, EachFailedWriteLeavesALibraryThatOpensSound) {
    const OpenCase& open_case = GetParam();
    long n = 1;
    for (; n <= 2000; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " fails");
        mv_core::test::TempDir dir;
        const std::filesystem::path root = dir / "library";
        open_case.prepare(root);
        if (::testing::Test::HasFatalFailure()) return;
        bool met = false;
        {
            WriteFault fault(root, n);
            auto store = HistoryStore::open(root);
            if (!store) {
                EXPECT_TRUE(store.error().kind() == HistoryErrorKind::Io ||
                            store.error().kind() == HistoryErrorKind::Database)
                    << store.error();
            }
            met = fault.met();
        }
        auto reopened = HistoryStore::open(root);
        ASSERT_TRUE(reopened) << reopened.error();
        expect_sound(*reopened);
        open_case.expect(*reopened);
        if (!met || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 1) << "the open wrote nothing";
}

INSTANTIATE_TEST_SUITE_P(Opens, FailingOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mv_history::store
